// The velmora program converting folders and reruns without a window, against the fake
// queue converter: a copy of velmora finds it beside itself.
#include "converterlock.h"
#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Milliseconds allowed for one run of the program, so that a hang becomes a failed test.
constexpr int RunGuardMs = 60000;
const QString Mp3 = QStringLiteral("MP3 Sound (MP3)");

// The status stays -1 when the program did not start, crashed or ran out of time. The tests expect
// 0, 1 or 2, so such a run cannot pass for a finished one.
struct Outcome
{
    int status = -1;
    QString errors;
};

/// Every file under folder, by its path inside it, sorted; hidden ones included.
QStringList tree(const QString &folder)
{
    QStringList files;
    // Hidden files have to be asked for, as QDirIterator leaves them out by default, and a
    // leftover with a dotted name would then go unnoticed.
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, and the result is compared with a fixed list.
    files.sort();
    return files;
}

} // namespace

class tst_CommandLineQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void foldersKeepTheirTree();
    void namesThatAreNotUtf8KeepTheirFolder();
    void sharedDestinationsConvertNothing_data();
    void sharedDestinationsConvertNothing();
    void existingOutputs_data();
    void existingOutputs();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    Outcome run(const QStringList &arguments);

    // Held from before the first test until the end: see ConverterProcessesLock.
    ConverterProcessesLock m_converterLock;
    // Shared by all tests, unlike m_dir. Members are destroyed in reverse order, so both folders
    // are removed before the converter lock declared above is released.
    QTemporaryDir m_program;
    QString m_velmora;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_CommandLineQueue::initTestCase()
{
    QVERIFY(m_converterLock.isHeld());
    m_velmora = m_program.filePath(QStringLiteral("velmora"));
    // The copy goes into a folder of its own so that the fake can be put beside it under the name
    // avformat.dll.
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_PROGRAM), m_velmora));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_QUEUE_FAKE_DIR "/avformat.dll"), m_program.filePath("avformat.dll")));
}

// Qt Test calls this before each test and each data row, so no row sees the outputs of an earlier
// one. Replacing the pointer deletes the previous folder.
void tst_CommandLineQueue::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

Outcome tst_CommandLineQueue::run(const QStringList &arguments)
{
    QProcess velmora;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the display variables gone, a run that needed a window system could not succeed by
    // borrowing the developer's.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    velmora.setProcessEnvironment(environment);
    // Relative arguments such as "music/a" and "out" are resolved against the test's folder.
    velmora.setWorkingDirectory(m_dir->path());
    // A read from standard input meets the end at once instead of waiting for a terminal.
    velmora.setStandardInputFile(QProcess::nullDevice());
    velmora.start(m_velmora, arguments);
    Outcome outcome;
    // waitForFinished is also false when the program could not be started. After a timeout, the
    // QProcess destructor kills the process as this function returns.
    if (!velmora.waitForFinished(RunGuardMs) || velmora.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.status = velmora.exitCode();
    outcome.errors = QString::fromUtf8(velmora.readAllStandardError());
    return outcome;
}

// Folders convert into folders of their own name, their subfolders kept; a file named
// by itself goes straight into the destination.
void tst_CommandLineQueue::foldersKeepTheirTree()
{
    // The content of a source file is an instruction to the fake converter: "sleep 0" lets the
    // conversion succeed, "fail" makes it fail.
    for (const char *name : {"music/a/intro.wav", "music/a/live/x.wav", "music/b/intro.wav", "single.wav"})
        QVERIFY(writeFile(path(QLatin1String(name)), "sleep 0"));
    QVERIFY(writeFile(path("music/a/notes.txt"), "not media"));
    // An empty folder is reported but is not an error: the exit status expected below is still 0.
    QVERIFY(QDir().mkpath(path("music/empty")));

    const Outcome outcome =
        run({"--preset", Mp3, "--dest", "out", "music/a", "music/b/", "single.wav", "music/empty"});
    QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
    // The folder named keeps its last part and what lies below it: music/a/live/x.wav becomes
    // a/live/x.mp3. Comparing the whole list also shows that notes.txt gave no output and that no
    // extra file remains.
    QCOMPARE(tree(path("out")), (QStringList{"a/intro.mp3", "a/live/x.mp3", "b/intro.mp3", "single.mp3"}));
    QVERIFY(readFile(path("out/a/live/x.mp3")).startsWith("converted from"));
    // The message names the source as it was reached from the argument, and the output by its full
    // path.
    QVERIFY2(outcome.errors.contains("converted 'music/a/live/x.wav' -> '" + path("out/a/live/x.mp3") + "'"),
             qPrintable(outcome.errors));
    QVERIFY2(outcome.errors.contains("nothing to convert in 'music/empty'"), qPrintable(outcome.errors));
    QVERIFY2(outcome.errors.contains("4 converted, 0 failed"), qPrintable(outcome.errors));
}

void tst_CommandLineQueue::namesThatAreNotUtf8KeepTheirFolder()
{
    const QByteArray folder = QFile::encodeName(path("album/live"));
    QVERIFY(QDir().mkpath(path("album/live")));
    // 0xE9 and 0xE0 are accented letters in Latin-1, but followed by "j" and "." they are not
    // valid UTF-8. The file is created with POSIX calls because a QString path might not carry
    // these bytes unchanged.
    const QByteArray source = folder + "/d\xe9j\xe0.wav";
    const int descriptor = ::open(source.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(descriptor >= 0);
    QVERIFY(::write(descriptor, "sleep 0", 7) == 7);
    ::close(descriptor);

    // Just the folder is named, so the program has to find the file by listing it and carry the
    // raw name through to the output.
    const Outcome outcome = run({"--preset", Mp3, "--dest", "out", "album"});
    QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
    const QByteArray output = QFile::encodeName(path("out/album/live")) + "/d\xe9j\xe0.mp3";
    QFile converted;
    const int outputDescriptor = ::open(output.constData(), O_RDONLY);
    QVERIFY2(outputDescriptor >= 0, output.constData());
    // The descriptor now belongs to the QFile, which closes it.
    QVERIFY(converted.open(outputDescriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QVERIFY(converted.readAll().startsWith("converted from"));
    // Nothing staged is left beside it.
    int entries = 0;
    DIR *listing = ::opendir((QFile::encodeName(path("out/album/live"))).constData());
    QVERIFY(listing);
    // Counts raw directory entries, adding 1 for each name other than "." and "..". The expected
    // total of 1 is the converted file itself.
    while (const dirent *entry = ::readdir(listing))
        entries += qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0;
    ::closedir(listing);
    QCOMPARE(entries, 1);
}

void tst_CommandLineQueue::sharedDestinationsConvertNothing_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("named");
    // Empty when everything converts; @ stands for the test's folder.
    QTest::addColumn<QString>("clash");

    // Both folders are called "a", so both t.wav files map to out/a/t.mp3. other.wav has no rival,
    // yet it is not converted either.
    QTest::newRow("two folders of one name")
        << QStringList{"x/a/t.wav", "y/a/t.wav", "x/a/other.wav"} << QStringList{"x/a", "y/a"}
        << QStringLiteral("'x/a/t.wav' and 'y/a/t.wav' would both be converted to '%1'").arg("@/made/out/a/t.mp3");
    // The clash appears once the extension is replaced: t.wav and t.ogg both become t.mp3.
    QTest::newRow("two files of one name")
        << QStringList{"x/t.wav", "y/t.ogg"} << QStringList{"x/t.wav", "y/t.ogg"}
        << QStringLiteral("'x/t.wav' and 'y/t.ogg' would both be converted to '%1'").arg("@/made/out/t.mp3");
    QTest::newRow("a file named twice")
        << QStringList{"t.wav"} << QStringList{"t.wav", "./t.wav"}
        << QStringLiteral("'t.wav' and './t.wav' would both be converted to");
    // No clash here: the outputs are t.mp3 and a/t.mp3.
    QTest::newRow("a file and a folder's file of one name")
        << QStringList{"t.wav", "a/t.wav"} << QStringList{"t.wav", "a"} << QString();
    // Naming a folder again is harmless, unlike naming a file again: its one file is converted
    // once.
    QTest::newRow("one folder named twice")
        << QStringList{"a/t.wav"} << QStringList{"a", "a/"} << QString();
}

// Two files that would write one output: which would win is anybody's guess, so nothing
// runs and nothing is made.
void tst_CommandLineQueue::sharedDestinationsConvertNothing()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, named);
    QFETCH(QString, clash);
    // The rows are built before init() makes this row's folder, so its path can be filled in only
    // now.
    clash.replace(u'@', m_dir->path());
    for (const QString &file : files)
        QVERIFY(writeFile(path(file), "sleep 0"));

    const Outcome outcome = run(QStringList{"--preset", Mp3, "--dest", "made/out"} + named);
    if (clash.isEmpty()) {
        QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
        // One output for each source file, however often its folder was named.
        QCOMPARE(tree(path("made/out")).size(), files.size());
        return;
    }
    QVERIFY2(outcome.status == 2, qPrintable(outcome.errors));
    QVERIFY2(outcome.errors.contains(clash), qPrintable(outcome.errors));
    QVERIFY2(outcome.errors.contains("nothing converted"), qPrintable(outcome.errors));
    // The destination is two levels deep, so this also shows that its parent was not created.
    QVERIFY(!QFileInfo::exists(path("made")));
}

void tst_CommandLineQueue::existingOutputs_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("second"); // what b.wav asks of the converter
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("kept"); // @ stands for the test's folder

    const QString existing = QStringLiteral("@/out/tree/a.mp3");
    QTest::newRow("kept and reported as not converted")
        << QStringList() << QByteArray("sleep 0") << 1
        << QStringLiteral("kept '%1': it exists (--overwrite replaces it)").arg(existing);
    // The line break right after "it exists" proves that the hint about --overwrite is left out
    // here.
    QTest::newRow("kept and counted as done with --skip-existing")
        << QStringList{"--skip-existing"} << QByteArray("sleep 0") << 0
        << QStringLiteral("kept '%1': it exists\n").arg(existing);
    // The kept file counts as done, but b.wav fails, so the status is still 1.
    QTest::newRow("--skip-existing still tells a failure")
        << QStringList{"--skip-existing"} << QByteArray("fail") << 1 << QStringLiteral("kept '%1': it exists\n").arg(existing);
    QTest::newRow("replaced with --overwrite") << QStringList{"--overwrite"} << QByteArray("sleep 0") << 0 << QString();
}

// A scheduler reruns the same command: with --skip-existing, what an earlier run
// converted counts as done.
void tst_CommandLineQueue::existingOutputs()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, second);
    QFETCH(int, status);
    QFETCH(QString, kept);
    kept.replace(u'@', m_dir->path());
    QVERIFY(writeFile(path("tree/a.wav"), "sleep 0"));
    QVERIFY(writeFile(path("tree/b.wav"), second));
    // This text differs from the "converted from" the fake writes, so the content tells whether
    // the file was kept or replaced.
    QVERIFY(writeFile(path("out/tree/a.mp3"), "an earlier run's"));

    const Outcome outcome = run(options + QStringList{"--preset", Mp3, "--dest", "out", "tree"});
    QVERIFY2(outcome.status == status, qPrintable(outcome.errors));
    if (kept.isEmpty()) {
        QVERIFY(readFile(path("out/tree/a.mp3")).startsWith("converted from"));
        QVERIFY2(outcome.errors.contains("2 converted, 0 failed"), qPrintable(outcome.errors));
    } else {
        QCOMPARE(readFile(path("out/tree/a.mp3")), QByteArray("an earlier run's"));
        QVERIFY2(outcome.errors.contains(kept), qPrintable(outcome.errors));
        QVERIFY2(outcome.errors.contains("1 kept"), qPrintable(outcome.errors));
    }
    // b.mp3 must exist exactly when b.wav was told to succeed: keeping a.mp3 does not stop the
    // rest, and a failed conversion leaves no output.
    QCOMPARE(QFileInfo::exists(path("out/tree/b.mp3")), second != "fail");
}

QTEST_GUILESS_MAIN(tst_CommandLineQueue)
#include "tst_commandlinequeue.moc"
