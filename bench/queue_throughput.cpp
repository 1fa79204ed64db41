// Wall time of a queue of 16 ten-second audio files converted to "MP3 Sound (MP3)" by
// `velmora --jobs 2` against a plain shell loop that runs avformat.dll on them one after
// another with the same arguments the job gives it. hyperfine measures both in one run;
// the figure is the ratio of their medians (goal: at most 0.6 on two processors, whose
// limit is 0.5).
//
//   bench_queue_throughput [runs]     (default 5 runs of each)
#include "commandline.h"
#include "joboptions.h"
#include "presettable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString PresetName = QStringLiteral("MP3 Sound (MP3)");
constexpr int Files = 16;

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool run(const QString &program, const QStringList &arguments, bool quiet = true)
{
    QProcess process;
    if (quiet)
        process.setStandardOutputFile(QProcess::nullDevice());
    else
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 5;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString hyperfine = QStandardPaths::findExecutable(QStringLiteral("hyperfine"));
    if (ffmpeg.isEmpty() || hyperfine.isEmpty()) {
        std::fputs("ffmpeg and hyperfine are needed\n", stderr);
        return 1;
    }
    QTemporaryDir dir;
    const QString sources = dir.filePath(QStringLiteral("src"));
    QDir().mkpath(sources);
    QStringList names;
    for (int i = 0; i < Files; ++i) {
        names << QStringLiteral("track%1.wav").arg(i, 2, 10, QLatin1Char('0'));
        if (!run(ffmpeg, {"-nostdin", "-y", "-f", "lavfi", "-i",
                          QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=10").arg(220 + 20 * i), "-ac",
                          "2", sources + QLatin1Char('/') + names.last()})) {
            std::fputs("could not make the sources\n", stderr);
            return 1;
        }
    }

    // The loop runs the converter exactly as a job would: the same arguments, one file
    // after another.
    QString loop = QStringLiteral("set -e\n");
    for (const QString &name : names) {
        JobOptions job;
        const auto extension = PresetTable::ApplyPreset(PresetName, job);
        job.setText(JobField::SourceFile, sources + QLatin1Char('/') + name);
        job.setText(JobField::DestFile, dir.filePath(QStringLiteral("out/") + name.chopped(4) + *extension));
        QStringList words = SplitCommandLine(ComposeCommandLine(QStringLiteral("avformat.dll"), job, true));
        words[0] = QStringLiteral(AVFORMAT_DLL_PATH);
        QStringList quoted;
        for (const QString &word : words)
            quoted << shellQuoted(word);
        loop += quoted.join(QLatin1Char(' ')) + QStringLiteral(" >/dev/null 2>&1\n");
    }
    const QString loopFile = dir.filePath(QStringLiteral("loop.sh"));
    QFile script(loopFile);
    if (!script.open(QIODevice::WriteOnly) || script.write(loop.toUtf8()) < 0)
        return 1;
    script.close();

    QStringList queue{shellQuoted(QStringLiteral(VELMORA_PROGRAM)), "--preset", shellQuoted(PresetName), "--jobs", "2",
                      "--dest", shellQuoted(dir.filePath(QStringLiteral("out")))};
    for (const QString &name : names)
        queue << shellQuoted(sources + QLatin1Char('/') + name);
    const QString json = dir.filePath(QStringLiteral("result.json"));
    const QString out = shellQuoted(dir.filePath(QStringLiteral("out")));
    if (!run(hyperfine, {"--runs", QString::number(runs), "--warmup", "1", "--style", "basic", "--prepare",
                         QStringLiteral("rm -rf %1 && mkdir %1").arg(out), "--export-json", json, "-n", "queue",
                         queue.join(QLatin1Char(' ')) + QStringLiteral(" 2>/dev/null"), "-n", "loop",
                         QStringLiteral("sh ") + shellQuoted(loopFile)},
             false)) {
        std::fputs("hyperfine failed\n", stderr);
        return 1;
    }
    QFile result(json);
    if (!result.open(QIODevice::ReadOnly))
        return 1;
    const QJsonArray results = QJsonDocument::fromJson(result.readAll()).object().value("results").toArray();
    const double queueMedian = results.at(0).toObject().value("median").toDouble();
    const double loopMedian = results.at(1).toObject().value("median").toDouble();
    std::printf("median queue (--jobs 2) %.3f s, shell loop %.3f s, ratio %.3f (goal <= 0.6)\n", queueMedian,
                loopMedian, queueMedian / loopMedian);
    return 0;
}
