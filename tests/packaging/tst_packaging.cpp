// Velmora installed as a desktop program: the menu entry and the software
// centre's description pass the freedesktop validators, an install into a
// staging folder holds exactly the program, its converter, the entry, the
// icons, the manual pages, the completion and the package's documents, the
// installed velmora finds its installed converter and that converter
// converts; the binaries carry Debian's hardening; the Debian package carries
// its dependencies, satisfies lintian, and leaves nothing behind once purged.

#include "converterlocation.h"
#include "converterlock.h"
#include "testfiles.h"
#include "mediatools.h"

#include "avc.h"
#include "requestassembly.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// Checks the packaging at three stages: the source files as written, a staged install of the
// build, and the Debian package packed from that build. The helpers run the install, read the
// desktop entry, list a tree and unpack gzip files. The tests that need the package share one:
// whichever asks first has it packed, and the path or the reason of failure stays in the class's
// members, so these tests can run in any order or alone. Paths and the version come from macros
// that the build has to define.
const QString DesktopEntry = QStringLiteral(VELMORA_SOURCE_DIR "/packaging/org.velmora.Velmora.desktop");
const QString Completion = QStringLiteral(VELMORA_SOURCE_DIR "/packaging/velmora.bash-completion");
const QString BuiltVelmora = QStringLiteral(VELMORA_BUILD_DIR "/bin/velmora");
const QString Metainfo = QStringLiteral(VELMORA_SOURCE_DIR "/packaging/org.velmora.Velmora.metainfo.xml");
// Used both for the expected file list and for the check of each picture's size. A size added to
// the installation has to be added here too, or the exact comparison of the staged files fails.
const QList<int> IconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

/// Installs this build below stage as a package would lay it out, under /usr.
MediaTools::ToolRun installInto(const QString &stage)
{
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // cmake --install puts DESTDIR before the prefix: with stage /tmp/x and prefix /usr the
    // program lands in /tmp/x/usr/bin, and the real /usr stays untouched.
    environment.insert(QStringLiteral("DESTDIR"), stage);
    install.setProcessEnvironment(environment);
    // Both streams end up in output in the order they were written, which leaves errors free for
    // QProcess's own message, for instance when cmake could not be started.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(VELMORA_BUILD_DIR),
                                                  QStringLiteral("--prefix"), QStringLiteral("/usr")});
    MediaTools::ToolRun run;
    // Success takes all three: finished within four minutes, no crash, and code 0. The exit code
    // means nothing after a crash, so the exit status is asked first.
    run.succeeded = install.waitForFinished(240000) && install.exitStatus() == QProcess::NormalExit
                    && install.exitCode() == 0;
    run.output = install.readAll();
    // errorString() gives a text even when nothing went wrong, so callers have to go by succeeded
    // and not by whether errors is empty.
    run.errors = install.errorString().toLocal8Bit();
    return run;
}

// Joins both parts for a failure message, since tools differ in the stream they complain on.
QByteArray report(const MediaTools::ToolRun &run)
{
    return run.output + run.errors;
}

/// The "Key=Value" lines of the desktop entry's main group.
QMap<QString, QString> desktopEntryKeys(const QString &file)
{
    QFile entry(file);
    QMap<QString, QString> keys;
    // An entry that cannot be opened gives an empty map. The tests then fail on a value they
    // require, not on the opening itself.
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    for (const QString &line : QString::fromUtf8(entry.readAll()).split(u'\n')) {
        // The first = splits the line, so a value may hold more of them. Requiring a position
        // above 0 drops lines without one (-1), such as a group header, and lines with an empty
        // key (0). Name[es]=X is stored under the key Name[es].
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && !line.startsWith(u'#'))
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

/// Every file below root, as paths relative to it.
QSet<QString> filesBelow(const QString &root)
{
    QSet<QString> files;
    // Only files are listed, so an empty folder goes unnoticed here. The Hidden flag makes a stray
    // dot file count as well.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(root).relativeFilePath(it.next()));
    return files;
}

/// The files a Debian system expects beside the program, below the prefix.
const QStringList Documents = {QStringLiteral("share/man/man1/velmora.1.gz"),
                               QStringLiteral("share/man/man1/avformat.dll.1.gz"),
                               QStringLiteral("share/doc/velmora/copyright"),
                               QStringLiteral("share/doc/velmora/changelog.gz"),
                               QStringLiteral("share/bash-completion/completions/velmora")};

/// The content of a gzip file, or an empty array when it is not one.
QByteArray gunzipped(const QString &path)
{
    // With -c the content goes to standard output and the compressed file stays as it is. A failed
    // run and an empty content look the same to the caller, and both make the callers' checks
    // fail.
    const MediaTools::ToolRun run = MediaTools::RunTool(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    return run.succeeded ? run.output : QByteArray();
}

bool isExecutableFile(const QString &path)
{
    // isFile() is needed beside isExecutable(), because a folder that may be entered counts as
    // executable too.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

class TestPackaging : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a validator with its arguments. --no-net keeps appstreamcli from trying the
    // web addresses in the file, so the result does not depend on a connection.
    void validators_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList{DesktopEntry};
        // --strict: warnings fail too, only pedantic hints are let through.
        QTest::newRow("AppStream metainfo")
            << "appstreamcli" << QStringList{"validate", "--no-net", "--strict", Metainfo};
    }

    void validators()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        // A missing validator fails the row instead of skipping it, so a machine without the tools
        // cannot report a pass.
        if (QStandardPaths::findExecutable(program).isEmpty())
            QFAIL(qPrintable(program + " is missing: scripts/test installs it"));
        const MediaTools::ToolRun run = MediaTools::RunTool(program, arguments);
        QVERIFY2(run.succeeded, report(run).constData());
        // desktop-file-validate can exit with 0 and still print warnings or hints, so its output
        // has to be empty too. appstreamcli prints a result even on success and is judged by its
        // exit code alone.
        if (program == QLatin1String("desktop-file-validate"))
            QVERIFY2(run.output.trimmed().isEmpty(), run.output.constData());
    }

    // The entry starts the installed program with the chosen files, shows
    // the installed icon, and says who it is in both languages.
    void desktopEntryNamesWhatIsInstalled()
    {
        const QMap<QString, QString> keys = desktopEntryKeys(DesktopEntry);
        // %F stands for all the chosen files as separate arguments, so picking three files starts
        // one velmora with three paths, not three programs.
        QCOMPARE(keys.value("Exec"), QStringLiteral("velmora %F"));
        QCOMPARE(keys.value("Icon"), QStringLiteral("velmora"));
        QVERIFY(!keys.value("Name").isEmpty());
        QVERIFY(!keys.value("Name[es]").isEmpty());
        // A Name[es] that merely copies the default name fails here, although both are filled in.
        QVERIFY(keys.value("Name") != keys.value("Name[es]"));
        // Splitting first means the whole item is compared: a longer category such as
        // AudioVideoEditing does not pass for AudioVideo.
        QVERIFY(keys.value("Categories").split(u';').contains(QStringLiteral("AudioVideo")));
        // Lists in a desktop entry usually end with a semicolon, which would leave an empty last
        // item. It is dropped here because the loop below demands an audio/ or video/ prefix of
        // every item.
        const QStringList types = keys.value("MimeType").split(u';', Qt::SkipEmptyParts);
        QVERIFY(types.contains(QStringLiteral("video/mp4")));
        QVERIFY(types.contains(QStringLiteral("audio/mpeg")));
        for (const QString &type : types)
            QVERIFY2(type.startsWith(QLatin1String("audio/")) || type.startsWith(QLatin1String("video/")),
                     qPrintable(type));

        QFile metainfo(Metainfo);
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        const QByteArray xml = metainfo.readAll();
        // The expected id is taken from the entry's own file name, so renaming the entry without
        // changing the metainfo fails here.
        QVERIFY(xml.contains("<launchable type=\"desktop-id\">" + QFileInfo(DesktopEntry).fileName().toUtf8()));
        QVERIFY(xml.contains("<binary>velmora</binary>"));
    }

    // Installed into a staging folder as a package would be: exactly the
    // program, its converter, the entry and the icons; the installed
    // velmora's folder leads to the installed converter, which converts.
    void installedProgramFindsItsConverter()
    {
        QTemporaryDir stage;
        QVERIFY(stage.isValid());
        const MediaTools::ToolRun install = installInto(stage.path());
        QVERIFY2(install.succeeded, report(install).constData());

        QSet<QString> expected{QStringLiteral("usr/bin/velmora"), QStringLiteral("usr/lib/velmora/avformat.dll"),
                               QStringLiteral("usr/lib/velmora/velmora-window"),
                               QStringLiteral("usr/share/applications/org.velmora.Velmora.desktop"),
                               QStringLiteral("usr/share/metainfo/org.velmora.Velmora.metainfo.xml"),
                               QStringLiteral("usr/share/icons/hicolor/scalable/apps/velmora.svg")};
        for (const int size : IconSizes)
            expected.insert(QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/velmora.png").arg(size));
        for (const QString &document : Documents)
            expected.insert(QStringLiteral("usr/") + document);
        // Comparing whole sets works both ways: a listed file that was not installed fails, and so
        // does an installed file that nobody listed above.
        QCOMPARE(filesBelow(stage.path()), expected);

        const QString root = stage.path() + QStringLiteral("/usr/");
        QVERIFY(isExecutableFile(root + QStringLiteral("bin/velmora")));
        for (const int size : IconSizes) {
            // size() takes the dimensions from the picture's header, so a 64 pixel image put in
            // the 48x48 folder is noticed. A file that cannot be read gives an invalid size, which
            // equals none of those expected.
            QImageReader icon(root + QStringLiteral("share/icons/hicolor/%1x%1/apps/velmora.png").arg(size));
            QCOMPARE(icon.size(), QSize(size, size));
        }

        const QString converterFolder = ConverterFolder(root + QStringLiteral("bin"));
        // Canonical paths compare the places and not their spelling, with symbolic links and ..
        // resolved. For folders that do not exist both would be empty, and so equal; the check for
        // the executable right after rules that out.
        QCOMPARE(QFileInfo(converterFolder).canonicalFilePath(),
                 QFileInfo(root + QStringLiteral("lib/velmora")).canonicalFilePath());
        QVERIFY(isExecutableFile(QDir(converterFolder).filePath(QStringLiteral("avformat.dll"))));

        // The job, given the located folder, converts a clip as the window's
        // "Convertir" would.
        ConverterProcessesLock converterLock;
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString source = work.filePath(QStringLiteral("tone.wav"));
        MediaTools::ClipSpec tone;
        tone.videoSize = QSize();
        tone.seconds = 1;
        const MediaTools::ToolRun made = MediaTools::MakeClip(source, tone);
        QVERIFY2(made.succeeded, made.errors.constData());

        // Declared before the job, which is handed its address: locals are destroyed in reverse
        // order, so the timer outlives the job.
        QTimer poll;
        AVC job(&poll, converterFolder);
        // The spy and the error handler are connected before the job starts, so that even a signal
        // sent at once is caught.
        QSignalSpy complete(&job, &AVC::Complete);
        QString error;
        connect(&job, &AVC::ErrorEvent, this, [&error](QString &message) { error = message; });
        WindowChoices choices;
        choices.format = QStringLiteral("MP3 Sound (MP3)");
        choices.sourceFile = source;
        choices.destFolder = work.path() + u'/';
        choices.fileTitle = QStringLiteral("tone.wav");
        // Started says only that the job has begun. How it ends is known later, through Complete
        // or ErrorEvent.
        QCOMPARE(ConvertWithPreset(choices.format, choices, job), RequestOutcome::Started);
        // The macro keeps the event loop running while it waits, which the timer and the job's
        // signals need. An error ends the wait too, so the next line reports it without sitting
        // out the two minutes.
        QTRY_VERIFY2_WITH_TIMEOUT(complete.count() == 1 || !error.isEmpty(), qPrintable(error), 120000);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The source's extension gives way to that of the chosen format: tone.wav becomes tone.mp3
        // in the destination folder.
        const MediaTools::Probe probe = MediaTools::ProbeFile(work.filePath(QStringLiteral("tone.mp3")));
        QVERIFY2(probe.readable, probe.errors.constData());
        // Without an audio stream, value_or supplies a default one, so the comparison is made
        // against its codec instead of reading an empty optional.
        QCOMPARE(probe.first(QStringLiteral("audio")).value_or(MediaTools::ProbedStream()).codec,
                 QStringLiteral("mp3"));

        // The installed velmora itself, run from the staging folder without a
        // display, finds its converter in lib/velmora and converts.
        const QString cliFolder = work.filePath(QStringLiteral("cli"));
        // A folder of its own, because the job above has already left a tone.mp3 in the work
        // folder, and that one could be mistaken for this program's result.
        QVERIFY(QDir().mkpath(cliFolder));
        QProcess velmora;
        QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes as well as the two displays: a platform chosen for the test run
        // could otherwise let the program start where a bare console would not.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            headless.remove(QLatin1String(name));
        velmora.setProcessEnvironment(headless);
        velmora.setProcessChannelMode(QProcess::MergedChannels);
        // The -- ends the options, so the source path counts as a file whatever it begins with.
        velmora.start(root + QStringLiteral("bin/velmora"),
                      {QStringLiteral("--preset"), QStringLiteral("MP3 Sound (MP3)"), QStringLiteral("--dest"),
                       cliFolder, QStringLiteral("--"), source});
        QVERIFY(velmora.waitForFinished(120000));
        const QByteArray said = velmora.readAll();
        QVERIFY2(velmora.exitStatus() == QProcess::NormalExit && velmora.exitCode() == 0, said.constData());
        const MediaTools::Probe converted = MediaTools::ProbeFile(QDir(cliFolder).filePath(QStringLiteral("tone.mp3")));
        QVERIFY2(converted.readable, converted.errors.constData());
    }

    // The package made from this build: its dependencies are those of its
    // binaries' libraries plus FFmpeg and the extra encoders.
    void debianPackageListsItsDependencies()
    {
        const QString deb = debianPackage();
        QVERIFY2(!deb.isEmpty(), m_packError.constData());

        const MediaTools::ToolRun info = MediaTools::RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), deb});
        QVERIFY2(info.succeeded, report(info).constData());
        // dpkg-deb --info indents the control fields by one space, hence the space after ^. With
        // MultilineOption ^ and $ match at every line, and the dot does not cross a line end, so
        // the capture is the value of this one field.
        const QRegularExpressionMatch dependsLine =
            QRegularExpression(QStringLiteral("^ Depends: (.*)$"), QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(info.output));
        QVERIFY2(dependsLine.hasMatch(), info.output.constData());
        QStringList packages;
        for (const QString &dependency : dependsLine.captured(1).split(u',')) {
            // "libc6 (>= 2.34)" and "a | b" name their first package first.
            packages.append(dependency.trimmed().section(u' ', 0, 0));
        }
        // The list is searched for whole names: a dependency on libavcodec-extra60, say, would not
        // satisfy libavcodec-extra.
        for (const char *needed : {"ffmpeg", "libavcodec-extra", "libc6", "libstdc++6", "libqt6core6",
                                   "libqt6gui6", "libqt6widgets6"})
            QVERIFY2(packages.contains(QLatin1String(needed)), qPrintable(dependsLine.captured(1)));
        // The window is laid out for the metric-compatible fonts.
        const QRegularExpressionMatch recommendsLine =
            QRegularExpression(QStringLiteral("^ Recommends: (.*)$"), QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(info.output));
        // A failed match captures an empty string, so a package without any Recommends field fails
        // here too, with the package's whole description as the message.
        QVERIFY2(recommendsLine.captured(1).split(QStringLiteral(", ")).contains(QStringLiteral("fonts-liberation2")),
                 info.output.constData());

        const MediaTools::ToolRun contents =
            MediaTools::RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb});
        QVERIFY2(contents.succeeded, report(contents).constData());
        for (const char *file : {"./usr/bin/velmora", "./usr/lib/velmora/avformat.dll", "./usr/lib/velmora/velmora-window",
                                 "./usr/share/applications/org.velmora.Velmora.desktop",
                                 "./usr/share/icons/hicolor/scalable/apps/velmora.svg"})
            QVERIFY2(contents.output.contains(file), file);
        // The space before and the line end after pin the whole path. A longer name does not
        // match, nor does a symbolic link, which the listing shows with an arrow and its target
        // behind the name.
        for (const QString &document : Documents)
            QVERIFY2(contents.output.contains(" ./usr/" + document.toUtf8() + '\n'), qPrintable(document));
    }

    // lintian, Debian's package checker, finds no error and no warning in the
    // package.
    void lintianFindsNothingToFix()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
            QFAIL("lintian is missing: scripts/test installs it");
        const QString deb = debianPackage();
        QVERIFY2(!deb.isEmpty(), m_packError.constData());
        const MediaTools::ToolRun lintian = MediaTools::RunTool(
            QStringLiteral("lintian"), {QStringLiteral("--tag-display-limit"), QStringLiteral("0"), QStringLiteral("--fail-on"),
                                        QStringLiteral("error,warning"), deb},
            600000);
        QStringList findings;
        // lintian starts errors with E: and warnings with W:. They are gathered before its exit
        // code is looked at, so a failure shows just these lines and not the whole output.
        for (const QByteArray &line : lintian.output.split('\n')) {
            if (line.startsWith("E: ") || line.startsWith("W: "))
                findings << QString::fromUtf8(line);
        }
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(u'\n')));
        // Catches a run that failed without printing a finding, for instance because lintian
        // itself stopped early.
        QVERIFY2(lintian.succeeded, report(lintian).constData());
    }

    // Installed and purged with dpkg into a root of its own: everything the
    // package brought is gone, and the package is not known any more.
    void purgeLeavesNothing()
    {
        const QString deb = debianPackage();
        QVERIFY2(!deb.isEmpty(), m_packError.constData());
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // dpkg does not work without its database, so an empty one is laid out by hand in the
        // temporary root: three folders and two files.
        const QString admin = root.filePath(QStringLiteral("var/lib/dpkg"));
        for (const char *folder : {"info", "updates", "triggers"})
            QVERIFY(QDir().mkpath(admin + u'/' + QLatin1String(folder)));
        for (const char *file : {"status", "available"}) {
            // Opening for writing is enough to create the file. An empty status file means that no
            // package is installed yet.
            QFile empty(admin + u'/' + QLatin1String(file));
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        // The dependencies are the host's business, not this root's.
        const QStringList dpkg{QStringLiteral("--root=") + root.path(), QStringLiteral("--log=/dev/null"),
                               QStringLiteral("--force-depends"), QStringLiteral("--force-not-root"),
                               QStringLiteral("--force-bad-path")};
        // --root moves both the installed files and the database into the temporary folder.
        // --force-not-root lets an ordinary user do this, and --force-bad-path lets dpkg go on
        // when PATH lacks the system folders where it expects some of its helper programs.
        const MediaTools::ToolRun install = MediaTools::RunTool(QStringLiteral("dpkg"), dpkg + QStringList{"--install", deb});
        QVERIFY2(install.succeeded, report(install).constData());
        const QString usr = root.filePath(QStringLiteral("usr/"));
        // Seen before the purge on purpose: if the install had put nothing in place, nothing would
        // be left afterwards either, and the test would pass without having shown anything.
        QVERIFY(isExecutableFile(usr + QStringLiteral("bin/velmora")));
        for (const QString &document : Documents)
            QVERIFY2(QFileInfo(usr + document).isFile(), qPrintable(document));

        // --purge takes the package's name, not the archive. Unlike --remove it deletes
        // configuration files as well.
        const MediaTools::ToolRun purge = MediaTools::RunTool(QStringLiteral("dpkg"), dpkg + QStringList{"--purge", "velmora"});
        QVERIFY2(purge.succeeded, report(purge).constData());
        QStringList left;
        // Folders count here, unlike in filesBelow(): an empty usr/share that stays behind is a
        // leftover too.
        QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = QDir(root.path()).relativeFilePath(it.next());
            // dpkg's own database may stay. The first condition lets through the folders leading
            // to it, var, var/lib and var/lib/dpkg, and the second everything inside it. Something
            // like usr/bin or var/lib/velmora meets neither and is reported.
            if (!QStringLiteral("var/lib/dpkg").startsWith(entry) && !entry.startsWith(QLatin1String("var/lib/dpkg/")))
                left << entry;
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
        const MediaTools::ToolRun status = MediaTools::RunTool(
            QStringLiteral("dpkg-query"), {QStringLiteral("--admindir=") + admin, QStringLiteral("--status"),
                                           QStringLiteral("velmora")});
        // Two answers are accepted: dpkg-query fails, as it does for an unknown package, or it
        // shows a record whose status is not install. An installed package would read "Status:
        // install ok installed".
        QVERIFY2(!status.succeeded || !status.output.contains("Status: install"), status.output.constData());
    }

    // The manual pages: gzip-compressed without a name or a time stamp, read by man
    // without a warning; velmora's tells every option its --help tells, and every
    // preset --list-presets prints.
    void manualPages_data()
    {
        QTest::addColumn<QString>("page");
        // The text is looked for as man prints it, on one line and with plain hyphens, which the
        // test slot restores before searching.
        QTest::addColumn<QString>("nameLine");
        QTest::newRow("velmora") << "velmora.1.gz" << "velmora - convert audio and video files";
        QTest::newRow("the converter") << "avformat.dll.1.gz" << "avformat.dll - Velmora's converter front end";
    }

    void manualPages()
    {
        QFETCH(QString, page);
        QFETCH(QString, nameLine);
        const QString file = QStringLiteral(VELMORA_BUILD_DIR "/packaging/") + page;
        const QByteArray compressed = readFile(file);
        // The bytes 1f 8b mark a gzip file and 08 names the deflate method. An empty array fails
        // here, before at(3) below could reach past its end.
        QVERIFY2(compressed.startsWith("\x1f\x8b\x08"), qPrintable(file));
        // FLG without FNAME, MTIME zero: builds give the same bytes.
        QCOMPARE(int(compressed.at(3)), 0);
        // Offset 4 is where the gzip header keeps its four bytes of modification time.
        QCOMPARE(compressed.mid(4, 4), QByteArray(4, '\0'));
        const QByteArray roff = gunzipped(file);
        QVERIFY(!roff.isEmpty());

        if (QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty())
            QFAIL("man is missing: lintian brings it");
        QProcess man;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A fixed width and locale make the output the same on any terminal. The width matters
        // because the name line and each preset are looked for unbroken, and a narrower page could
        // wrap them.
        environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        man.setProcessEnvironment(environment);
        // Not a terminal: man leaves out bold and underlining.
        man.start(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                                          QStringLiteral("-l"), file});
        QVERIFY(man.waitForFinished(60000));
        // The warnings asked for arrive on standard error, which is why the streams are read
        // apart: one line there fails the test even when man exits with 0.
        const QByteArray errors = man.readAllStandardError();
        // Bold may come as a character, a backspace and the character again; dropping each
        // character with its backspace leaves one. In this literal \b is the backspace itself, not
        // a word boundary. The typographic hyphen and the minus sign become plain hyphens, so that
        // --help is found as it is typed.
        const QString shown = QString::fromUtf8(man.readAllStandardOutput())
                                  .remove(QRegularExpression(QStringLiteral(".\b")))
                                  .replace(QChar(0x2010), u'-')
                                  .replace(QChar(0x2212), u'-');
        QVERIFY2(man.exitCode() == 0 && errors.isEmpty(), errors.constData());
        QVERIFY2(shown.contains(nameLine), qPrintable(shown));
        if (page != QLatin1String("velmora.1.gz"))
            return;

        const MediaTools::ToolRun help = MediaTools::RunTool(BuiltVelmora, {QStringLiteral("--help")});
        QVERIFY2(help.succeeded, report(help).constData());
        const QString flat = shown.simplified();
        int options = 0;
        // Takes the long option that opens an indented line of the help, with or without "-h, "
        // before it: "  -h, --help" gives --help. An option mentioned inside a description does
        // not open its line and is passed over.
        for (const QRegularExpressionMatch &match :
             QRegularExpression(QStringLiteral("^ +(?:-h, )?(--[a-z-]+)"), QRegularExpression::MultilineOption)
                 .globalMatch(QString::fromUtf8(help.output))) {
            QVERIFY2(flat.contains(match.captured(1)), qPrintable(match.captured(1)));
            ++options;
        }
        // Guards the loop above: if the help's layout changed and the pattern matched nothing, no
        // option would be compared and the test would pass. Cutting the help below 18 options
        // means lowering this number.
        QVERIFY(options >= 18);
        const MediaTools::ToolRun presets = MediaTools::RunTool(BuiltVelmora, {QStringLiteral("--list-presets")});
        QVERIFY2(presets.succeeded, report(presets).constData());
        // Here the unflattened page is searched: man indents body text by seven columns, and the
        // line ends on both sides demand a line for the preset alone, so a longer name containing
        // it does not count.
        for (const QString &preset : QString::fromUtf8(presets.output).split(u'\n', Qt::SkipEmptyParts))
            QVERIFY2(shown.contains(QStringLiteral("\n       ") + preset + u'\n'), qPrintable(preset));
    }

    // One licence, said alike by the repository, the package's copyright file,
    // the software centre's description and velmora --version; and a changelog
    // whose newest entry is this version.
    void licenceAndChangelog()
    {
        QVERIFY(readFile(QStringLiteral(VELMORA_SOURCE_DIR "/LICENSE"))
                    .startsWith("                    GNU GENERAL PUBLIC LICENSE\n                       Version 3,"));
        const QByteArray copyright = readFile(QStringLiteral(VELMORA_SOURCE_DIR "/packaging/copyright"));
        QVERIFY(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
        QVERIFY(copyright.contains("\nFiles: *\nCopyright: "));
        QVERIFY(copyright.contains("\nLicense: GPL-3+\n"));
        QVERIFY(copyright.contains("/usr/share/common-licenses/GPL-3"));
        QVERIFY(readFile(Metainfo).contains("<project_license>GPL-3.0-or-later</project_license>"));
        const MediaTools::ToolRun version = MediaTools::RunTool(BuiltVelmora, {QStringLiteral("--version")});
        QVERIFY2(version.succeeded, report(version).constData());
        // Neighbouring string literals are joined at compile time, so VELMORA_VERSION has to be a
        // quoted string. The line end behind it rejects a longer version that merely begins the
        // same way.
        QVERIFY2(version.output.startsWith("velmora (Velmora) " VELMORA_VERSION "\n"), version.output.constData());
        QVERIFY2(version.output.contains("\nLicense GPL-3.0-or-later: "), version.output.constData());

        // A Debian changelog has its newest entry on top, so looking at the start checks that one.
        // If unpacking failed the array is empty, and the next line fails.
        const QByteArray changelog = gunzipped(QStringLiteral(VELMORA_BUILD_DIR "/packaging/changelog.gz"));
        QVERIFY2(changelog.startsWith("velmora (" VELMORA_VERSION ") unstable; urgency="), changelog.constData());
        QVERIFY(readFile(Metainfo).contains("<release version=\"" VELMORA_VERSION "\""));
    }

    // What a dock or a file manager reads from the menu entry: the window's class,
    // so the window is matched to its entry, and the types of what Velmora writes
    // itself, so its outputs are offered to it again.
    void desktopEntryMatchesTheProgram_data()
    {
        QTest::addColumn<QString>("type");
        // One row for each type, named after it, so a run reports every type the entry lacks
        // instead of stopping at the first.
        for (const char *type : {"video/webm", "video/x-matroska", "audio/flac", "audio/ogg", "audio/x-opus+ogg",
                                 "audio/mp4", "video/mp2t", "video/mp4", "video/mpeg", "video/x-msvideo",
                                 "video/quicktime", "video/x-flv", "video/x-ms-wmv", "video/3gpp", "video/3gpp2",
                                 "audio/mpeg", "audio/x-wav", "audio/x-ms-wma"})
            QTest::newRow(type) << QString::fromLatin1(type);
    }

    void desktopEntryMatchesTheProgram()
    {
        QFETCH(QString, type);
        const QMap<QString, QString> keys = desktopEntryKeys(DesktopEntry);
        // Qt names an X window's class after the program when no application name
        // is set, and the program is the entry's command.
        QCOMPARE(keys.value("StartupWMClass"), keys.value("Exec").section(u' ', 0, 0));
        // Whole items are compared, so video/3gpp2 in the list does not stand in for video/3gpp.
        QVERIFY2(keys.value("MimeType").split(u';').contains(type), qPrintable(keys.value("MimeType")));
    }

    // Built with Debian's hardening: position independent, the relocations made
    // read-only at load (RELRO, BIND_NOW), the stack protector in the code, and
    // the program's sources compiled with _FORTIFY_SOURCE (the library calls are
    // fortified wherever the compiler cannot prove them safe).
    void hardened_data()
    {
        QTest::addColumn<QString>("binary");
        // One source file stands for its program: hardened() looks up the command that compiled
        // it.
        QTest::addColumn<QString>("source");
        QTest::newRow("velmora") << BuiltVelmora << QStringLiteral(VELMORA_SOURCE_DIR "/app/main.cpp");
        QTest::newRow("avformat.dll") << QStringLiteral(VELMORA_BUILD_DIR "/bin/avformat.dll")
                                      << QStringLiteral(VELMORA_SOURCE_DIR "/converter/main.cpp");
    }

    void hardened()
    {
        QFETCH(QString, binary);
        QFETCH(QString, source);
        if (QStandardPaths::findExecutable(QStringLiteral("readelf")).isEmpty())
            QFAIL("readelf is missing: g++ brings it");
        // Gives back the output only; when readelf fails, the marks looked for below are missing
        // from it and the checks fail. -W keeps long lines whole, which the FLAGS_1 pattern needs
        // to find NOW on the same line.
        const auto readelf = [&binary](const char *what) {
            return MediaTools::RunTool(QStringLiteral("readelf"), {QStringLiteral("-W"), QLatin1String(what), binary}).output;
        };
        // A position independent program has the ELF type DYN, one linked for a fixed address has
        // EXEC.
        QVERIFY2(QRegularExpression(QStringLiteral("Type:\\s+DYN")).match(QString::fromUtf8(readelf("-h"))).hasMatch(),
                 "not position independent");
        QVERIFY2(readelf("-l").contains("GNU_RELRO"), "no RELRO");
        // Binding at load time can be recorded as BIND_NOW or as NOW among the FLAGS_1, depending
        // on the linker, so either one is enough.
        const QByteArray dynamic = readelf("-d");
        QVERIFY2(dynamic.contains("BIND_NOW") || QRegularExpression(QStringLiteral("\\(FLAGS_1\\).*\\bNOW\\b"))
                                                      .match(QString::fromUtf8(dynamic))
                                                      .hasMatch(),
                 dynamic.constData());
        // Protected functions call __stack_chk_fail from the C library when their guard value was
        // changed. Its name among the dynamic symbols shows that protected code was linked in.
        QVERIFY2(readelf("--dyn-syms").contains("__stack_chk_fail"), "no stack protector");

        // A binary does not surely show _FORTIFY_SOURCE, since a call that needs no check leaves
        // no trace, so the recorded compile command is read instead.
        QFile commands(QStringLiteral(VELMORA_BUILD_DIR "/compile_commands.json"));
        QVERIFY(commands.open(QIODevice::ReadOnly));
        const QJsonArray entries = QJsonDocument::fromJson(commands.readAll()).array();
        const auto entry = std::find_if(entries.cbegin(), entries.cend(), [&source](const QJsonValue &value) {
            return value.toObject().value(QStringLiteral("file")).toString() == source;
        });
        // Has to come before entry is dereferenced. JSON that cannot be parsed gives an empty
        // array, and the search then ends at cend() just as for an unknown source.
        QVERIFY2(entry != entries.cend(), qPrintable(source));
        const QString command = entry->toObject().value(QStringLiteral("command")).toString();
        // The space or line end on either side makes this a whole argument, and levels 2 and 3 are
        // both accepted.
        QVERIFY2(QRegularExpression(QStringLiteral("(^| )-D_FORTIFY_SOURCE=[23]( |$)")).match(command).hasMatch(),
                 qPrintable(command));
        QVERIFY2(command.contains(QLatin1String(" -fstack-protector-strong")), qPrintable(command));
    }

    // bash completes the option names and the preset names, quoted so that the
    // completed line gives velmora the name whole.
    void bashCompletion_data()
    {
        QTest::addColumn<QStringList>("words");
        // Listed in sorted order, because the test slot sorts the replies before comparing:
        // --audio-bitrate comes before --audio-codec.
        QTest::addColumn<QStringList>("expected");
        // A marker, not a reply: bashCompletion() compares such rows with what velmora
        // --list-presets prints, so a new preset needs no change here.
        const QStringList every{QStringLiteral("*every preset*")};
        QTest::newRow("option names") << QStringList{"--li"} << QStringList{"--list-presets"};
        QTest::newRow("options of the custom format") << QStringList{"--audio-"}
                                                      << QStringList{"--audio-bitrate", "--audio-codec"};
        QTest::newRow("preset with backslashes") << QStringList{"--preset", "MP3\\ S"}
                                                 << QStringList{"MP3\\ Sound\\ \\(MP3\\)"};
        // bash breaks a line at =, so --preset=WAVE reaches the completion as three words, with
        // the = as one of them.
        QTest::newRow("preset after =") << QStringList{"--preset", "=", "WAVE"} << QStringList{"WAVE\\ Sound\\ \\(WAV\\)"};
        // Inside an open quote the replies come without backslashes, because the quote already
        // holds the spaces and brackets together.
        QTest::newRow("preset in double quotes")
            << QStringList{"--preset", "\"iPOD V"}
            << QStringList{"iPOD Video (320x240) MPEG4", "iPOD Video2 (640x480) MPEG4"};
        QTest::newRow("preset in single quotes") << QStringList{"--preset", "'iPhone"} << QStringList{"iPhone Video"};
        QTest::newRow("every preset") << QStringList{"--preset", ""} << every;
        QTest::newRow("every preset after =") << QStringList{"--preset", "="} << every;
        QTest::newRow("channels") << QStringList{"--channels", "m"} << QStringList{"mono"};
        QTest::newRow("after -- only files") << QStringList{"--preset", "x", "--", "--li"} << QStringList{};
    }

    void bashCompletion()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, expected);
        if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
            QFAIL("bash is missing");
        // As bash calls it: the words of the line so far, the last one being completed.
        const QString script = QStringLiteral(
            "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=();"
            "_velmora 2>/dev/null; printf '%s\\n' \"${COMPREPLY[@]}\"");
        const MediaTools::ToolRun run = MediaTools::RunTool(
            QStringLiteral("bash"), QStringList{"-c", script, "bash", Completion, BuiltVelmora} + words);
        QVERIFY2(run.succeeded, report(run).constData());
        // printf writes one blank line even when COMPREPLY is empty. Skipping empty parts turns
        // that into an empty list, as the row after -- expects.
        QStringList replies = QString::fromUtf8(run.output).split(u'\n', Qt::SkipEmptyParts);
        replies.sort();
        if (expected != QStringList{QStringLiteral("*every preset*")}) {
            QCOMPARE(replies, expected);
            return;
        }
        const MediaTools::ToolRun presets = MediaTools::RunTool(BuiltVelmora, {QStringLiteral("--list-presets")});
        QVERIFY2(presets.succeeded, report(presets).constData());
        QStringList names = QString::fromUtf8(presets.output).split(u'\n', Qt::SkipEmptyParts);
        names.sort();
        // The count notices presets that are not offered, and the loop below notices a reply that
        // is no preset.
        QCOMPARE(replies.size(), names.size());
        // Each reply, read back by the shell, is the preset's name as one word.
        for (const QString &reply : replies) {
            const MediaTools::ToolRun read =
                MediaTools::RunTool(QStringLiteral("bash"), {"-c", "eval \"set -- " + reply + "\"; printf '%s|%s' \"$#\" \"$1\""});
            QVERIFY2(read.succeeded, qPrintable(reply));
            const QString word = QString::fromUtf8(read.output);
            QVERIFY2(word.startsWith(QLatin1String("1|")) && names.contains(word.mid(2)), qPrintable(reply + " -> " + word));
        }
    }

private:
    /// The Debian package made from this build, packed once; empty when packing
    /// failed, with the reason in m_packError.
    QString debianPackage()
    {
        // Either member being set means packing was already tried. A failure is remembered like a
        // success, so later tests report the same reason at once instead of running cpack again.
        if (!m_deb.isEmpty() || !m_packError.isEmpty())
            return m_deb;
        // dpkg-shlibdeps works out the dependencies from the libraries the binaries use. Looking
        // for both tools first names the one that is absent, where cpack's own output might be
        // less plain.
        for (const char *tool : {"dpkg-deb", "dpkg-shlibdeps"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                m_packError = QByteArray(tool) + " is missing: scripts/test installs it";
                return QString();
            }
        }
        // -B sends the package to the temporary folder, so an older .deb lying in the build folder
        // cannot be picked up below.
        const MediaTools::ToolRun pack = MediaTools::RunTool(
            QStringLiteral(CPACK_COMMAND),
            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), m_packageFolder.path(),
             QStringLiteral("--config"), QStringLiteral(VELMORA_BUILD_DIR "/CPackConfig.cmake")},
            240000);
        // Exactly one package is demanded: with none there is nothing to test, and with several,
        // taking the first would leave the others unchecked.
        const QStringList debs = QDir(m_packageFolder.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
        if (!pack.succeeded || debs.size() != 1) {
            // The fixed text keeps m_packError filled even if cpack printed nothing; the early
            // return above relies on that to recognise a failed attempt.
            m_packError = "cpack made no package: " + report(pack);
            return QString();
        }
        m_deb = QDir(m_packageFolder.path()).filePath(debs.first());
        return m_deb;
    }

    // Lives as long as the test object, so the path in m_deb stays valid for all the tests. The
    // folder and the package are deleted along with it.
    QTemporaryDir m_packageFolder;
    // Filled only once packing has succeeded, and so never at the same time as m_packError.
    QString m_deb;
    QByteArray m_packError;
};

// Starts a QCoreApplication, which needs no display but still has the event loop that the
// conversion job's timer and signals depend on.
QTEST_GUILESS_MAIN(TestPackaging)
#include "tst_packaging.moc"
