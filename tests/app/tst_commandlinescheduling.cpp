// The command line as a scheduler runs it: the processors each converter is allowed with
// --jobs, and the README's recipes for GNU parallel and a Slurm array, run as the README
// writes them, with the build's velmora first on PATH.
#include "converterlock.h"
#include "testfiles.h"
#include "mediatools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>

namespace {

constexpr int ShellGuardMs = 300000;
const QString Mp3 = QStringLiteral("MP3 Sound (MP3)");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The README's recipe `name`: the indented block between "<!-- recipe: NAME -->" and the
/// next "<!-- end recipe -->", without its indent; empty when there is none.
QString recipe(const QString &name)
{
    const QString readme = QString::fromUtf8(readAll(QStringLiteral(VELMORA_README)));
    const QString begin = QStringLiteral("<!-- recipe: %1 -->").arg(name);
    const qsizetype start = readme.indexOf(begin);
    const qsizetype end = readme.indexOf(QStringLiteral("<!-- end recipe -->"), start);
    if (start < 0 || end < 0)
        return {};
    QStringList lines;
    for (const QString &line : readme.mid(start + begin.size(), end - start - begin.size()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << (line.startsWith(QStringLiteral("    ")) ? line.mid(4) : line);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

/// The thread that calls it, and the processes it starts, run on `count` of the
/// processors it may use, until the limit goes.
class ProcessorLimit
{
public:
    explicit ProcessorLimit(int count)
    {
        CPU_ZERO(&m_saved);
        if (::sched_getaffinity(0, sizeof m_saved, &m_saved) != 0 || CPU_COUNT(&m_saved) < count)
            return;
        cpu_set_t chosen;
        CPU_ZERO(&chosen);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &chosen);
                ++taken;
            }
        }
        m_set = ::sched_setaffinity(0, sizeof chosen, &chosen) == 0;
    }
    ~ProcessorLimit()
    {
        if (m_set)
            ::sched_setaffinity(0, sizeof m_saved, &m_saved);
    }
    ProcessorLimit(const ProcessorLimit &) = delete;
    ProcessorLimit &operator=(const ProcessorLimit &) = delete;

    bool isSet() const { return m_set; }

private:
    cpu_set_t m_saved;
    bool m_set = false;
};

struct Ending
{
    int status = -1; ///< exit code; -1 when it crashed or hung
    QByteArray output;
};

Ending finish(QProcess &process, int timeoutMs = ShellGuardMs)
{
    Ending ending;
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    process.waitForFinished();
    if (process.exitStatus() == QProcess::NormalExit)
        ending.status = process.exitCode();
    ending.output = process.readAll();
    return ending;
}

/// The codec of the first audio stream of path, as ffprobe reads it.
QString audioCodec(const QString &path)
{
    const auto audio = MediaTools::ProbeFile(path).first(QStringLiteral("audio"));
    return audio ? audio->codec : QString();
}

/// The threads of every running process named ffmpeg that descends from ancestor.
QList<int> ffmpegThreadsUnder(qint64 ancestor)
{
    QHash<qint64, qint64> parents;
    QList<qint64> ffmpegs;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        parents.insert(pid, stat.mid(close + 2).split(' ').value(1).toLongLong());
        if (stat.mid(stat.indexOf('(') + 1, close - stat.indexOf('(') - 1) == "ffmpeg")
            ffmpegs << pid;
    }
    QList<int> threads;
    for (const qint64 pid : ffmpegs) {
        qint64 up = parents.value(pid);
        for (int depth = 0; up > 1 && up != ancestor && depth < 8; ++depth)
            up = parents.value(up);
        if (up != ancestor)
            continue;
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\nThreads:\\s*(\\d+)"))
                                                  .match(QString::fromLatin1(readAll(QStringLiteral("/proc/%1/status").arg(pid))));
        if (match.hasMatch())
            threads << match.captured(1).toInt();
    }
    return threads;
}

} // namespace

class tst_CommandLineScheduling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void threadsFollowJobs_data();
    void threadsFollowJobs();
    void ffmpegKeepsToItsShare();
    void parallelRecipe();
    void slurmRecipe();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    /// A shell running script in the work folder, with the build's velmora and the fake
    /// sbatch first on PATH, a HOME of its own, and no Slurm variables of ours.
    Ending shell(const QString &script, const QStringList &extra = {});
    /// The library's sound files, made from the test tone.
    void makeLibrary(const QStringList &names);
    QStringList mp3sIn(const QString &folder) const;

    // Held from before the first test until the end: see ConverterProcessesLock.
    ConverterProcessesLock m_converterLock;
    QTemporaryDir m_home;
    QTemporaryDir m_clips;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_tone;
};

void tst_CommandLineScheduling::initTestCase()
{
    QVERIFY(m_converterLock.isHeld());
    QVERIFY(m_home.isValid() && m_clips.isValid());
    for (const char *program : {"parallel", "bash", "find", "sed", "xargs"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(), program);
    // GNU parallel asks, once, to be cited; the recipe's users see it, the test need not.
    QVERIFY(writeFile(m_home.filePath(QStringLiteral(".parallel/will-cite")), QByteArray()));
    m_tone = m_clips.filePath(QStringLiteral("tone.wav"));
    MediaTools::ClipSpec tone;
    tone.videoSize = QSize();
    tone.seconds = 1;
    const MediaTools::ToolRun made = MediaTools::MakeClip(m_tone, tone);
    QVERIFY2(made.succeeded, made.errors.constData());
}

void tst_CommandLineScheduling::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

Ending tst_CommandLineScheduling::shell(const QString &script, const QStringList &extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : environment.keys()) {
        if (name.startsWith(QLatin1String("SLURM_")) || name == QLatin1String("DISPLAY")
            || name == QLatin1String("WAYLAND_DISPLAY") || name == QLatin1String("QT_QPA_PLATFORM"))
            environment.remove(name);
    }
    environment.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(VELMORA_PROGRAM)).absolutePath()
                                                   + QLatin1Char(':') + QStringLiteral(FAKES_DIR) + QLatin1Char(':')
                                                   + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("FAKE_SBATCH_LOG"), path(QStringLiteral("sbatch.log")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_dir->path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("bash"), QStringList{QStringLiteral("-c"), script, QStringLiteral("bash")} + extra);
    return finish(process);
}

void tst_CommandLineScheduling::makeLibrary(const QStringList &names)
{
    for (const QString &name : names) {
        const QString file = path(QStringLiteral("library/") + name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QVERIFY2(QFile::copy(m_tone, file), qPrintable(name));
    }
}

QStringList tst_CommandLineScheduling::mp3sIn(const QString &folder) const
{
    QStringList names = QDir(path(folder)).entryList({QStringLiteral("*.mp3")}, QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

void tst_CommandLineScheduling::threadsFollowJobs_data()
{
    QTest::addColumn<int>("processors");
    QTest::addColumn<int>("jobs"); // 0: --jobs not given
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("threads"); // 0: none said, FFmpeg chooses

    QTest::newRow("two jobs on two processors") << 2 << 2 << 3 << 1;
    QTest::newRow("one per processor by default") << 2 << 0 << 3 << 1;
    QTest::newRow("more jobs than processors") << 2 << 4 << 4 << 1;
    QTest::newRow("two jobs on one processor") << 1 << 2 << 2 << 1;
    QTest::newRow("two jobs on four processors") << 4 << 2 << 2 << 2;
    QTest::newRow("one job") << 2 << 1 << 2 << 0;
    QTest::newRow("two jobs for one file") << 2 << 2 << 1 << 0;
}

// The converters velmora starts side by side are told their share of the processors,
// "-threads N" before the destination; one that runs alone is told nothing.
void tst_CommandLineScheduling::threadsFollowJobs()
{
    QFETCH(int, processors);
    QFETCH(int, jobs);
    QFETCH(int, files);
    QFETCH(int, threads);

    // velmora as installed, with the queue's fake converter where it looks for its own.
    const QString program = path(QStringLiteral("bin/velmora"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("bin"))) && QDir().mkpath(path(QStringLiteral("lib/velmora"))));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_PROGRAM), program));
    QVERIFY(QFile::copy(QStringLiteral(FAKE_CONVERTER), path(QStringLiteral("lib/velmora/avformat.dll"))));

    // Each file takes longer than the one before, so that each starts while the files
    // started before it, but the first, still run.
    QStringList arguments{QStringLiteral("--preset"), Mp3, QStringLiteral("--dest"), path(QStringLiteral("out"))};
    if (jobs > 0)
        arguments << QStringLiteral("--jobs") << QString::number(jobs);
    arguments << QStringLiteral("--");
    for (int i = 0; i < files; ++i) {
        arguments << path(QStringLiteral("file%1.wav").arg(i));
        QVERIFY(writeFile(arguments.last(), QByteArray("sleep ") + QByteArray::number(200 + 300 * i)));
    }

    const ProcessorLimit limit(processors);
    if (!limit.isSet())
        QSKIP("this machine lets the test use fewer processors than the row needs");
    QProcess velmora;
    velmora.setProcessChannelMode(QProcess::MergedChannels);
    velmora.start(program, arguments);
    const Ending ending = finish(velmora, 60000);
    QVERIFY2(ending.status == 0, ending.output.constData());
    for (int i = 0; i < files; ++i) {
        const QByteArray output = readAll(path(QStringLiteral("out/file%1.mp3").arg(i)));
        QVERIFY2(output.startsWith("converted from"), output.constData());
        const QByteArray said = threads > 0 ? "threads " + QByteArray::number(threads) + '\n' : QByteArray();
        QCOMPARE(output.mid(output.indexOf('\n') + 1), said);
    }
}

// With two jobs on two processors, the FFmpeg the real converter starts for a video preset
// keeps to its share instead of starting threads for every processor (a dozen for x264).
void tst_CommandLineScheduling::ffmpegKeepsToItsShare()
{
    MediaTools::ClipSpec clip;
    clip.videoSize = QSize(640, 360);
    clip.videoCodec = QStringLiteral("mpeg4");
    clip.seconds = 6;
    for (const char *name : {"one.mp4", "two.mp4"}) {
        const MediaTools::ToolRun made = MediaTools::MakeClip(path(QString::fromLatin1(name)), clip);
        QVERIFY2(made.succeeded, made.errors.constData());
    }
    const ProcessorLimit limit(2);
    if (!limit.isSet())
        QSKIP("this machine has a single processor");
    QProcess velmora;
    velmora.setProcessChannelMode(QProcess::MergedChannels);
    velmora.start(QStringLiteral(VELMORA_PROGRAM),
                  {QStringLiteral("--preset"), QStringLiteral("MP4 H.264 + AAC (tamaño original)"), QStringLiteral("--jobs"),
                   QStringLiteral("2"), QStringLiteral("--dest"), path(QStringLiteral("out")), QStringLiteral("--"),
                   path(QStringLiteral("one.mp4")), path(QStringLiteral("two.mp4"))});
    QVERIFY(velmora.waitForStarted());
    int most = 0;
    int seen = 0;
    while (!velmora.waitForFinished(20)) {
        for (const int threads : ffmpegThreadsUnder(velmora.processId())) {
            most = std::max(most, threads);
            ++seen;
        }
    }
    QVERIFY2(velmora.exitStatus() == QProcess::NormalExit && velmora.exitCode() == 0, velmora.readAll().constData());
    QVERIFY2(seen > 0, "no FFmpeg was seen running");
    // One thread of FFmpeg's own, and one for the share of one processor.
    QVERIFY2(most <= 2, qPrintable(QStringLiteral("an FFmpeg ran %1 threads").arg(most)));
}

// find -print0 | parallel -0 ... over local job slots: every name reaches its output, one
// failed file is the one failed job of the log, and --retry-failed converts it once mended.
void tst_CommandLineScheduling::parallelRecipe()
{
    QString script = recipe(QStringLiteral("parallel"));
    QVERIFY2(!script.isEmpty(), "README.md has no recipe marked 'parallel'");
    // Local job slots stand for the machines; the folders for the shared ones.
    for (const auto &[written, here] : {std::pair{QStringLiteral("2/node1,2/node2,2/node3"), QStringLiteral("2/:")},
                                       std::pair{QStringLiteral("/library"), path(QStringLiteral("library"))},
                                       std::pair{QStringLiteral("/shared/mp3"), path(QStringLiteral("mp3"))}}) {
        QVERIFY2(script.contains(written), qPrintable(script));
        script.replace(written, here);
    }
    makeLibrary({QStringLiteral("a.wav"), QStringLiteral("B c.WAV"), QStringLiteral("sub/quote'd $x.wav")});
    QVERIFY(writeFile(path(QStringLiteral("library/bad.wav")), "no sound in here"));
    QVERIFY(writeFile(path(QStringLiteral("library/notes.txt")), "not a sound file"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("mp3"))));

    const Ending first = shell(script);
    // GNU parallel's status is the number of failed jobs.
    QVERIFY2(first.status == 1, first.output.constData());
    QCOMPARE(mp3sIn(QStringLiteral("mp3")),
             QStringList({QStringLiteral("B c.mp3"), QStringLiteral("a.mp3"), QStringLiteral("quote'd $x.mp3")}));
    for (const QString &name : mp3sIn(QStringLiteral("mp3")))
        QCOMPARE(audioCodec(path(QStringLiteral("mp3/") + name)), QStringLiteral("mp3"));
    QStringList failed;
    const QList<QByteArray> log = readAll(path(QStringLiteral("convert.log"))).split('\n');
    for (const QByteArray &line : log.mid(1)) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 9 && fields.at(6) != "0")
            failed << QString::fromUtf8(fields.at(8));
    }
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().contains(QLatin1String("bad.wav")), qPrintable(failed.first()));

    QFile::remove(path(QStringLiteral("library/bad.wav")));
    QVERIFY(QFile::copy(m_tone, path(QStringLiteral("library/bad.wav"))));
    const Ending retried = shell(QStringLiteral("parallel --retry-failed --joblog convert.log"));
    QVERIFY2(retried.status == 0, retried.output.constData());
    QCOMPARE(audioCodec(path(QStringLiteral("mp3/bad.mp3"))), QStringLiteral("mp3"));
    QCOMPARE(mp3sIn(QStringLiteral("mp3")).size(), 4);
}

// The list written once with -print0, the array's tasks each converting their share:
// names with new lines survive, tasks without files succeed, each file is converted once,
// a failed file fails its own task alone, and the script runs outside Slurm too.
void tst_CommandLineScheduling::slurmRecipe()
{
    QString list = recipe(QStringLiteral("slurm list"));
    QString task = recipe(QStringLiteral("slurm task"));
    QVERIFY2(!list.isEmpty() && !task.isEmpty(), "README.md has no recipes marked 'slurm list' and 'slurm task'");
    QVERIFY2(list.contains(QLatin1String("/library")), qPrintable(list));
    list.replace(QStringLiteral("/library"), path(QStringLiteral("library")));
    QVERIFY2(task.contains(QLatin1String("/shared/mp3")), qPrintable(task));
    task.replace(QStringLiteral("/shared/mp3"), path(QStringLiteral("mp3")));
    QVERIFY(writeFile(path(QStringLiteral("convert.sh")), task.toUtf8()));
    const QStringList names{QStringLiteral("a.wav"), QStringLiteral("B c.Wav"), QStringLiteral("new\nline.wav"),
                            QStringLiteral("sub/d.wav"), QStringLiteral("-e.wav")};
    makeLibrary(names);
    const QStringList expected{QStringLiteral("-e.mp3"), QStringLiteral("B c.mp3"), QStringLiteral("a.mp3"),
                               QStringLiteral("d.mp3"), QStringLiteral("new\nline.mp3")};
    const auto statuses = [this] {
        QMap<QByteArray, int> count;
        for (const QByteArray &line : readAll(path(QStringLiteral("sbatch.log"))).split('\n')) {
            if (!line.isEmpty())
                ++count[line.mid(line.indexOf(' ') + 1)];
        }
        QFile::remove(path(QStringLiteral("sbatch.log")));
        return count;
    };

    const Ending submitted = shell(list);
    QVERIFY2(submitted.status == 0, submitted.output.constData());
    QCOMPARE(statuses(), (QMap<QByteArray, int>{{"0", 100}}));
    QCOMPARE(mp3sIn(QStringLiteral("mp3")), expected);

    // Outside Slurm, the whole list with one job.
    QVERIFY(QDir(path(QStringLiteral("mp3"))).removeRecursively());
    const Ending alone = shell(QStringLiteral("bash convert.sh"));
    QVERIFY2(alone.status == 0, alone.output.constData());
    QVERIFY2(alone.output.contains("5 converted, 0 failed"), alone.output.constData());
    QCOMPARE(mp3sIn(QStringLiteral("mp3")), expected);

    QVERIFY(QDir(path(QStringLiteral("mp3"))).removeRecursively());
    QVERIFY(writeFile(path(QStringLiteral("library/zz bad.wav")), "no sound in here"));
    const Ending again = shell(list);
    QVERIFY2(again.status == 0, again.output.constData());
    QCOMPARE(statuses(), (QMap<QByteArray, int>{{"0", 99}, {"123", 1}}));
    QCOMPARE(mp3sIn(QStringLiteral("mp3")), expected);

    // A list that is not there fails the task rather than converting nothing in silence.
    QVERIFY(QFile::remove(path(QStringLiteral("files.list"))));
    const Ending missing = shell(QStringLiteral("bash convert.sh"));
    QVERIFY2(missing.status != 0, missing.output.constData());
}

QTEST_GUILESS_MAIN(tst_CommandLineScheduling)
#include "tst_commandlinescheduling.moc"
