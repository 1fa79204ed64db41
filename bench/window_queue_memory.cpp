// Heap and resident memory the main window gains while it converts a queue of 1,000
// sources against one of a single source: the sources handed over as "Open with" hands
// them, two converters running (a fake that waits until it is stopped), the rest waiting.
// Each count runs in a fresh child of this program, measured from the window already
// shown, so the figures do not mix. Goal: 1,000 sources at most 5 MB more than one.
//
//   bench_window_queue_memory
#include "choices.h"
#include "converterlock.h"
#include "fakedialogs.h"
#include "form1.h"
#include "formbutton.h"
#include "memoryuse.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

using MemoryUse::heapInUse;
using MemoryUse::residentBytes;

template<typename T>
T *named(const QObject &parent, const char *name)
{
    return parent.findChild<T *>(QString::fromLatin1(name));
}

// Converts `count` sources in a window and prints "heap resident" grown while it ran.
int measure(int count)
{
    // Cancelling must reach no other run's converter.
    ConverterProcessesLock lock;
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
    {
        const std::unique_ptr<QSettings> store = OpenChoicesStore();
        store->setValue(QStringLiteral("Options/Op1"), QStringLiteral("MP3 Sound (MP3)"));
        store->setValue(QStringLiteral("Queue/Jobs"), QStringLiteral("2"));
    }
    const QString folder = dir.filePath(QStringLiteral("Music/Some Artist/A Rather Long Album Title (Deluxe Edition)"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    QDir().mkpath(out);
    QStringList sources;
    for (int i = 0; i < count; ++i) {
        sources << folder + QStringLiteral("/%1 - A Track With A Fairly Long Title.wav").arg(i, 4, 10, QLatin1Char('0'));
        QFile source(sources.last());
        if (!source.open(QIODevice::WriteOnly) || source.write("hang") != 4)
            return 1;
    }

    FakeDialogs dialogs;
    dialogs.folders = {out};
    Form1 window(&dialogs, QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    window.show();
    named<FormButton>(window, "folder")->click();
    QTest::qWait(200);

    const qint64 heapBefore = heapInUse();
    const qint64 residentBefore = residentBytes();
    window.OpenSources(sources);
    named<FormButton>(window, "Command1")->click();
    QLabel *status = named<QLabel>(window, "Label9");
    const QString running = count > 1 ? QStringLiteral("2/") : QString();
    if (count > 1 && !QTest::qWaitFor([&] { return status->text().startsWith(running); }, 20000))
        return 1;
    QTest::qWait(500);
    const qint64 heap = heapInUse() - heapBefore;
    const qint64 resident = residentBytes() - residentBefore;
    named<FormButton>(window, "Command3")->click();
    auto *convert = named<FormButton>(window, "Command1");
    if (!QTest::qWaitFor([&] { return convert->isEnabled(); }, 20000))
        return 1;
    std::printf("%lld %lld\n", heap, resident);
    return 0;
}

struct Figures
{
    double heapMb = -1;
    double residentMb = -1;
};

Figures measured(const QString &self, int count)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.start(self, {QStringLiteral("--files"), QString::number(count)});
    child.waitForFinished(-1);
    const QList<QByteArray> numbers = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || numbers.size() != 2)
        return {};
    return {numbers.at(0).toDouble() / 1e6, numbers.at(1).toDouble() / 1e6};
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--files") {
        QApplication app(argc, argv);
        return measure(std::atoi(argv[2]));
    }
    QCoreApplication app(argc, argv);
    const Figures one = measured(QCoreApplication::applicationFilePath(), 1);
    const Figures thousand = measured(QCoreApplication::applicationFilePath(), 1000);
    if (one.heapMb < 0 || thousand.heapMb < 0) {
        std::fputs("a measuring run failed\n", stderr);
        return 1;
    }
    std::printf("window converting 1 source: heap +%.3f MB, resident +%.3f MB\n", one.heapMb, one.residentMb);
    std::printf("window converting 1000 sources: heap +%.3f MB, resident +%.3f MB\n", thousand.heapMb,
                thousand.residentMb);
    std::printf("1000 sources cost %.3f MB of heap and %.3f MB resident more than one (goal <= 5 MB)\n",
                thousand.heapMb - one.heapMb, thousand.residentMb - one.residentMb);
    return 0;
}
