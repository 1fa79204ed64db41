#pragma once

#include <QLatin1String>
#include <QString>

/// How long a window test waits for a conversion to end: for a slow, loaded
/// machine, not a speed goal.
inline constexpr int Patience = 60000;

/// The application folder whose avformat.dll is the fake converter of that
/// mode: "talk", "hang" or "fail".
inline QString fakeFolder(const char *mode)
{
    return QStringLiteral(VELMORA_FAKES_DIR "/") + QLatin1String(mode);
}
