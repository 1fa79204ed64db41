#pragma once

#include <QString>

/// The window's sentence for a conversion that failed: the file's name first, then
/// the cause in Spanish, "clip.mp4 no tiene sonido: el formato MP3 Sound (MP3)
/// necesita una pista de audio". `message` is the job's or the queue's English
/// message ("Conversion failed (exit code 1): The source has no audio stream"),
/// which the details box keeps; the job's own refusals of a request ("No source
/// filename defined") are returned as they are. `format` is the format list's text.
QString FailureSentence(const QString &sourcePath, const QString &format, const QString &message);

/// The cause alone, worded to follow the file's name ("no tiene sonido: ..."); the
/// message as it is when it is not a converter's failure.
QString FailureCause(const QString &format, const QString &message);

/// True when FailureSentence rewords `message`, which the details then keep.
bool IsConverterFailure(const QString &message);
