/*
 * Tests the converter program against a fake FFmpeg whose behaviour is set through environment
 * variables, so that failures, signals and odd timing can be produced at will. Most tests build a
 * Sandbox, set the variables, run the converter in it and then compare its status and output, the
 * destination, the hidden files and the record the fake wrote. Variables must be set before the
 * start, because the process receives a copy of the environment at that moment. The lookup
 * functions FindProgram and SearchPath are also called directly, with tables of paths.
 */
#include "childprocess.h"
#include "converterlock.h"
#include "processstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

/// A folder holding a copy of avformat.dll and, when asked, the fake FFmpeg
/// beside it under the name "ffmpeg"; PATH points at an empty folder so that
/// no other FFmpeg is found.
class Sandbox
{
public:
    // Copying the converter gives it a folder of its own, so the test decides whether an "ffmpeg"
    // stands beside it. Without one, the tests can put a broken one there or offer one by PATH.
    explicit Sandbox(bool withFfmpeg)
    {
        QDir(m_dir.path()).mkdir("emptypath");
        QFile::copy(QStringLiteral(AVFORMAT_DLL_PATH), program());
        if (withFfmpeg)
            QFile::copy(QStringLiteral(FAKE_FFMPEG_PATH), path("ffmpeg"));
        m_environment.insert("PATH", path("emptypath"));
        // The file does not exist yet. The fake creates it, so an empty record means that the fake
        // never ran.
        m_environment.insert("FAKE_FFMPEG_RECORD", path("record.txt"));
    }

    // The body runs before the members are destroyed, so the record and the copied "ffmpeg" are
    // still on disk when they are needed here.
    ~Sandbox()
    {
        // A failed test must not leave its fake FFmpeg waiting for ever.
        for (const auto &line : record().filter(QRegularExpression("^pid="))) {
            // Skips the four characters of "pid=", so "pid=4711" gives 4711.
            const qint64 pid = line.mid(4).toLongLong();
            // Only while that id still belongs to our fake, never to a process that reused it.
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == path("ffmpeg"))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
    Sandbox(const Sandbox &) = delete;
    Sandbox &operator=(const Sandbox &) = delete;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString program() const { return path("avformat.dll"); }
    // Affects only processes started afterwards, and replaces a value set before, PATH included.
    void set(const QString &name, const QString &value) { m_environment.insert(name, value); }
    QProcessEnvironment environment() const { return m_environment; }

    // Returns right after the start. The caller owns the process and has to wait for it; both
    // output streams arrive merged.
    void start(QProcess &process, const QStringList &arguments) const
    {
        process.setProcessEnvironment(m_environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program(), arguments);
    }

    /// Runs avformat.dll to its end; returns its exit status and output.
    int run(const QStringList &arguments, QString *output = nullptr) const
    {
        QProcess process;
        start(process, arguments);
        process.waitForFinished(60000);
        if (output)
            *output = QString::fromUtf8(process.readAll());
        // An end by signal gives -1, which differs from every status between 0 and 255, so no
        // expected status can match it by chance.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    /// Writes `bytes` to the sandbox's file `name`; returns its path.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        // An existing file is emptied first. The path is returned so that the call can stand
        // directly as the value of a variable, as in progressLines().
        QFile file(path(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return file.fileName();
    }

    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        // The marker lets a comparison tell a destination that is gone from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    /// The hidden files the converter left in the sandbox.
    QStringList hiddenFiles() const
    {
        // The filter is needed because QDir::Hidden lists the visible files as well.
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
    }

    /// What the fake FFmpeg recorded: its arguments, then its observations.
    QStringList record() const
    {
        QFile file(path("record.txt"));
        // No file yet is an ordinary state and gives an empty list, so tests can poll this until
        // the fake has started.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    // Begins as a copy of the test's own environment, so settings the programs need to run stay in
    // place; the constructor then replaces PATH.
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

/// FFmpeg's arguments before the translated line: no questions, no banner,
/// machine-readable progress on descriptor 3 instead of the status line.
const QStringList ffmpegLead{"-nostdin", "-hide_banner", "-nostats", "-progress", "pipe:3", "-stats_period", "0.25"};

/// The converter's own lines in `output`, in order.
QStringList ownLines(const QString &output)
{
    // Carriage returns count as line ends too, so a marked line is found even behind a status line
    // that ends in one.
    return output.split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts).filter(QRegularExpression("^@velmora "));
}

QString lastLine(const QString &output)
{
    const QStringList lines = output.split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
    // last() must not be called on an empty list, so no output gives an empty string, which then
    // fails the comparison with a readable message.
    return lines.isEmpty() ? QString() : lines.last();
}

} // namespace

// The tests share nothing but the lock. Each one that runs the converter makes its own Sandbox, so
// their order does not matter and no files carry over.
class TestConverterProgram : public QObject
{
    Q_OBJECT

private slots:
    void findProgram_data();
    void findProgram();
    void ffmpegNotFound();
    void searchPath_data();
    void searchPath();
    void noPathSkipsCurrentFolder();
    void ffmpegOnPath();
    void unusableFfmpeg();
    void exitStatus_data();
    void exitStatus();
    void argumentsReachFfmpeg();
    void encoderListComesFromFfmpeg();
    void closedOutputDoesNotStopConversion();
    void sigkillLeavesNoFfmpeg();
    void progressLines();
    void wholeOrAbsent_data();
    void wholeOrAbsent();
    void stopAtAnyMoment_data();
    void stopAtAnyMoment();

private:
    // Held from before the first test until the end: see ConverterProcessesLock.
    ConverterProcessesLock m_converterLock;
};

// Paths are relative to a fresh root folder, and "%1" in the search path stands for that root. The
// expected value is relative as well, and empty when nothing may be found.
void TestConverterProgram::findProgram_data()
{
    QTest::addColumn<QStringList>("executables");
    QTest::addColumn<QStringList>("plainFiles");
    QTest::addColumn<QString>("searchPath");
    QTest::addColumn<QString>("expected");

    QTest::newRow("beside wins over PATH") << QStringList{"beside/ffmpeg", "p1/ffmpeg"} << QStringList{} << "%1/p1"
                                           << "beside/ffmpeg";
    // "p1" exists but holds no ffmpeg, so the search must go on to "p2" and stop there, before
    // "p3".
    QTest::newRow("PATH in order") << QStringList{"p2/ffmpeg", "p3/ffmpeg"} << QStringList{} << "%1/p1:%1/p2:%1/p3"
                                   << "p2/ffmpeg";
    // The file beside the converter has the right name but no execute permission. It has to be
    // passed over and must not end the search.
    QTest::newRow("not executable beside") << QStringList{"p1/ffmpeg"} << QStringList{"beside/ffmpeg"} << "%1/p1"
                                           << "p1/ffmpeg";
    QTest::newRow("not executable on PATH") << QStringList{"p2/ffmpeg"} << QStringList{"p1/ffmpeg"}
                                            << "%1/p1:%1/p2" << "p2/ffmpeg";
    // Creating "beside/ffmpeg/x" turns "beside/ffmpeg" into a folder. Folders carry execute
    // permission too, so testing that permission alone would wrongly accept it.
    QTest::newRow("folder named ffmpeg") << QStringList{"p2/ffmpeg", "beside/ffmpeg/x"} << QStringList{}
                                         << "%1/p2" << "p2/ffmpeg";
    // The colons at the end leave empty entries, which by long-standing Unix rule mean the current
    // folder.
    QTest::newRow("empty entry is the current folder") << QStringList{"cwd/ffmpeg"} << QStringList{} << "%1/p1::"
                                                       << "cwd/ffmpeg";
    // The only candidate cannot be executed, so the answer is empty and not the path of the
    // unusable file.
    QTest::newRow("nowhere") << QStringList{} << QStringList{"p1/ffmpeg"} << "%1/p1:%1/p2" << "";
    // An ffmpeg exists in "p1", but an empty PATH does not mention that folder, and the current
    // folder holds none.
    QTest::newRow("empty PATH, none in current folder") << QStringList{"p1/ffmpeg"} << QStringList{} << "" << "";
}

// Builds the folders of the row, calls FindProgram with "cwd" as the current folder and turns the
// answer back into a path relative to the root.
void TestConverterProgram::findProgram()
{
    QFETCH(QStringList, executables);
    QFETCH(QStringList, plainFiles);
    QFETCH(QString, searchPath);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QDir dir(root.path());
    for (const auto &folder : {"beside", "p1", "p2", "p3", "cwd"})
        dir.mkpath(folder);
    // Makes the parent folders first, so a row can name a deeper path such as "beside/ffmpeg/x". A
    // failed check inside leaves only this lambda.
    auto create = [&](const QString &relative, bool executable) {
        dir.mkpath(QFileInfo(relative).path());
        QFile file(dir.filePath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        // The permissions are set explicitly in both cases, so the result does not depend on the
        // umask.
        file.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                       : QFile::ReadOwner | QFile::WriteOwner);
    };
    for (const auto &relative : executables)
        create(relative, true);
    for (const auto &relative : plainFiles)
        create(relative, false);

    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process. It is put back right after the call and
    // before any comparison that could leave the test early.
    QDir::setCurrent(dir.filePath("cwd"));
    const std::string found =
        FindProgram("ffmpeg", dir.filePath("beside").toStdString(), searchPath.arg(root.path()).toStdString());
    QDir::setCurrent(previous);

    QString relative = QString::fromStdString(found);
    // An empty PATH entry gives the relative answer "./ffmpeg", which was true for the folder that
    // was current during the call; it is therefore named "cwd" by hand. An empty answer is left as
    // it is.
    if (relative == "./ffmpeg")
        relative = "cwd/ffmpeg";
    else if (!relative.isEmpty())
        relative = dir.relativeFilePath(relative);
    QCOMPARE(relative, expected);
}

// The whole output is compared, so nothing else may be printed: first the marked line for a
// program to read, then the same reason as plain text.
void TestConverterProgram::ffmpegNotFound()
{
    Sandbox sandbox(false);
    QString output;
    const int status = sandbox.run({"-i", sandbox.path("in.avi"), "-y", sandbox.path("out.avi")}, &output);
    QVERIFY(status > 0);
    QCOMPARE(output, QString("@velmora reason ffmpeg not found\nffmpeg not found\n"));
}

// The empty PATH and the missing PATH have the same value column; only the flag tells them apart,
// and their results differ.
void TestConverterProgram::searchPath_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("PATH as set") << true << "/opt/a:/opt/b" << "/opt/a:/opt/b";
    QTest::newRow("empty PATH is the current folder") << true << "" << "";
    QTest::newRow("no PATH: the system's folders") << false << "" << "/bin:/usr/bin";
}

void TestConverterProgram::searchPath()
{
    QFETCH(bool, set);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    // Held in a variable because constData() points into it and must stay valid during the call. A
    // null pointer means that PATH is not set, while an empty string is a PATH that was set to
    // nothing.
    const QByteArray bytes = value.toLocal8Bit();
    QCOMPARE(QString::fromStdString(SearchPath(set ? bytes.constData() : nullptr)), expected);
}

// Started without PATH from a folder that holds an "ffmpeg", the converter must
// not run it: only a PATH entry can name the current folder.
void TestConverterProgram::noPathSkipsCurrentFolder()
{
    Sandbox sandbox(false);
    QVERIFY(QDir(sandbox.path("")).mkdir("cwd"));
    QVERIFY(QFile::copy(QStringLiteral(FAKE_FFMPEG_PATH), sandbox.path("cwd/ffmpeg")));
    // A copy is changed because the Sandbox can only set variables, not remove them.
    QProcessEnvironment environment = sandbox.environment();
    environment.remove("PATH");

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(sandbox.path("cwd"));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(sandbox.program(), {"-i", sandbox.path("missing.avi"), "-y", sandbox.path("out.avi")});
    QVERIFY(process.waitForFinished(60000));
    // The exact status is left open. If the system's own folders hold an ffmpeg, that one runs and
    // fails on the missing source; if not, none is found.
    QVERIFY(process.exitCode() != 0);
    // The fake writes its record when it runs, so an empty record proves that the one in the
    // current folder was not started.
    QVERIFY2(sandbox.record().isEmpty(), qPrintable(sandbox.record().join('\n')));
}

void TestConverterProgram::ffmpegOnPath()
{
    Sandbox sandbox(false);
    QDir(sandbox.path("")).mkdir("tools");
    QVERIFY(QFile::copy(QStringLiteral(FAKE_FFMPEG_PATH), sandbox.path("tools/ffmpeg")));
    // The empty folder comes first, so the converter has to search past an entry without an
    // ffmpeg.
    sandbox.set("PATH", sandbox.path("emptypath") + ':' + sandbox.path("tools"));

    // The line has no "-y", yet the conversion succeeds because the destination does not exist
    // yet.
    QCOMPARE(sandbox.run({"-i", "in.avi", "-ab", "64", sandbox.path("out.avi")}), 0);
    // The converter created the file FFmpeg writes, so FFmpeg may replace it.
    const QStringList expected =
        QStringList{"-nostdin", "-hide_banner", "-y"} + ffmpegLead.mid(2) + QStringList{"-i", "in.avi", "-b:a", "64k"};
    // Only the beginning is compared, as the hidden file's name and the fake's observations
    // follow. mid(2) leaves out the first two lead arguments because "-y" is expected between them
    // and the rest.
    QCOMPARE(sandbox.record().mid(0, expected.size()), expected);
    QVERIFY(QFileInfo::exists(sandbox.path("out.avi")));
    QVERIFY2(sandbox.hiddenFiles().isEmpty(), qPrintable(sandbox.hiddenFiles().join(' ')));
}

// The file passes the lookup, since it exists and may be executed, and fails only when the system
// tries to run it.
void TestConverterProgram::unusableFfmpeg()
{
    Sandbox sandbox(false);
    QFile broken(sandbox.path("ffmpeg"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The literal is split in two because "E" is a hexadecimal digit and would otherwise be read
    // as part of the escape "\x7f". The first four bytes are the mark of an ELF program, with no
    // valid header behind them.
    broken.write("\x7f" "ELF but not really");
    broken.close();
    broken.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QString output;
    const int status = sandbox.run({"-i", "in.avi", sandbox.path("out.avi")}, &output);
    // 127 is the status shells use when a command cannot be run. The system's own explanation
    // follows the path and is not compared, as its wording may vary.
    QCOMPARE(status, 127);
    const QString cause = "cannot run " + sandbox.path("ffmpeg") + ": ";
    QVERIFY2(lastLine(output).startsWith(cause), qPrintable(output));
    QVERIFY2(ownLines(output).last().startsWith("@velmora reason " + cause), qPrintable(output));
    // The failure comes after the converter has prepared its work, so neither the destination nor
    // a hidden file may remain.
    QVERIFY(!QFileInfo::exists(sandbox.path("out.avi")));
    QVERIFY2(sandbox.hiddenFiles().isEmpty(), qPrintable(sandbox.hiddenFiles().join(' ')));
}

// A plain status must pass through unchanged. An end by signal is turned into 128 plus its number,
// as a shell does: SIGTERM gives 143, SIGKILL 137 and SIGABRT 134.
void TestConverterProgram::exitStatus_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("status");

    QTest::newRow("success") << "FAKE_FFMPEG_EXIT" << "0" << 0;
    QTest::newRow("failure 1") << "FAKE_FFMPEG_EXIT" << "1" << 1;
    QTest::newRow("failure 3") << "FAKE_FFMPEG_EXIT" << "3" << 3;
    QTest::newRow("failure 255") << "FAKE_FFMPEG_EXIT" << "255" << 255;
    QTest::newRow("SIGTERM") << "FAKE_FFMPEG_SIGNAL" << QString::number(SIGTERM) << 128 + SIGTERM;
    QTest::newRow("SIGKILL") << "FAKE_FFMPEG_SIGNAL" << QString::number(SIGKILL) << 128 + SIGKILL;
    QTest::newRow("SIGABRT") << "FAKE_FFMPEG_SIGNAL" << QString::number(SIGABRT) << 128 + SIGABRT;
}

void TestConverterProgram::exitStatus()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(int, status);

    Sandbox sandbox(true);
    sandbox.set(variable, value);
    // run() would return -1 if the converter itself died of the signal, so the signal rows also
    // show that only its child did.
    QCOMPARE(sandbox.run({"-i", "in.avi", "-y", sandbox.path("out.avi")}), status);
}

void TestConverterProgram::argumentsReachFfmpeg()
{
    Sandbox sandbox(true);
    QProcess process;
    // Both file names contain a space, so an argument that was joined or split on the way would
    // shift the whole record.
    sandbox.start(process, {"-i", "in file.avi", "-y", "-b", "360", "-sameq", "-threads", "1", sandbox.path("out file.avi")});
    QVERIFY(process.waitForStarted());
    // Whatever arrives on its standard input must never reach FFmpeg.
    process.write("q\nq\nq\n");
    // Closes the pipe, so the converter's own input ends after these lines and cannot keep
    // anything waiting.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    // The threads allowed bound the decoder and the filters as well as the encoder.
    const QStringList expected = ffmpegLead + QStringList{"-filter_threads", "1", "-filter_complex_threads", "1",
                                                          "-threads", "1", "-i", "in file.avi", "-y", "-b:v", "360k",
                                                          "-q:v", "2", "-threads", "1"};
    // The record starts with one line per argument: 7 from the lead and 15 from the translated
    // line, so the output file's name follows at index 22.
    QCOMPARE(sandbox.record().mid(0, expected.size()), expected);
    // FFmpeg writes a hidden file of its own beside the destination.
    QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(sandbox.path(".out file.velmora-")) + "\\w{6}\\.avi$")
                 .match(sandbox.record().at(expected.size()))
                 .hasMatch(),
             qPrintable(sandbox.record().at(expected.size())));
    // Behind the file name the fake notes what it found: its standard input was at its end, and
    // SIGPIPE was ignored, so a closed output cannot kill it.
    QCOMPARE(sandbox.record().mid(expected.size() + 1, 2), QStringList({"stdin=eof", "sigpipe=ignored"}));
    // The last entry, which shows that the fake reached its end and was not stopped halfway.
    QCOMPARE(sandbox.record().last(), QString("finished"));

    const QString output = QString::fromUtf8(process.readAll());
    // Each translated option is reported with its old and new form, so a user can see in the log
    // what became of it.
    QVERIFY2(output.contains("avformat.dll: -b 360 -> -b:v 360k (kbit/s)\n"), qPrintable(output));
    QVERIFY2(output.contains("avformat.dll: -sameq -> -q:v 2\n"), qPrintable(output));
    // Text from both of FFmpeg's streams has to reach the converter's output.
    QVERIFY2(output.contains("fake ffmpeg standard output\n"), qPrintable(output));
    QVERIFY2(output.contains("fake ffmpeg standard error\n"), qPrintable(output));
}

// The choice of encoder must follow the list that FFmpeg itself gives and not a fixed assumption
// about what it contains.
void TestConverterProgram::encoderListComesFromFfmpeg()
{
    Sandbox sandbox(true);
    QFile listing(sandbox.path("encoders.txt"));
    QVERIFY(listing.open(QIODevice::WriteOnly));
    // Imitates the layout of FFmpeg's own list. It names mpeg4 but not libxvid, which is what
    // forces the fallback checked below.
    listing.write("Encoders:\n ------\n V.S... mpeg4                MPEG-4 part 2\n"
                  " A..... aac                  AAC (Advanced Audio Coding)\n");
    listing.close();
    sandbox.set("FAKE_FFMPEG_ENCODERS", listing.fileName());

    QString output;
    QCOMPARE(sandbox.run({"-i", "in.avi", "-vcodec", "xvid", "-acodec", "mp3", sandbox.path("out.avi")}, &output), 0);
    const QStringList record = sandbox.record();
    // xvid falls back to mpeg4. The list has no encoder for mp3 either, and here the requested
    // name is passed on as it is. The spaces around the text keep it from matching part of a
    // longer argument.
    QVERIFY2(record.join(' ').contains(" -i in.avi -c:v mpeg4 -c:a mp3 "), qPrintable(record.join(' ')));
    QVERIFY2(output.contains("avformat.dll: -vcodec xvid -> -c:v mpeg4 (libxvid is not in this FFmpeg)\n"),
             qPrintable(output));
}

void TestConverterProgram::closedOutputDoesNotStopConversion()
{
    Sandbox sandbox(true);
    // Both sides use the same file: the fake waits for it, and the shell script creates it through
    // GO_FILE.
    sandbox.set("FAKE_FFMPEG_WAITFOR", sandbox.path("go"));
    sandbox.set("FAKE_FFMPEG_CHATTER", "2000");
    sandbox.set("GO_FILE", sandbox.path("go"));
    sandbox.set("STATUS_FILE", sandbox.path("status"));
    // Velmora closing while the conversion runs: the reader of the output
    // closes its end, and only then lets the fake FFmpeg write its progress.
    const QString script = QStringLiteral(
        "\"$0\" \"$@\" 2>&1 | { exec 0<&-; : > \"$GO_FILE\"; }; echo ${PIPESTATUS[0]} > \"$STATUS_FILE\"");
    // Bash is needed for PIPESTATUS, whose first entry is the converter's status; "$?" would give
    // that of the reader. "$0" is the converter and "$@" its arguments. The reader closes its
    // input before it creates the file, so everything written after that meets a closed pipe.
    QProcess shell;
    shell.setProcessEnvironment(sandbox.environment());
    shell.start("bash", {"-c", script, sandbox.program(), "-i", "in.avi", "-b", "360", sandbox.path("out.avi")});
    QVERIFY(shell.waitForFinished(60000));

    // The status goes through a file because the shell's own exit status is that of the last echo.
    QFile status(sandbox.path("status"));
    QVERIFY(status.open(QIODevice::ReadOnly));
    QCOMPARE(status.readAll().trimmed(), QByteArray("0"));
    // The conversion must not only return 0 but run to its end and deliver the file, although
    // nobody read its output.
    QCOMPARE(sandbox.record().last(), QString("finished"));
    QVERIFY(QFileInfo::exists(sandbox.path("out.avi")));
}

// The converter cannot react to SIGKILL, so its FFmpeg has to end without its help. The fake would
// otherwise hang for good, which makes a survivor certain to be noticed.
void TestConverterProgram::sigkillLeavesNoFfmpeg()
{
    Sandbox sandbox(true);
    sandbox.set("FAKE_FFMPEG_HANG", "1");
    sandbox.set("FAKE_FFMPEG_OUTPUT", "partial");
    // Written before the start, so that there is a user's file that the stop could damage.
    sandbox.write("out.avi", "the user's file");
    QProcess process;
    sandbox.start(process, {"-i", "in.avi", "-y", sandbox.path("out.avi")});
    QVERIFY(process.waitForStarted());

    qint64 ffmpegPid = 0;
    // The process id in the record shows that the fake is running; before that there would be
    // nothing to leave behind.
    QTRY_VERIFY_WITH_TIMEOUT(sandbox.record().filter(QRegularExpression("^pid=")).size() == 1, 30000);
    ffmpegPid = sandbox.record().filter(QRegularExpression("^pid=")).first().mid(4).toLongLong();
    QVERIFY(ffmpegPid > 0);
    // Without this the check after the kill could pass for a process that had ended by itself.
    QVERIFY(!ProcessHasEnded(ffmpegPid));

    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    QVERIFY(process.waitForFinished(30000));
    // The fake is a grandchild of the test, so it cannot be waited for directly and is polled
    // instead.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessHasEnded(ffmpegPid), 30000);
    // Nothing could clean up; what is left is hidden, and the user's file whole.
    QCOMPARE(sandbox.read("out.avi"), QByteArray("the user's file"));
    QCOMPARE(sandbox.hiddenFiles().size(), 1);
    QVERIFY(sandbox.hiddenFiles().first().startsWith(".out.velmora-"));
}

// Feeds a prepared log and a prepared progress report through the fake, so the converter's own
// lines can be compared exactly and not just by range.
void TestConverterProgram::progressLines()
{
    Sandbox sandbox(true);
    // The duration is taken from this text: 00:00:30.00 has to come out as 30000000 microseconds.
    sandbox.set("FAKE_FFMPEG_LOG", sandbox.write("log.txt", "Input #0, avi, from 'in.avi':\n"
                                                            "  Duration: 00:00:30.00, start: 0.000000\n"
                                                            "  Stream #0:0: Video: mpeg4, yuv420p, 320x240\n"
                                                            "Output #0, avi, to 'x.avi':\n"));
    // Two reports, at 4 and at 30 seconds. "frame=10" must not produce a line of its own, and
    // "progress=end" is what the end line comes from.
    sandbox.set("FAKE_FFMPEG_PROGRESS", sandbox.write("progress.txt", "frame=10\nout_time_us=4000000\n"
                                                                      "progress=continue\nout_time_us=30000000\n"
                                                                      "progress=end\n"));
    QString output;
    QCOMPARE(sandbox.run({"-i", "in.avi", "-y", sandbox.path("out.avi")}, &output), 0);
    // The complete list in order, so an extra, repeated or missing line fails as well.
    QCOMPARE(ownLines(output), QStringList({"@velmora duration 30000000", "@velmora progress 4000000",
                                            "@velmora progress 30000000", "@velmora end"}));
    // FFmpeg's own text passes on untouched around them.
    QVERIFY2(output.contains("Input #0, avi, from 'in.avi':\n  Duration: 00:00:30.00, start: 0.000000\n"),
             qPrintable(output));
    QVERIFY2(output.contains("fake ffmpeg standard error\n"), qPrintable(output));
}

// Each row sets how the fake behaves and what must be true afterwards: either the destination
// holds the complete new file or it is exactly as it was.
void TestConverterProgram::wholeOrAbsent_data()
{
    QTest::addColumn<QStringList>("settings"); // NAME=value for the fake FFmpeg
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("destination"); // what the destination holds afterwards
    QTest::addColumn<QString>("reason");         // empty: none

    const QByteArray users = "the user's file";
    QTest::newRow("success replaces") << QStringList{"FAKE_FFMPEG_OUTPUT=new file"} << true << 0
                                      << QByteArray("new file") << "";
    // The useful message is not the last one in the log. The reason must skip "Conversion failed!"
    // and lose the "[libmp3lame @ 0x1]" in front.
    QTest::newRow("failure keeps")
        << QStringList{"FAKE_FFMPEG_OUTPUT=half", "FAKE_FFMPEG_EXIT=1",
                       "FAKE_FFMPEG_LOG=[libmp3lame @ 0x1] Specified sample rate 41000 is not supported\n"
                       "Conversion failed!\n"}
        << true << 1 << users << "Specified sample rate 41000 is not supported";
    // FFmpeg leaves no message in this case, so the converter has to supply the reason itself; the
    // status is 128 + 9, which is 137.
    QTest::newRow("FFmpeg killed keeps") << QStringList{"FAKE_FFMPEG_OUTPUT=half", "FAKE_FFMPEG_SIGNAL=9"} << true
                                         << 128 + 9 << users << "FFmpeg was ended by signal 9 (Killed)";
    // FFmpeg 5 reports a full disk under its trailer and still exits with 0.
    QTest::newRow("full disk with status 0 keeps")
        << QStringList{"FAKE_FFMPEG_OUTPUT=half",
                       "FAKE_FFMPEG_LOG=Error writing trailer of x.avi: No space left on device\n"
                       "Error closing file x.avi: No space left on device\n"}
        << true << 1 << users << "No space left on device";
    // Without "-y" an existing destination ends the run before any conversion. The "%1" is
    // replaced by the destination's path in the test.
    QTest::newRow("no -y keeps, FFmpeg not run") << QStringList{"FAKE_FFMPEG_OUTPUT=new file"} << false << 1 << users
                                                 << "File '%1' already exists. Exiting.";
}

void TestConverterProgram::wholeOrAbsent()
{
    QFETCH(QStringList, settings);
    QFETCH(bool, overwrite);
    QFETCH(int, status);
    QFETCH(QByteArray, destination);
    QFETCH(QString, reason);

    Sandbox sandbox(true);
    for (const QString &setting : settings) {
        // Cuts at the first "=", so a value may contain further ones.
        const auto equals = setting.indexOf('=');
        const QString name = setting.left(equals);
        const QString value = setting.mid(equals + 1);
        // Longer texts go through a file, as FFmpeg's log would.
        sandbox.set(name, name == "FAKE_FFMPEG_LOG" ? sandbox.write("log.txt", value.toUtf8()) : value);
    }
    sandbox.write("out.avi", "the user's file");
    // Read and write for the owner and read for the group. Such a set is unlikely to arise by
    // default, so a replacement that did not copy the permissions would show.
    QFile::setPermissions(sandbox.path("out.avi"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    QStringList arguments{"-i", "in.avi"};
    if (overwrite)
        arguments << "-y";
    arguments << sandbox.path("out.avi");
    QString output;
    QCOMPARE(sandbox.run(arguments, &output), status);
    QCOMPARE(sandbox.read("out.avi"), destination);
    // Holds for every row: after a success the hidden file has taken the destination's place, and
    // after a failure it has been deleted.
    QVERIFY2(sandbox.hiddenFiles().isEmpty(), qPrintable(sandbox.hiddenFiles().join(' ')));
    // A replaced file keeps the permissions the user gave it.
    const QFile::Permissions kept = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser
                                    | QFile::WriteUser;
    // Qt reports the rights of the current user beside those of the owner. The test owns the file,
    // so ReadUser and WriteUser are expected although they were never set.
    QCOMPARE(QFile::permissions(sandbox.path("out.avi")), kept);
    if (reason.isEmpty()) {
        // A success must not print a reason, or a caller would show an error for a good file.
        QVERIFY2(ownLines(output).filter(QRegularExpression("^@velmora reason ")).isEmpty(), qPrintable(output));
    } else {
        const QString expected = reason.contains("%1") ? reason.arg(sandbox.path("out.avi")) : reason;
        // The reason has to be the last of the marked lines and, as plain text, the last line of
        // all, so that a caller may rely on either.
        QCOMPARE(ownLines(output).last(), "@velmora reason " + expected);
        QCOMPARE(lastLine(output), expected);
    }
}

// Combines the catchable stop signals sent to a running FFmpeg with stops at random moments of the
// start, where a gap in the converter's signal handling would show.
void TestConverterProgram::stopAtAnyMoment_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("delayMs"); // -1: once FFmpeg is known to run

    QTest::newRow("SIGTERM while FFmpeg runs") << int(SIGTERM) << -1;
    QTest::newRow("SIGINT while FFmpeg runs") << int(SIGINT) << -1;
    QTest::newRow("SIGHUP while FFmpeg runs") << int(SIGHUP) << -1;
    // Somewhere in the start: before, while or after the hidden file is made.
    for (int i = 0; i < 6; ++i) {
        // Between 0 and 39 ms, drawn anew for each run, so repeated runs cover more moments than
        // one run can.
        const int delay = QRandomGenerator::global()->bounded(0, 40);
        // The delay is part of the name, so a failure shows which moment to try again. The index
        // keeps the names apart when the same delay is drawn twice.
        QTest::addRow("SIGTERM after %d ms (%d)", delay, i) << int(SIGTERM) << delay;
    }
}

void TestConverterProgram::stopAtAnyMoment()
{
    QFETCH(int, signal);
    QFETCH(int, delayMs);

    Sandbox sandbox(true);
    // The fake never ends by itself, so the signal is the only thing that can finish the run.
    sandbox.set("FAKE_FFMPEG_HANG", "1");
    sandbox.set("FAKE_FFMPEG_OUTPUT", "partial");
    sandbox.write("out.avi", "the user's file");
    QProcess process;
    sandbox.start(process, {"-i", "in.avi", "-y", sandbox.path("out.avi")});
    QVERIFY(process.waitForStarted());
    // A negative delay waits for the fake's process id in the record. The others send the signal
    // blindly, whatever the converter has reached by then.
    if (delayMs < 0)
        QTRY_VERIFY_WITH_TIMEOUT(sandbox.record().filter(QRegularExpression("^pid=")).size() == 1, 30000);
    else
        QThread::msleep(delayMs);

    ::kill(static_cast<pid_t>(process.processId()), signal);
    // A converter that missed the signal, or that waited for the hanging fake without stopping it,
    // would run into this limit.
    QVERIFY(process.waitForFinished(30000));
    // A signal that comes before the converter's main() has run ends it the
    // default way, before it made anything.
    if (process.exitStatus() == QProcess::NormalExit)
        QCOMPARE(process.exitCode(), 128 + signal);
    else
        QVERIFY(delayMs >= 0);
    // Required at every moment, also when the signal comes while the hidden file is being made or
    // FFmpeg is being started.
    QCOMPARE(sandbox.read("out.avi"), QByteArray("the user's file"));
    QVERIFY2(sandbox.hiddenFiles().isEmpty(), qPrintable(sandbox.hiddenFiles().join(' ')));
    // The converter reaped its FFmpeg itself: none is left running or waiting for init.
    const QStringList pids = sandbox.record().filter(QRegularExpression("^pid="));
    // The record is empty when the stop came before the fake had started, and then there is no
    // process to look for. A zombie would still have its folder in /proc and fail here.
    if (!pids.isEmpty())
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pids.first().mid(4))));
}

// Provides main() with a QCoreApplication, which is enough for QProcess and needs no display. The
// generated moc code must come after the class it describes.
QTEST_GUILESS_MAIN(TestConverterProgram)
#include "tst_converterprogram.moc"
