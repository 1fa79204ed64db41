// The velmora program converting without a window, on generated clips through the real
// converter, started without a display and with every argument passed byte for byte.
#include "converterlock.h"
#include "mediatools.h"
#include "processstate.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX has programs declare environ themselves; the Velmora constructor reads it to build the
// child's environment.
extern char **environ;

namespace {

// Three minutes, the limit for a run that names none of its own; a run still going by then is
// reported with status -1.
constexpr int RunGuardMs = 180000;
// A preset is matched by its whole name: usageErrors() expects "MP3" alone to be refused as
// unknown.
const QByteArray Mp3 = "MP3 Sound (MP3)";

struct Outcome
{
    // Stays -1 too when the program could not be started, because wait() then never enters its
    // loop.
    int status = -1; ///< exit code, or 128 + the signal that ended it, or -1 when it hung
    QByteArray errors;
};

// A file that cannot be opened reads as empty, so callers look at the content: processes() skips
// an entry that vanished meanwhile, and rawCopy() refuses an empty source.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// velmora started in folder with arguments as raw bytes, without a display; its
/// standard output goes to outputFile, its standard error to a file.
class Velmora
{
public:
    // Uses posix_spawn() with plain char pointers, so an argument that is not valid UTF-8 reaches
    // the program unchanged; a trip through QString could alter it. The child is already started
    // when the constructor returns, and wait() or the destructor collects it.
    Velmora(const QList<QByteArray> &arguments, const QString &folder, const QString &errorFile,
            const QString &outputFile = QStringLiteral("/dev/null"))
        : m_errorFile(errorFile)
    {
        QList<QByteArray> argv{QByteArrayLiteral(VELMORA_PROGRAM)};
        argv << arguments;
        // The pointers lead into argv, which therefore has to live until the spawn call; the null
        // pointer at the end marks where the arguments stop.
        std::vector<char *> argvPointers;
        for (QByteArray &argument : argv)
            argvPointers.push_back(argument.data());
        argvPointers.push_back(nullptr);

        QList<QByteArray> environment;
        // Leaving out the display and platform variables gives the child no display even when the
        // tests run on a desktop, which the "no display" row of usageErrors() needs.
        for (char **entry = environ; *entry; ++entry) {
            const QByteArray variable(*entry);
            if (!variable.startsWith("DISPLAY=") && !variable.startsWith("WAYLAND_DISPLAY=")
                && !variable.startsWith("QT_QPA_PLATFORM="))
                environment << variable;
        }
        std::vector<char *> environmentPointers;
        for (QByteArray &variable : environment)
            environmentPointers.push_back(variable.data());
        environmentPointers.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child carries out these actions in the order they are added. Both output files are
        // opened before the change of folder, so a relative name for them would count from the
        // test's own folder, while relative arguments count from the new one.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        const QByteArray output = QFile::encodeName(outputFile);
        posix_spawn_file_actions_addopen(&actions, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const QByteArray errors = QFile::encodeName(errorFile);
        posix_spawn_file_actions_addopen(&actions, 2, errors.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const QByteArray directory = QFile::encodeName(folder);
        posix_spawn_file_actions_addchdir_np(&actions, directory.constData());
        // A failed posix_spawn() need not leave a usable pid; -1 makes wait() return at once and
        // keeps the destructor from signalling anything.
        if (::posix_spawn(&m_pid, argv.at(0).constData(), &actions, nullptr, argvPointers.data(),
                          environmentPointers.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~Velmora()
    {
        // Ends a child that timed out or whose test returned early from a failed check. Once
        // wait() has reaped it, the number may belong to another process, so m_reaped bars the
        // signal. The blocking waitpid() leaves no zombie.
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

    pid_t pid() const { return m_pid; }

    // Polls every 10 ms instead of blocking, so that a hung child cannot hold up the test past the
    // timeout. On timeout the child is left running for the destructor, and errors holds what it
    // had written so far.
    Outcome wait(int timeoutMs = RunGuardMs)
    {
        Outcome outcome;
        QDeadlineTimer deadline(timeoutMs);
        int status = 0;
        while (m_pid > 0 && !deadline.hasExpired()) {
            const pid_t result = ::waitpid(m_pid, &status, WNOHANG);
            if (result == m_pid) {
                m_reaped = true;
                // Folds both ways of ending into one number, as shells do: death by SIGTERM, 15,
                // gives 143, and so does an exit with code 143. stopsOnSignal() accepts either.
                outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            ::usleep(10000);
        }
        outcome.errors = readAll(m_errorFile);
        return outcome;
    }

private:
    QString m_errorFile;
    pid_t m_pid = -1;
    bool m_reaped = false;
};

struct ProcessEntry
{
    pid_t pid;
    pid_t parent;
    pid_t group;
};

// A snapshot of /proc: processes can come and go while it is read, so a caller waiting for a
// change has to call it again.
QList<ProcessEntry> processes()
{
    QList<ProcessEntry> entries;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &name : names) {
        bool isPid = false;
        const pid_t pid = name.toInt(&isPid);
        if (!isPid)
            continue;
        const QByteArray line = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
        // The command name stands in parentheses and may itself hold spaces or ")", so fields are
        // counted from the last one: "42 (a) b) S 1 42" leaves "S 1 42", which is state, parent
        // and group.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // A zombie has ended and only waits for its parent to collect it; counting it would make
        // groupRuns() report a stopped converter as running.
        if (fields.size() < 3 || fields.at(0) == "Z")
            continue;
        entries.append({pid, pid_t(fields.at(1).toInt()), pid_t(fields.at(2).toInt())});
    }
    return entries;
}

QList<pid_t> childrenOf(pid_t parent)
{
    QList<pid_t> children;
    for (const ProcessEntry &entry : processes()) {
        if (entry.parent == parent)
            children << entry.pid;
    }
    return children;
}

// stopsOnSignal() passes a converter's pid as the group number, which relies on the converter
// leading a process group of its own. The answer stays true when the leader has ended but another
// member runs on.
bool groupRuns(pid_t group)
{
    const QList<ProcessEntry> all = processes();
    return std::any_of(all.cbegin(), all.cend(), [group](const ProcessEntry &entry) { return entry.group == group; });
}

bool rawExists(const QByteArray &path)
{
    // lstat() does not follow links, so a dangling one counts as existing too.
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

// Names come as the bytes on disk, hidden ones included, so a name that is not UTF-8 compares
// exactly. A folder that cannot be opened gives an empty set.
QSet<QByteArray> rawListing(const QByteArray &folder)
{
    QSet<QByteArray> names;
    if (DIR *directory = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(directory)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.insert(name);
        }
        ::closedir(directory);
    }
    return names;
}

// Takes the target as bytes, for names a QString might not carry. A short write or an empty source
// counts as failure.
bool rawCopy(const QString &from, const QByteArray &to)
{
    const QByteArray content = readAll(from);
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // close() stands first so that && cannot skip it and leak the descriptor.
    return ::close(fd) == 0 && written && !content.isEmpty();
}

bool isMp3(const QByteArray &path)
{
    char head[3] = {};
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    // An MP3 file starts with an "ID3" tag or straight with a frame, whose first eleven bits are
    // set: 0xff, then for example 0xfb, of which the mask 0xe0 leaves 0xe0.
    return n == 3 && (QByteArray(head, 3) == "ID3" || (uchar(head[0]) == 0xff && (uchar(head[1]) & 0xe0) == 0xe0));
}

} // namespace

// Makes its clips once in initTestCase() and gives each test, and each data row, a new folder in
// init(). Conversion tests copy clips there, run the program with that folder as its working
// folder, then check exit status, messages and resulting files together. The statuses expected are
// 0 for success, 1 when something failed and 2 for a command that is refused.
class tst_CommandLineEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void convertsWithAPreset();
    void convertsWithTheCustomFormat();
    void todaysPresetsSayWhatTheyCopiedOrRefused();
    void goodFilesConvertBesideBadOnes();
    void existingDestination_data();
    void existingDestination();
    void usageErrors_data();
    void usageErrors();
    void stopsOnSignal_data();
    void stopsOnSignal();
    void hostileNamesReachTheirOwnDestination();
    void destinationIsMade();
    void printedInformation_data();
    void printedInformation();
    void convertsWithoutTheWindowLibraries();
    void becomesTheWindowWhenAskedFor();

private:
    // Goes through UTF-8, so hostileNamesReachTheirOwnDestination() builds its raw paths itself.
    QString path(const char *name) const { return m_dir->filePath(QString::fromUtf8(name)); }
    Outcome run(const QList<QByteArray> &arguments, int timeoutMs = RunGuardMs,
                const QString &outputFile = QStringLiteral("/dev/null"));

    // Held from before the first test until the end: see ConverterProcessesLock.
    ConverterProcessesLock m_converterLock;
    QTemporaryDir m_clips;
    // A pointer, so that init() can put a new folder in its place; the old one is then removed
    // with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_tone;
    QString m_video;
    QString m_long;
};

// Qt Test skips the test functions when a check in here fails, so a missing program or clip is
// reported once rather than by each test.
void tst_CommandLineEndToEnd::initTestCase()
{
    QVERIFY(m_converterLock.isHeld());
    QVERIFY(QFileInfo(QStringLiteral(VELMORA_PROGRAM)).isExecutable());
    m_tone = m_clips.filePath(QStringLiteral("tone.wav"));
    m_video = m_clips.filePath(QStringLiteral("clip.mp4"));
    m_long = m_clips.filePath(QStringLiteral("long.mp4"));
    MediaTools::ClipSpec tone;
    // An invalid size asks for a clip without a picture; todaysPresetsSayWhatTheyCopiedOrRefused()
    // relies on the tone having no video stream.
    tone.videoSize = QSize();
    tone.seconds = 1;
    const MediaTools::ToolRun toneRun = MediaTools::MakeClip(m_tone, tone);
    QVERIFY2(toneRun.succeeded, toneRun.errors.constData());
    const MediaTools::ToolRun videoRun = MediaTools::MakeClip(m_video);
    QVERIFY2(videoRun.succeeded, videoRun.errors.constData());
    // A minute of 640x480 is meant to keep a conversion busy until stopsOnSignal() interrupts it.
    MediaTools::ClipSpec longClip;
    longClip.videoSize = QSize(640, 480);
    longClip.seconds = 60;
    longClip.videoCodec = QStringLiteral("mpeg4");
    const MediaTools::ToolRun longRun = MediaTools::MakeClip(m_long, longClip);
    QVERIFY2(longRun.succeeded, longRun.errors.constData());
}

void tst_CommandLineEndToEnd::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Made beforehand so that existingDestination() can put a file in it and usageErrors() can
    // check that it stays empty.
    QVERIFY(QDir().mkpath(path("out")));
}

// Each run truncates errors.txt, so an Outcome holds the messages of its own run even when a test
// runs the program twice. The file lies outside "out", where it would disturb the listings.
Outcome tst_CommandLineEndToEnd::run(const QList<QByteArray> &arguments, int timeoutMs, const QString &outputFile)
{
    Velmora velmora(arguments, m_dir->path(), path("errors.txt"), outputFile);
    return velmora.wait(timeoutMs);
}

void tst_CommandLineEndToEnd::convertsWithAPreset()
{
    QVERIFY(QFile::copy(m_tone, path("a.wav")));
    QVERIFY(QFile::copy(m_tone, path("b c.wav")));
    const Outcome outcome = run({"--preset", Mp3, "--dest", "out", "--jobs", "2", "a.wav", "b c.wav"});
    QVERIFY2(outcome.status == 0, outcome.errors.constData());
    for (const char *name : {"out/a.mp3", "out/b c.mp3"}) {
        const MediaTools::Probe probe = MediaTools::ProbeFile(path(name));
        QVERIFY2(probe.readable, probe.errors.constData());
        QCOMPARE(probe.first(QStringLiteral("audio"))->codec, QStringLiteral("mp3"));
    }
    QVERIFY2(outcome.errors.contains("2 converted, 0 failed"), outcome.errors.constData());
}

void tst_CommandLineEndToEnd::convertsWithTheCustomFormat()
{
    QVERIFY(QFile::copy(m_video, path("clip.mp4")));
    // No --preset here: each option sets one part of the format, and the checks below look for
    // each part in the output.
    const Outcome outcome = run({"--video-codec", "mpeg4", "--size", "128x96", "--extension", ".avi", "--audio-codec",
                                 "mp2", "--sample-rate", "22050", "--channels", "mono", "--dest", "out", "clip.mp4"});
    QVERIFY2(outcome.status == 0, outcome.errors.constData());
    const MediaTools::Probe probe = MediaTools::ProbeFile(path("out/clip.avi"));
    QVERIFY2(probe.readable, probe.errors.constData());
    QCOMPARE(probe.formatName, QStringLiteral("avi"));
    const auto video = probe.first(QStringLiteral("video"));
    const auto audio = probe.first(QStringLiteral("audio"));
    // Both streams have to be there before they are dereferenced; a missing one fails the test
    // here instead of crashing it.
    QVERIFY(video && audio);
    QCOMPARE(video->codec, QStringLiteral("mpeg4"));
    QCOMPARE(QSize(video->width, video->height), QSize(128, 96));
    QCOMPARE(audio->codec, QStringLiteral("mp2"));
    QCOMPARE(audio->channels, 1);
    QCOMPARE(audio->sampleRate, 22050);
}

// A preset of today's group copies what is already right and says so; one that
// cannot work on a source is refused with its reason and leaves nothing.
void tst_CommandLineEndToEnd::todaysPresetsSayWhatTheyCopiedOrRefused()
{
    QVERIFY(QFile::copy(m_video, path("clip.mp4")));
    QVERIFY(QFile::copy(m_tone, path("tone.wav")));
    const Outcome copied = run({"--preset", "MKV (copiar sin recodificar)", "--dest", "out", "clip.mp4"});
    QVERIFY2(copied.status == 0, copied.errors.constData());
    QVERIFY2(copied.errors.contains("converted 'clip.mp4' -> ") && copied.errors.contains("clip.mkv' (video and audio copied)"),
             copied.errors.constData());
    // FFmpeg has one name for reading both containers, so a plain MKV file is reported this way
    // too.
    QCOMPARE(MediaTools::ProbeFile(path("out/clip.mkv")).formatName, QStringLiteral("matroska,webm"));

    const Outcome refused = run({"--preset", "MP4 H.264 + AAC (tamaño original)", "--dest", "out", "tone.wav"});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.errors.contains("the source has no video stream"), refused.errors.constData());
    // Hidden files are listed too, because a conversion in progress writes under a hidden name and
    // a refused one must leave nothing there either. The MKV file is from the run before.
    QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"clip.mkv"});

    // A sound format on a file without sound is refused before its converter starts,
    // which would have failed with FFmpeg's own words, and the rest still converts.
    MediaTools::ClipSpec picture;
    picture.audio = false;
    const MediaTools::ToolRun made = MediaTools::MakeClip(path("picture.mkv"), picture);
    QVERIFY2(made.succeeded, made.errors.constData());
    // The file to be refused comes first, so tone.mp3 in the listing shows that the run went on
    // after it.
    const Outcome silent = run({"--preset", Mp3, "--dest", "out", "picture.mkv", "tone.wav"});
    QCOMPARE(silent.status, 1);
    QVERIFY2(silent.errors.contains("failed 'picture.mkv': the source has no audio stream, and this format writes only sound"),
             silent.errors.constData());
    QVERIFY2(silent.errors.contains("1 converted, 1 failed"), silent.errors.constData());
    QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), (QStringList{"clip.mkv", "tone.mp3"}));
}

void tst_CommandLineEndToEnd::goodFilesConvertBesideBadOnes()
{
    QVERIFY(QFile::copy(m_tone, path("good1.wav")));
    QVERIFY(QFile::copy(m_tone, path("good2.wav")));
    QFile bad(path("bad.wav"));
    QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write("this is no sound") > 0);
    bad.close();
    QVERIFY(QDir().mkpath(path("folder.wav")));
    // Nothing writes to this pipe, so a program that opened it to read could block until the run
    // timed out.
    QVERIFY(::mkfifo(QFile::encodeName(path("pipe.wav")).constData(), 0644) == 0);
    // A file gone since it was listed, and one that is no file, fail alone: a scheduler's
    // task still converts the rest. A folder with nothing to convert is only told.
    const Outcome outcome = run({"--preset", Mp3, "--dest", "out", "--jobs", "1", "good1.wav", "bad.wav", "missing.wav",
                                 "pipe.wav", "folder.wav", "good2.wav"});
    QVERIFY2(outcome.status == 1, outcome.errors.constData());
    QVERIFY2(outcome.errors.contains("cannot convert 'missing.wav': No such file or directory"), outcome.errors.constData());
    QVERIFY2(outcome.errors.contains("cannot convert 'pipe.wav': not a regular file"), outcome.errors.constData());
    QVERIFY2(outcome.errors.contains("nothing to convert in 'folder.wav'"), outcome.errors.constData());
    QVERIFY(MediaTools::ProbeFile(path("out/good1.mp3")).readable);
    QVERIFY(MediaTools::ProbeFile(path("out/good2.mp3")).readable);
    QVERIFY(!QFileInfo::exists(path("out/bad.mp3")));
    QVERIFY2(outcome.errors.contains("failed 'bad.wav': Conversion failed (exit code"), outcome.errors.constData());
    QVERIFY2(outcome.errors.contains("Invalid data found"), outcome.errors.constData());
    // bad.wav, missing.wav and pipe.wav make the three failures; the folder is reported but not
    // counted.
    QVERIFY2(outcome.errors.contains("2 converted, 3 failed"), outcome.errors.constData());

    // Nothing left to convert: a failure, and no destination folder made for nothing.
    const Outcome none = run({"--preset", Mp3, "--dest", "none", "missing.wav"});
    QVERIFY2(none.status == 1, none.errors.constData());
    QVERIFY2(none.errors.contains("0 converted, 1 failed"), none.errors.constData());
    QVERIFY(!QFileInfo::exists(path("none")));
}

void tst_CommandLineEndToEnd::existingDestination_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("kept") << false;
    QTest::newRow("replaced with --overwrite") << true;
}

void tst_CommandLineEndToEnd::existingDestination()
{
    QFETCH(bool, overwrite);
    QVERIFY(QFile::copy(m_tone, path("a.wav")));
    // Nothing stands in the way of b.wav, so it has to convert in both rows: a file that is kept
    // does not stop the others.
    QVERIFY(QFile::copy(m_tone, path("b.wav")));
    QFile existing(path("out/a.mp3"));
    QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("the user's own file") > 0);
    existing.close();

    QList<QByteArray> arguments{"--preset", Mp3, "--dest", "out", "a.wav", "b.wav"};
    if (overwrite)
        arguments.prepend("--overwrite");
    const Outcome outcome = run(arguments);
    QVERIFY(MediaTools::ProbeFile(path("out/b.mp3")).readable);
    if (overwrite) {
        QVERIFY2(outcome.status == 0, outcome.errors.constData());
        QVERIFY(MediaTools::ProbeFile(path("out/a.mp3")).readable);
    } else {
        QVERIFY2(outcome.status == 1, outcome.errors.constData());
        QCOMPARE(readAll(path("out/a.mp3")), QByteArray("the user's own file"));
        QVERIFY2(outcome.errors.contains("kept '" + QFile::encodeName(path("out/a.mp3")) + "': it exists"),
                 outcome.errors.constData());
    }
}

void tst_CommandLineEndToEnd::usageErrors_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("message");

    // usageErrors() has copied a.wav as a regular file by then, hence "Not a directory" as the
    // reason.
    QTest::newRow("destination folder that cannot be made")
        << QList<QByteArray>{"--preset", Mp3, "--dest", "a.wav/out", "a.wav"}
        << QByteArray("cannot make the destination folder 'a.wav/out': Not a directory");
    QTest::newRow("unknown preset") << QList<QByteArray>{"--preset", "MP3", "a.wav"} << QByteArray("unknown preset 'MP3'");
    // "-1" has to be taken as the value of --jobs, not as an option of its own.
    QTest::newRow("bad option") << QList<QByteArray>{"--preset", Mp3, "--jobs", "-1", "a.wav"}
                                << QByteArray("invalid number of jobs '-1'");
    QTest::newRow("the window without a display") << QList<QByteArray>{"a.wav"} << QByteArray("no display");
}

void tst_CommandLineEndToEnd::usageErrors()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, message);
    QVERIFY(QFile::copy(m_tone, path("a.wav")));
    const Outcome outcome = run(arguments, 30000);
    QCOMPARE(outcome.status, 2);
    QVERIFY2(outcome.errors.contains("velmora: " + message), outcome.errors.constData());
    QVERIFY(QDir(path("out")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

void tst_CommandLineEndToEnd::stopsOnSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    // Killed outright, it cannot stop anything itself: its converters stop themselves.
    QTest::newRow("SIGKILL") << SIGKILL;
}

void tst_CommandLineEndToEnd::stopsOnSignal()
{
    QFETCH(int, signalNumber);
    QVERIFY(QFile::copy(m_long, path("first.mp4")));
    QVERIFY(QFile::copy(m_long, path("second.mp4")));
    // Held directly instead of through run(), since the test needs the pid while the program
    // works. With --jobs 1 the second file is still waiting when the signal comes.
    Velmora velmora({"--preset", "Sony PSP (PSP AVC)", "--dest", "out", "--jobs", "1", "first.mp4", "second.mp4"},
                    m_dir->path(), path("errors.txt"));
    QVERIFY(velmora.pid() > 0);

    // The converter front and, in its group, FFmpeg.
    QList<pid_t> converters;
    QDeadlineTimer started(30000);
    while (converters.isEmpty() && !started.hasExpired()) {
        // Gathered before the signal: once velmora has ended, its children get another parent and
        // can no longer be found through it.
        converters = childrenOf(velmora.pid());
        QTest::qWait(20);
    }
    QVERIFY2(!converters.isEmpty(), "no converter started");
    // Gives the converter time to begin its output before the folder is listed.
    QTest::qWait(1500);
    const QDir outputs(path("out"));
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    // While it converts, the output exists only under a hidden name.
    const QStringList whileConverting = outputs.entryList(everything);
    for (const QString &name : whileConverting)
        QVERIFY2(name.startsWith(QLatin1Char('.')), qPrintable(whileConverting.join(QLatin1Char(' '))));

    QCOMPARE(::kill(velmora.pid(), signalNumber), 0);
    const Outcome outcome = velmora.wait(20000);
    QVERIFY2(outcome.status == 128 + signalNumber, outcome.errors.constData());
    if (signalNumber != SIGKILL) {
        QVERIFY2(outcome.errors.contains("stopping every conversion"), outcome.errors.constData());
        // The running conversion and the waiting one both count as cancelled.
        QVERIFY2(outcome.errors.contains("0 converted, 0 failed, 2 cancelled"), outcome.errors.constData());
    }
    for (const pid_t converter : converters) {
        // These macros retry for a few seconds, since a converter may end slightly later than
        // velmora.
        QTRY_VERIFY2(ProcessHasEnded(converter), "a converter outlived velmora");
        QTRY_VERIFY2(!groupRuns(converter), "a process of the converter's group outlived velmora");
    }
    const QStringList left = outputs.entryList(everything);
    // A leftover named for the second source would mean that the waiting conversion was started
    // after all.
    QVERIFY2(left.filter(QStringLiteral("second")).isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

void tst_CommandLineEndToEnd::hostileNamesReachTheirOwnDestination()
{
    // The names hold what a shell, an option parser or a text conversion could misread. If a shell
    // ran either touch, a file PWNED would appear. The byte "\xe9" is Latin-1 and makes its name
    // invalid as UTF-8.
    const QList<QByteArray> names{
        "with space.wav", "quote'single.wav", "quote\"double.wav", "-leading.wav", "semi;colon.wav",
        "$(touch PWNED).wav", "back`touch PWNED`tick.wav", "new\nline.wav", "caf\xe9 latin1.wav", "glob*?[x].wav",
        "back\\slash.wav", "trailing space .wav"};
    const QByteArray folder = QFile::encodeName(m_dir->path());
    // The closing "--" ends the options, so that "-leading.wav" is taken as a file.
    QList<QByteArray> arguments{"--preset", Mp3, "--dest", "out", "--jobs", "2", "--"};
    QSet<QByteArray> expected;
    for (const QByteArray &name : names) {
        QVERIFY2(rawCopy(m_tone, folder + '/' + name), name.constData());
        // Dropping four characters removes ".wav": "semi;colon.wav" is expected as
        // "semi;colon.mp3".
        expected.insert(name.chopped(4) + ".mp3");
    }
    // One by its absolute path, the others relative to the working folder.
    arguments << folder + '/' + names.first();
    arguments << names.mid(1);

    const Outcome outcome = run(arguments);
    QVERIFY2(outcome.status == 0, outcome.errors.constData());
    const QByteArray out = folder + "/out";
    // Comparing whole sets catches missing, altered and extra names alike.
    QCOMPARE(rawListing(out), expected);
    for (const QByteArray &name : expected)
        QVERIFY2(isMp3(out + '/' + name), name.constData());
    QVERIFY(!rawExists(folder + "/PWNED"));
    QVERIFY(!rawExists(out + "/PWNED"));
    QVERIFY2(outcome.errors.contains(QByteArray::number(names.size()) + " converted, 0 failed"), outcome.errors.constData());

    // QTemporaryDir cannot name what is not valid UTF-8.
    for (const QByteArray &name : names)
        ::unlink((folder + '/' + name).constData());
    for (const QByteArray &name : expected)
        ::unlink((out + '/' + name).constData());
}

// A destination folder that is missing is made with its parents, as a user copying
// the first example expects; but not for a command that is refused.
void tst_CommandLineEndToEnd::destinationIsMade()
{
    QVERIFY(QFile::copy(m_tone, path("a.wav")));
    // "MP3" is no preset's whole name, so the command is refused before the folder would be made.
    const Outcome refused = run({"--preset", "MP3", "--dest", "unmade", "a.wav"}, 30000);
    QCOMPARE(refused.status, 2);
    QVERIFY(!QFileInfo::exists(path("unmade")));

    const Outcome outcome = run({"--preset", Mp3, "--dest", "new/deeper/mp3", "a.wav"});
    QVERIFY2(outcome.status == 0, outcome.errors.constData());
    QVERIFY2(outcome.errors.contains("velmora: made the destination folder 'new/deeper/mp3'"), outcome.errors.constData());
    const MediaTools::Probe probe = MediaTools::ProbeFile(path("new/deeper/mp3/a.mp3"));
    QVERIFY2(probe.readable, probe.errors.constData());
}

void tst_CommandLineEndToEnd::printedInformation_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QByteArray>("printed");

    const QList<QByteArray> help{"--help"};
    const QList<QByteArray> version{"--version"};
    const QList<QByteArray> presets{"--list-presets"};
    QTest::newRow("help") << help << false << QByteArray("Usage: velmora [FILE]...\n");
    QTest::newRow("version") << version << false << QByteArray("License GPL-3.0-or-later");
    // The newlines on both sides make this match a whole line of the list, not part of a longer
    // name.
    QTest::newRow("presets") << presets << false << QByteArray("\nMP3 Sound (MP3)\n");
    QTest::newRow("help onto a full disk") << help << true << QByteArray();
    QTest::newRow("version onto a full disk") << version << true << QByteArray();
    QTest::newRow("presets onto a full disk") << presets << true << QByteArray();
}

// What velmora prints reaches its output, or velmora says it did not and fails, so
// that a script never takes a lost text for a printed one.
void tst_CommandLineEndToEnd::printedInformation()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(bool, fullDisk);
    QFETCH(QByteArray, printed);
    if (fullDisk && !QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    // /dev/full opens normally but fails each write as a full disk does, so the error can only
    // show once the program writes.
    const QString output = fullDisk ? QStringLiteral("/dev/full") : path("printed.txt");
    const Outcome outcome = run(arguments, 30000, output);
    if (fullDisk) {
        QCOMPARE(outcome.status, 1);
        QVERIFY2(outcome.errors.contains("velmora: write error: No space left on device\n"), outcome.errors.constData());
    } else {
        QVERIFY2(outcome.status == 0, outcome.errors.constData());
        QVERIFY2(outcome.errors.isEmpty(), outcome.errors.constData());
        QVERIFY2(readAll(output).contains(printed), readAll(output).constData());
    }
}

// A conversion pays for Qt Core alone: the program loads neither the widgets nor the
// graphics library, directly or through another library.
void tst_CommandLineEndToEnd::convertsWithoutTheWindowLibraries()
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(VELMORA_PROGRAM)});
    QVERIFY(ldd.waitForFinished(30000));
    const QByteArray libraries = ldd.readAllStandardOutput();
    // Checked first: empty or failed output from ldd would otherwise pass the two checks for
    // absent libraries.
    QVERIFY2(libraries.contains("libQt6Core"), libraries.constData());
    QVERIFY2(!libraries.contains("libQt6Widgets"), libraries.constData());
    QVERIFY2(!libraries.contains("libQt6Gui"), libraries.constData());
}

// With a display and no format, the program becomes the window's program, keeping its
// pid, so that whatever started it still holds the window's process.
void tst_CommandLineEndToEnd::becomesTheWindowWhenAskedFor()
{
    // HOME and XDG_CONFIG_HOME both point in here, which keeps the window away from the settings
    // of whoever runs the tests.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess velmora;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform lets a window run without a display server, and overrides a platform
    // set in the test's own environment.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    velmora.setProcessEnvironment(environment);
    velmora.start(QStringLiteral(VELMORA_PROGRAM), {});
    QVERIFY(velmora.waitForStarted());
    // This link names the program a process is running. It changes when the process executes
    // another one while the pid stays, so the same path can be polled until it shows the window's
    // program.
    const QString exe = QStringLiteral("/proc/%1/exe").arg(velmora.processId());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::symLinkTarget(exe).endsWith(QLatin1String("/velmora-window")), 10000);
    // Catches a window program that starts and then exits at once.
    QTest::qWait(300);
    QCOMPARE(velmora.state(), QProcess::Running);
    velmora.kill();
    velmora.waitForFinished();
}

// Sets up a QCoreApplication without any GUI, so the test itself needs no display, while
// QTest::qWait() and QProcess still have their event loop.
QTEST_GUILESS_MAIN(tst_CommandLineEndToEnd)
#include "tst_commandlineendtoend.moc"
