// velmora --info and --estimate end to end: the program describes made sources with the
// real prober, reports what it cannot describe and still describes the rest, prints
// JSON a script can read back, and estimates without converting.
#include "mediatools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What one run of the program left behind. The status stays at -1 when the run timed out, never
// started or crashed, so a test that expects 0 or 1 fails in those cases too.
struct Run
{
    int status = -1;
    QString output;
    QString errors;
};

} // namespace

// The tests share one temporary folder that initTestCase fills with three sources: a video without
// sound, a sound track without video, and a file that is not media. The tests only read them, so
// they do not depend on each other's order.
class tst_SourceInformation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void infoDescribesEachFile();
    void infoAsJson();
    void estimate_data();
    void estimate();
    void measuredEstimate();

private:
    Run velmora(const QStringList &arguments);
    // Full path of a source, for the test's own file access. Command lines use the bare name
    // instead, which resolves because velmora() runs the program inside the folder.
    QString made(const QString &name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
};

Run tst_SourceInformation::velmora(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program must not pick up a display or a platform choice from the session that runs the
    // tests, or results could differ between a desktop and a build machine.
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(variable));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_folder.path());
    process.start(QStringLiteral(VELMORA_PROGRAM), arguments);
    Run run;
    // This is also false when the program could not be started. The second wait lets a killed
    // process end before QProcess is destroyed, and the caller gets a Run with status -1 and empty
    // texts.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // An exit code means nothing after a crash, so a crash is reported as -1.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Qt Test calls this first and skips the other tests if it fails. Size, frame rate and length are
// not set here, so the 176×144, 25 fps and 2 s expected later rest on ClipSpec's defaults.
void tst_SourceInformation::initTestCase()
{
    QVERIFY(m_folder.isValid());
    MediaTools::ClipSpec picture;
    // Without sound the file has exactly one stream, and its estimates consist of video alone.
    picture.audio = false;
    picture.videoCodec = QStringLiteral("libx264");
    picture.pixelFormat = QStringLiteral("yuv420p");
    const MediaTools::ToolRun clip = MediaTools::MakeClip(made("picture.mp4"), picture);
    QVERIFY2(clip.succeeded, clip.errors.constData());
    MediaTools::ClipSpec sound;
    // An invalid size asks for no picture, which makes the sound stream number 0 and gives the "no
    // video stream" refusals their source.
    sound.videoSize = QSize();
    sound.channels = 6;
    sound.audioCodec = QStringLiteral("ac3");
    const MediaTools::ToolRun track = MediaTools::MakeClip(made("surround.mkv"), sound);
    QVERIFY2(track.succeeded, track.errors.constData());
    // It exists but holds no media, so it fails in the prober and not in the check for a missing
    // file. Leaving the function closes it and flushes the bytes.
    QFile broken(made("broken.mp4"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(2048, '\x7f'));
}

void tst_SourceInformation::infoDescribesEachFile()
{
    // Names stand on both sides of "--", and both groups must be handled. Two of the four files
    // fail, which makes the status 1 while the others are still described.
    const Run run = velmora({"--info", "picture.mp4", "missing.mp4", "--", "broken.mp4", "surround.mkv"});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.output.startsWith(QStringLiteral("picture.mp4\n  Archivo: MP4, 0:02, ")), qPrintable(run.output));
    // The surround block must follow the picture block after a single blank line, so the failed
    // files between them leave no gap.
    QVERIFY2(run.output.contains(QStringLiteral("\n  Vídeo: H.264, 176×144, 25 fps, 8 bits\n\nsurround.mkv\n  Archivo: MKV, 0:02")),
             qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("\n  Audio: AC-3, 44,1 kHz, 5.1\n")), qPrintable(run.output));
    QVERIFY2(!run.output.contains(QStringLiteral("missing")) && !run.output.contains(QStringLiteral("broken")),
             qPrintable(run.output));
    QVERIFY2(run.errors.contains(QStringLiteral("velmora: cannot describe 'missing.mp4': no such file\n")),
             qPrintable(run.errors));
    QVERIFY2(run.errors.contains(QStringLiteral("velmora: cannot describe 'broken.mp4': FFmpeg cannot read it: "
                                                "Invalid data found when processing input\n")),
             qPrintable(run.errors));

    // With nothing to report, the status is 0 and standard error stays empty.
    const Run allThere = velmora({"--info", "surround.mkv"});
    QCOMPARE(allThere.status, 0);
    QVERIFY2(allThere.errors.isEmpty(), qPrintable(allThere.errors));
}

void tst_SourceInformation::infoAsJson()
{
    const Run run = velmora({"--info", "--json", "picture.mp4", "missing.mp4", "surround.mkv"});
    QCOMPARE(run.status, 1);
    QJsonParseError error;
    // All of standard output is parsed, so any stray text around the array fails the test.
    const QJsonDocument document = QJsonDocument::fromJson(run.output.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + run.output));
    const QJsonArray files = document.array();
    QCOMPARE(files.size(), 3);

    const QJsonObject picture = files.at(0).toObject();
    QCOMPARE(picture.value("file").toString(), QStringLiteral("picture.mp4"));
    QCOMPARE(picture.value("described").toBool(), true);
    QCOMPARE(picture.value("duration").toDouble(), 2.0);
    QCOMPARE(picture.value("size").toInteger(), QFileInfo(made("picture.mp4")).size());
    const QJsonArray streams = picture.value("streams").toArray();
    QCOMPARE(streams.size(), 1);
    QCOMPARE(streams.at(0).toObject().value("codec").toString(), QStringLiteral("h264"));
    QCOMPARE(streams.at(0).toObject().value("height").toInt(), 144);

    // A failed file keeps its place in the array, so entries can be matched to arguments by index.
    const QJsonObject missing = files.at(1).toObject();
    QCOMPARE(missing.value("described").toBool(), false);
    QCOMPARE(missing.value("error").toString(), QStringLiteral("no such file"));

    const QJsonObject surround = files.at(2).toObject();
    QCOMPARE(surround.value("streams").toArray().at(0).toObject().value("channels").toInt(), 6);
    QVERIFY(run.errors.contains(QStringLiteral("cannot describe 'missing.mp4'")));
}

void tst_SourceInformation::estimate_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");

    // The picture lasts exactly 2 s: 1200 kb/s for 2 s is 300 kB. The size limit spends
    // no more than a picture of 144 lines needs, 1200 kb/s.
    QTest::newRow("a device preset")
        << QStringList{"--estimate", "--preset", "iPOD Video2 (640x480) MPEG4", "picture.mp4"} << 0
        << QStringList{"picture.mp4: about 300 kB (video 1200 kb/s for 0:02)", "total: about 300 kB for 1 of 1 files"};
    // Here the preset comes before --estimate, and the failing file comes first without stopping
    // the next one.
    QTest::newRow("a missing file still gives the others and the total")
        << QStringList{"--preset", "iPOD Video2 (640x480) MPEG4", "--estimate", "missing.mp4", "picture.mp4"} << 1
        << QStringList{"missing.mp4: no estimate: no such file", "picture.mp4: about 300 kB (video 1200 kb/s for 0:02)",
                       "total: about 300 kB for 1 of 2 files"};
    // 2000 kb/s for 2 s is 4000 kb, or 500 kB. The 192 kb/s of sound would add 48 kB, but the
    // source has none, so it must not be counted.
    QTest::newRow("the custom format")
        << QStringList{"--estimate", "--video-bitrate", "2000", "--audio-codec", "mp3", "--audio-bitrate", "192",
                       "picture.mp4"}
        << 0 << QStringList{"picture.mp4: about 500 kB (video 2000 kb/s for 0:02)", "total: about 500 kB for 1 of 1 files"};
    // 10 MB over 2 s would allow about 40000 kb/s, so an estimate that simply filled the limit
    // would be far above 300 kB.
    QTest::newRow("a size-limited preset")
        << QStringList{"--estimate", "--preset", "MP4 para compartir (hasta 10 MB)", "picture.mp4", "surround.mkv"} << 1
        << QStringList{"picture.mp4: about 300 kB (video 1200 kb/s for 0:02)",
                       "surround.mkv: no estimate: the source has no video stream, and this format writes video",
                       "total: about 300 kB for 1 of 2 files"};
    // Refused from the description, before any sample is converted.
    QTest::newRow("a measured preset on a source it cannot convert")
        << QStringList{"--estimate", "--preset", "MP4 H.264 + AAC (tamaño original)", "surround.mkv"} << 1
        << QStringList{"surround.mkv: no estimate: the source has no video stream, and this format writes video",
                       "total: about 0 bytes for 0 of 1 files"};
}

void tst_SourceInformation::estimate()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    const QStringList before = QDir(m_folder.path()).entryList(QDir::Files);
    const Run run = velmora(arguments);
    QCOMPARE(run.status, status);
    // The whole output is compared, including the final line break, so an extra line fails as
    // well.
    QCOMPARE(run.output, lines.join(u'\n') + u'\n');
    // Nothing was converted.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files), before);
}

void tst_SourceInformation::measuredEstimate()
{
    // Folders are listed too, so a working folder left behind by the sample conversion would show
    // up.
    const QStringList before = QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const Run run = velmora({"--estimate", "--preset", "MP4 H.264 + AAC (tamaño original)", "picture.mp4", "missing.mp4"});
    QCOMPARE(run.status, 1);
    // Size and time vary with encoder and machine, so only their form is checked. The clip is
    // short enough that a single sample covers all 2.0 s.
    const QRegularExpression expected(QStringLiteral(
        "^picture\\.mp4: about [0-9.]+ kB, about [0-9]+ s to convert \\(measured on 2\\.0 s of it in 1 sample\\)\n"
        "missing\\.mp4: no estimate: no such file\n"
        "total: about [0-9.]+ kB for 1 of 2 files\n$"));
    QVERIFY2(expected.match(run.output).hasMatch(), qPrintable(run.output + run.errors));
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

    // For scripts: the figures themselves, unrounded, and the reason where there are none.
    const Run json = velmora({"--estimate", "--json", "--preset", "MP4 H.264 + AAC (tamaño original)", "picture.mp4",
                              "missing.mp4", "surround.mkv"});
    QCOMPARE(json.status, 1);
    // Text that does not parse gives an empty array, which the size check below catches.
    const QJsonArray files = QJsonDocument::fromJson(json.output.toUtf8()).array();
    QCOMPARE(files.size(), 3);
    const QJsonObject picture = files.at(0).toObject();
    QCOMPARE(picture.value("file").toString(), QStringLiteral("picture.mp4"));
    QCOMPARE(picture.value("basis").toString(), QStringLiteral("samples"));
    QVERIFY(picture.value("bytes").toInteger() > 1000);
    QVERIFY(picture.value("seconds").toDouble() > 0);
    QCOMPARE(picture.value("samples").toInt(), 1);
    QCOMPARE(files.at(1).toObject().value("error").toString(), QStringLiteral("no such file"));
    // A missing key would read as 0, so its absence is checked directly: a script must be able to
    // tell no estimate from an estimate of zero.
    QVERIFY(!files.at(1).toObject().contains("bytes"));
    QCOMPARE(files.at(2).toObject().value("error").toString(),
             QStringLiteral("the source has no video stream, and this format writes video"));
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// Creates a QCoreApplication, so the test itself needs no display either.
QTEST_GUILESS_MAIN(tst_SourceInformation)
#include "tst_sourceinformation.moc"
