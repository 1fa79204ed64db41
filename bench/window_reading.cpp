// The longest the main window cannot answer while it reads a source it was given:
// the description from FFmpeg's prober, then, for a quality-bound format, the measured
// estimate (the probe of the source's packets, the samples' converters and their
// outputs), from the source handed over until the estimate shows. The reference, in
// the same run: the same window idle for as long. Goal: never over 10 ms.
//
//   bench_window_reading [SOURCE...]
//
// Without sources it makes two: a 4K60 H.264 clip with sound, whose probe prints the
// most packets to parse, and a two-minute 1080p one; both in 4:4:4, which the format
// encodes again rather than copying.
#include "converterlock.h"
#include "fakedialogs.h"
#include "form1.h"
#include "mediatools.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr auto Format = "MP4 H.264 + AAC (tamaño original)";

template<typename T>
T *named(const QObject &parent, const char *name)
{
    return parent.findChild<T *>(QString::fromLatin1(name));
}

/// Every how often the window is asked to answer while it is measured.
constexpr int TickMs = 2;

/// The longest the event loop kept a timer waiting past its time, in milliseconds,
/// while it runs until `done` (checked at every tick) or `limitMs` have passed:
/// the longest the window could not have answered its user. A timer firing every
/// TickMs leaves the loop asleep between its ticks, as an idle window is, so that
/// measuring takes no processor from what the window waits for. `seconds` gets how
/// long it ran, `when` how far into it the longest wait ended.
template<typename Done>
double longestWait(Done done, int limitMs, double *seconds, double *when = nullptr)
{
    QEventLoop loop;
    QElapsedTimer clock;
    QElapsedTimer sinceLast;
    double longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(TickMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const double late = double(sinceLast.nsecsElapsed()) / 1e6 - TickMs;
        if (late > longest && when)
            *when = double(clock.elapsed()) / 1000;
        longest = std::max(longest, late);
        sinceLast.restart();
        if (done() || clock.elapsed() > limitMs)
            loop.quit();
    });
    clock.start();
    sinceLast.start();
    tick.start();
    loop.exec();
    *seconds = double(clock.elapsed()) / 1000;
    return longest;
}

bool makeSources(const QTemporaryDir &dir, QStringList *sources)
{
    struct Made
    {
        const char *name;
        const char *picture;
        int seconds;
    };
    for (const Made &made : {Made{"uhd60.mp4", "testsrc2=size=3840x2160:rate=60", 30},
                             Made{"hd30.mp4", "testsrc2=size=1920x1080:rate=30", 120}}) {
        const QString path = dir.filePath(QLatin1String(made.name));
        const QString seconds = QString::number(made.seconds);
        const MediaTools::ToolRun run = MediaTools::RunTool(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QLatin1String(made.picture),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=330"),
             QStringLiteral("-t"), seconds, QStringLiteral("-c:v"), QStringLiteral("libx264"),
             QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
             QStringLiteral("yuv444p"), QStringLiteral("-c:a"), QStringLiteral("aac"), path},
            600000);
        if (!run.succeeded) {
            std::fprintf(stderr, "cannot make %s: %s\n", made.name, run.errors.constData());
            return false;
        }
        *sources << path;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The samples' converters must not be stopped by another run's cancel.
    ConverterProcessesLock lock;
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
    QStringList sources = app.arguments().mid(1);
    if (sources.isEmpty() && !makeSources(dir, &sources))
        return 1;

    FakeDialogs dialogs;
    Form1 window(&dialogs, QFileInfo(QStringLiteral(AVFORMAT_DLL_PATH)).path());
    window.show();
    auto *formats = named<QComboBox>(window, "Combo1");
    formats->setCurrentIndex(formats->findText(QString::fromUtf8(Format)));
    if (formats->currentText() != QString::fromUtf8(Format)) {
        std::fprintf(stderr, "no format \"%s\"\n", Format);
        return 1;
    }
    QTest::qWait(300);
    auto *estimate = named<QLabel>(window, "EstimateText");
    auto *summary = named<QLabel>(window, "SourceSummary");

    int failures = 0;
    for (const QString &source : std::as_const(sources)) {
        double seconds = 0;
        double longestAt = 0;
        double described = -1;
        QElapsedTimer sinceGiven;
        sinceGiven.start();
        window.OpenSources({source});
        const double reading = longestWait(
            [&] {
                if (described < 0 && !summary->toolTip().isEmpty() && !summary->toolTip().startsWith(u"Leyendo"))
                    described = double(sinceGiven.elapsed()) / 1000;
                return described >= 0 && estimate->text().startsWith(u"≈ ");
            },
            180000, &seconds, &longestAt);
        if (!estimate->text().startsWith(u"≈ ")) {
            std::fprintf(stderr, "%s: no estimate after %.0f s (\"%s\")\n", qPrintable(QFileInfo(source).fileName()),
                         seconds, qPrintable(estimate->text()));
            ++failures;
            continue;
        }
        double idleSeconds = 0;
        const double idle = longestWait([] { return false; }, int(seconds * 1000), &idleSeconds);
        std::printf("%-10s described in %.2f s, estimated in %.2f s (\"%s\"): longest wait %.2f ms, at %.2f s; "
                    "idle for as long: %.2f ms (goal: at most 10 ms)\n",
                    qPrintable(QFileInfo(source).fileName()), described, seconds, qPrintable(estimate->text()),
                    reading, longestAt, idle);
    }
    return failures == 0 ? 0 : 1;
}
