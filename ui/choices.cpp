#include "choices.h"

#include "inifile.h"

#include <QSettings>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <optional>

namespace {

const QString Group = QStringLiteral("Options");
// Kept apart from "Options", whose thirteen keys keep the meaning they always had.
const QString QueueGroup = QStringLiteral("Queue");
const QString JobsKey = QStringLiteral("Jobs");

QString key(int n)
{
    return QStringLiteral("Op%1").arg(n);
}

/// A stored text, or nothing when the key is missing or holds something the
/// INI reader turned into another type (a bare list "a, b", a "@Variant").
std::optional<QString> readText(const QSettings &store, int n)
{
    const QVariant value = store.value(key(n));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

/// Check box states are stored as "0" and "1"; any other number or text is
/// treated as unreadable rather than guessed at.
std::optional<bool> readCheck(const QSettings &store, int n)
{
    const std::optional<QString> text = readText(store, n);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    if (!ok || (value != 0 && value != 1))
        return std::nullopt;
    return value == 1;
}

/// Option button states are stored as "True" and "False"; numbers are read
/// as truth values too (zero is false), as a hand edit might write them.
std::optional<bool> readTruth(const QSettings &store, int n)
{
    const std::optional<QString> text = readText(store, n);
    if (!text)
        return std::nullopt;
    const QString word = text->trimmed();
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = word.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0.0;
}

std::optional<int> readJobs(const QSettings &store)
{
    const QVariant value = store.value(JobsKey);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const int jobs = value.toString().trimmed().toInt(&ok);
    if (!ok || jobs < 1 || jobs > MaxJobCount)
        return std::nullopt;
    return jobs;
}

} // namespace

int DefaultJobCount()
{
    return std::clamp(QThread::idealThreadCount(), 1, MaxJobCount);
}

std::unique_ptr<QSettings> OpenChoicesStore()
{
    return std::make_unique<QSettings>(IniFile::Format(), QSettings::UserScope, QStringLiteral("Velmora"),
                                       QStringLiteral("Velmora"));
}

Choices ReadChoices(QSettings &store)
{
    store.beginGroup(Group);

    Choices c;
    const auto text = [&](int n, QString &into) {
        if (const std::optional<QString> value = readText(store, n))
            into = *value;
    };
    text(1, c.format);
    text(2, c.videoCodec);
    text(3, c.videoBitrate);
    text(7, c.frameRate);
    text(8, c.frameSize);
    text(4, c.audioCodec);
    text(5, c.audioBitrate);
    text(6, c.audioSamples);
    if (const std::optional<bool> on = readCheck(store, 9))
        c.sameQuality = *on;
    if (const std::optional<bool> on = readCheck(store, 10))
        c.deinterlace = *on;

    // Selecting one button of the pair deselects the other; deselecting one
    // leaves the other alone. A missing "Op12" counts as "True".
    if (const std::optional<bool> on = readTruth(store, 11)) {
        c.mono = *on;
        if (*on)
            c.stereo = false;
    }
    const bool stereo = readTruth(store, 12).value_or(true);
    c.stereo = stereo;
    if (stereo)
        c.mono = false;

    text(13, c.extension);
    if (c.extension.isEmpty())
        c.extension = QStringLiteral(".avi");
    store.endGroup();

    store.beginGroup(QueueGroup);
    if (const std::optional<int> jobs = readJobs(store))
        c.jobs = *jobs;
    store.endGroup();
    return c;
}

void WriteChoices(QSettings &store, const Choices &c)
{
    const auto truth = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    const auto check = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };

    store.beginGroup(Group);
    store.setValue(key(1), c.format);
    store.setValue(key(2), c.videoCodec);
    store.setValue(key(3), c.videoBitrate);
    store.setValue(key(4), c.audioCodec);
    store.setValue(key(5), c.audioBitrate);
    store.setValue(key(6), c.audioSamples);
    store.setValue(key(7), c.frameRate);
    store.setValue(key(8), c.frameSize);
    store.setValue(key(9), check(c.sameQuality));
    store.setValue(key(10), check(c.deinterlace));
    store.setValue(key(11), truth(c.mono));
    store.setValue(key(12), truth(c.stereo));
    store.setValue(key(13), c.extension);
    store.endGroup();
    store.beginGroup(QueueGroup);
    store.setValue(JobsKey, QString::number(c.jobs));
    store.endGroup();
    store.sync();
}
