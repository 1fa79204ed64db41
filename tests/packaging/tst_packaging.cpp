// Velmora installed as a desktop program: the menu entry and the software
// centre's description pass the freedesktop validators, an install into a
// staging folder holds exactly the program, its converter, the entry and the
// icons, the installed velmora finds its installed converter and that
// converter converts, and the Debian package carries its dependencies.

#include "converterlocation.h"
#include "converterlock.h"
#include "mediatools.h"

#include "avc.h"
#include "requestassembly.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString DesktopEntry = QStringLiteral(VELMORA_SOURCE_DIR "/packaging/org.velmora.Velmora.desktop");
const QString Metainfo = QStringLiteral(VELMORA_SOURCE_DIR "/packaging/org.velmora.Velmora.metainfo.xml");
const QList<int> IconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

/// Installs this build below stage as a package would lay it out, under /usr.
MediaTools::ToolRun installInto(const QString &stage)
{
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), stage);
    install.setProcessEnvironment(environment);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(VELMORA_BUILD_DIR),
                                                  QStringLiteral("--prefix"), QStringLiteral("/usr")});
    MediaTools::ToolRun run;
    run.succeeded = install.waitForFinished(240000) && install.exitStatus() == QProcess::NormalExit
                    && install.exitCode() == 0;
    run.output = install.readAll();
    run.errors = install.errorString().toLocal8Bit();
    return run;
}

QByteArray report(const MediaTools::ToolRun &run)
{
    return run.output + run.errors;
}

/// The "Key=Value" lines of the desktop entry's main group.
QMap<QString, QString> desktopEntryKeys(const QString &file)
{
    QFile entry(file);
    QMap<QString, QString> keys;
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    for (const QString &line : QString::fromUtf8(entry.readAll()).split(u'\n')) {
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
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(root).relativeFilePath(it.next()));
    return files;
}

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

class TestPackaging : public QObject
{
    Q_OBJECT

private slots:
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
        if (QStandardPaths::findExecutable(program).isEmpty())
            QFAIL(qPrintable(program + " is missing: scripts/test installs it"));
        const MediaTools::ToolRun run = MediaTools::RunTool(program, arguments);
        QVERIFY2(run.succeeded, report(run).constData());
        if (program == QLatin1String("desktop-file-validate"))
            QVERIFY2(run.output.trimmed().isEmpty(), run.output.constData());
    }

    // The entry starts the installed program with the chosen files, shows
    // the installed icon, and says who it is in both languages.
    void desktopEntryNamesWhatIsInstalled()
    {
        const QMap<QString, QString> keys = desktopEntryKeys(DesktopEntry);
        QCOMPARE(keys.value("Exec"), QStringLiteral("velmora %F"));
        QCOMPARE(keys.value("Icon"), QStringLiteral("velmora"));
        QVERIFY(!keys.value("Name").isEmpty());
        QVERIFY(!keys.value("Name[es]").isEmpty());
        QVERIFY(keys.value("Name") != keys.value("Name[es]"));
        QVERIFY(keys.value("Categories").split(u';').contains(QStringLiteral("AudioVideo")));
        const QStringList types = keys.value("MimeType").split(u';', Qt::SkipEmptyParts);
        QVERIFY(types.contains(QStringLiteral("video/mp4")));
        QVERIFY(types.contains(QStringLiteral("audio/mpeg")));
        for (const QString &type : types)
            QVERIFY2(type.startsWith(QLatin1String("audio/")) || type.startsWith(QLatin1String("video/")),
                     qPrintable(type));

        QFile metainfo(Metainfo);
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        const QByteArray xml = metainfo.readAll();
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
                               QStringLiteral("usr/share/applications/org.velmora.Velmora.desktop"),
                               QStringLiteral("usr/share/metainfo/org.velmora.Velmora.metainfo.xml"),
                               QStringLiteral("usr/share/icons/hicolor/scalable/apps/velmora.svg")};
        for (const int size : IconSizes)
            expected.insert(QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/velmora.png").arg(size));
        QCOMPARE(filesBelow(stage.path()), expected);

        const QString root = stage.path() + QStringLiteral("/usr/");
        QVERIFY(isExecutableFile(root + QStringLiteral("bin/velmora")));
        for (const int size : IconSizes) {
            QImageReader icon(root + QStringLiteral("share/icons/hicolor/%1x%1/apps/velmora.png").arg(size));
            QCOMPARE(icon.size(), QSize(size, size));
        }

        const QString converterFolder = ConverterFolder(root + QStringLiteral("bin"));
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

        QTimer poll;
        AVC job(&poll, converterFolder);
        QSignalSpy complete(&job, &AVC::Complete);
        QString error;
        connect(&job, &AVC::ErrorEvent, this, [&error](QString &message) { error = message; });
        WindowChoices choices;
        choices.format = QStringLiteral("MP3 Sound (MP3)");
        choices.sourceFile = source;
        choices.destFolder = work.path() + u'/';
        choices.fileTitle = QStringLiteral("tone.wav");
        QCOMPARE(ConvertWithPreset(choices.format, choices, job), RequestOutcome::Started);
        QTRY_VERIFY2_WITH_TIMEOUT(complete.count() == 1 || !error.isEmpty(), qPrintable(error), 120000);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const MediaTools::Probe probe = MediaTools::ProbeFile(work.filePath(QStringLiteral("tone.mp3")));
        QVERIFY2(probe.readable, probe.errors.constData());
        QCOMPARE(probe.first(QStringLiteral("audio")).value_or(MediaTools::ProbedStream()).codec,
                 QStringLiteral("mp3"));

        // The installed velmora itself, run from the staging folder without a
        // display, finds its converter in lib/velmora and converts.
        const QString cliFolder = work.filePath(QStringLiteral("cli"));
        QVERIFY(QDir().mkpath(cliFolder));
        QProcess velmora;
        QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            headless.remove(QLatin1String(name));
        velmora.setProcessEnvironment(headless);
        velmora.setProcessChannelMode(QProcess::MergedChannels);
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
        for (const char *tool : {"dpkg-deb", "dpkg-shlibdeps"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QFAIL(qPrintable(QLatin1String(tool) + QLatin1String(" is missing: scripts/test installs it")));
        }
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const MediaTools::ToolRun pack = MediaTools::RunTool(
            QStringLiteral(CPACK_COMMAND),
            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out.path(), QStringLiteral("--config"),
             QStringLiteral(VELMORA_BUILD_DIR "/CPackConfig.cmake")},
            240000);
        QVERIFY2(pack.succeeded, report(pack).constData());
        const QStringList debs = QDir(out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = QDir(out.path()).filePath(debs.first());

        const MediaTools::ToolRun info = MediaTools::RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), deb});
        QVERIFY2(info.succeeded, report(info).constData());
        const QRegularExpressionMatch dependsLine =
            QRegularExpression(QStringLiteral("^ Depends: (.*)$"), QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(info.output));
        QVERIFY2(dependsLine.hasMatch(), info.output.constData());
        QStringList packages;
        for (const QString &dependency : dependsLine.captured(1).split(u',')) {
            // "libc6 (>= 2.34)" and "a | b" name their first package first.
            packages.append(dependency.trimmed().section(u' ', 0, 0));
        }
        for (const char *needed : {"ffmpeg", "libavcodec-extra", "libc6", "libstdc++6", "libqt6core6",
                                   "libqt6gui6", "libqt6widgets6"})
            QVERIFY2(packages.contains(QLatin1String(needed)), qPrintable(dependsLine.captured(1)));

        const MediaTools::ToolRun contents =
            MediaTools::RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb});
        QVERIFY2(contents.succeeded, report(contents).constData());
        for (const char *file : {"./usr/bin/velmora", "./usr/lib/velmora/avformat.dll",
                                 "./usr/share/applications/org.velmora.Velmora.desktop",
                                 "./usr/share/icons/hicolor/scalable/apps/velmora.svg"})
            QVERIFY2(contents.output.contains(file), file);
    }
};

QTEST_GUILESS_MAIN(TestPackaging)
#include "tst_packaging.moc"
