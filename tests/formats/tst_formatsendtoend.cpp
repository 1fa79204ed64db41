#include "avc.h"
#include "commandline.h"
#include "converterlock.h"
#include "encoderset.h"
#include "joboptions.h"
#include "mediatools.h"
#include "optioncatalogues.h"
#include "presettable.h"
#include "requestassembly.h"
#include "translatearguments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

Q_DECLARE_METATYPE(WindowChoices)

namespace {

// A conversion of the tiny clip takes well under a second; this only stops a
// hung converter from holding the whole run.
constexpr int ConversionGuardMs = 60000;

// What the converter says it writes for a request: the codec of each encoder it
// hands to FFmpeg, and its notes, which document every name it changed.
struct Intended
{
    QString videoCodec;
    QString audioCodec;
    QStringList notes;
};

Intended intendedBy(const JobOptions &asked, const EncoderSet &encoders)
{
    const QStringList words = SplitCommandLine(ComposeCommandLine(QStringLiteral("avformat.dll"), asked, true));
    std::vector<std::string> legacy;
    for (qsizetype i = 1; i < words.size(); ++i)
        legacy.push_back(words.at(i).toStdString());
    const Translation translation = TranslateArguments(legacy, encoders);

    Intended intended;
    for (std::size_t i = 0; i + 1 < translation.arguments.size(); ++i) {
        const std::string &option = translation.arguments[i];
        if (option != "-c:v" && option != "-c:a")
            continue;
        const std::string &encoder = translation.arguments[i + 1];
        const QString codec = QString::fromStdString(encoders.codecOf(encoder).value_or(encoder));
        (option == "-c:v" ? intended.videoCodec : intended.audioCodec) = codec;
    }
    for (const std::string &note : translation.notes)
        intended.notes << QString::fromStdString(note);
    return intended;
}

// The codec found must be the one asked, or the converter's substitute for it,
// and a substitute must be one the converter reported.
bool codecMatches(const QString &found, const QString &asked, const QString &intended, const QString &legacySwitch,
                  const QStringList &notes)
{
    if (found != intended)
        return false;
    if (found == asked)
        return true;
    const QString noted = legacySwitch + u' ' + asked + QStringLiteral(" -> ");
    for (const QString &note : notes)
        if (note.startsWith(noted))
            return true;
    return false;
}

} // namespace

class TestFormatsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void conversion_data();
    void conversion();

private:
    // Held from before the first test until the end: see ConverterProcessesLock.
    ConverterProcessesLock m_converterLock;
    QTemporaryDir m_work;
    QString m_applicationFolder;
    QString m_sourceFile;
    EncoderSet m_encoders;
};

void TestFormatsEndToEnd::initTestCase()
{
    QVERIFY(m_work.isValid());
    m_applicationFolder = m_work.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(m_applicationFolder));
    const QString converter = QStringLiteral(VELMORA_CONVERTER_FILE);
    QVERIFY2(QFileInfo::exists(converter), qPrintable(converter + QStringLiteral(" has not been built")));
    const QString installed = m_applicationFolder + QStringLiteral("/avformat.dll");
    QVERIFY(QFile::copy(converter, installed));
    QVERIFY(QFile::setPermissions(installed, QFile::permissions(converter)));

    const MediaTools::ToolRun encoderList =
        MediaTools::RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")});
    QVERIFY2(encoderList.succeeded, encoderList.errors.constData());
    m_encoders = EncoderSet(ParseEncoderList(encoderList.output.toStdString()));

    // Two seconds of a small picture with a tone: the smallest clip that still
    // exercises scaling, frame-rate change and resampling in every preset.
    QVERIFY(QDir().mkpath(m_work.filePath(QStringLiteral("source"))));
    m_sourceFile = m_work.filePath(QStringLiteral("source/clip.mp4"));
    MediaTools::ClipSpec clip;
    clip.videoSize = QSize(176, 144);
    clip.frameRate = 15;
    clip.videoCodec = QStringLiteral("mpeg4");
    clip.audioCodec = QStringLiteral("aac");
    const MediaTools::ToolRun made = MediaTools::MakeClip(m_sourceFile, clip);
    QVERIFY2(made.succeeded, made.errors.constData());
}

void TestFormatsEndToEnd::conversion_data()
{
    QTest::addColumn<WindowChoices>("choices");

    for (const Preset &preset : PresetTable::rows()) {
        WindowChoices choices;
        choices.format = preset.name;
        QTest::newRow(qPrintable(preset.name)) << choices;
    }

    WindowChoices mp4;
    mp4.format = OptionCatalogues::CustomFormat;
    mp4.videoCodec = QStringLiteral("mpeg4");
    mp4.videoBitrate = QStringLiteral("512");
    mp4.frameRate = QStringLiteral("25");
    mp4.frameSize = QStringLiteral("320x240");
    mp4.extension = QStringLiteral(".mp4");
    mp4.audioCodec = QStringLiteral("aac");
    mp4.audioBitrate = QStringLiteral("128");
    mp4.audioSamples = QStringLiteral("44100");
    mp4.mono = true;
    mp4.stereo = false;
    QTest::newRow("custom: MPEG-4 and mono AAC in .mp4") << mp4;

    WindowChoices mpeg2;
    mpeg2.format = OptionCatalogues::CustomFormat;
    mpeg2.videoCodec = QStringLiteral("mpeg2video");
    mpeg2.videoBitrate = QStringLiteral("1000");
    mpeg2.frameRate = QStringLiteral("25");
    mpeg2.frameSize = QStringLiteral("352x288");
    mpeg2.extension = QStringLiteral(".mpg");
    mpeg2.audioCodec = QStringLiteral("mp2");
    mpeg2.audioBitrate = QStringLiteral("192");
    mpeg2.audioSamples = QStringLiteral("48000");
    mpeg2.sameQuality = true;
    mpeg2.deinterlace = true;
    QTest::newRow("custom: MPEG-2 with both switches in .mpg") << mpeg2;

    WindowChoices wave;
    wave.format = OptionCatalogues::CustomFormat;
    wave.extension = QStringLiteral(".wav");
    wave.audioCodec = QStringLiteral("pcm_s16le");
    wave.audioSamples = QStringLiteral("22050");
    QTest::newRow("custom: sound only in .wav, video lists empty") << wave;
}

void TestFormatsEndToEnd::conversion()
{
    QFETCH(WindowChoices, choices);
    const QString destFolder = m_work.filePath(QStringLiteral("out/%1/").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(destFolder));
    choices.sourceFile = m_sourceFile;
    choices.fileTitle = QFileInfo(m_sourceFile).fileName();
    choices.destFolder = destFolder;

    // What the request asks of the converter, for checking the result.
    JobOptions asked;
    QVERIFY(AssembleRequest(choices.format, choices, asked));
    const QString destFile = asked.text(JobField::DestFile);
    QCOMPARE(QFileInfo(destFile).path() + u'/', destFolder);
    QVERIFY(QFileInfo(destFile).fileName().startsWith(QStringLiteral("clip.")));

    QTimer poll;
    AVC job(&poll, m_applicationFolder);
    QSignalSpy completions(&job, &AVC::Complete);
    // QSignalSpy cannot hold the message, which the event passes by reference.
    QStringList errors;
    connect(&job, &AVC::ErrorEvent, this, [&errors](QString &message) { errors << message; });

    QCOMPARE(ConvertWithPreset(choices.format, choices, job), RequestOutcome::Started);
    QTRY_VERIFY_WITH_TIMEOUT(!completions.isEmpty() || !errors.isEmpty(), ConversionGuardMs);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QCOMPARE(completions.size(), 1);

    QVERIFY2(QFileInfo(destFile).isFile(), qPrintable(destFile));
    const MediaTools::Probe probe = MediaTools::ProbeFile(destFile);
    QVERIFY2(probe.readable, qPrintable(destFile + u'\n' + QString::fromLocal8Bit(probe.errors)));

    const Intended intended = intendedBy(asked, m_encoders);
    const auto describe = [&](const QString &found) {
        return QStringLiteral("found %1; converter notes: %2").arg(found, intended.notes.join(u"; ")).toLocal8Bit();
    };

    const bool wantsVideo = !asked.text(JobField::VideoCodec).isEmpty() || !asked.text(JobField::VideoSize).isEmpty();
    if (wantsVideo) {
        const std::optional<MediaTools::ProbedStream> video = probe.first(QStringLiteral("video"));
        QVERIFY2(video.has_value(), "no video stream");
        if (const QString codec = asked.text(JobField::VideoCodec); !codec.isEmpty())
            QVERIFY2(codecMatches(video->codec, codec, intended.videoCodec, QStringLiteral("-vcodec"), intended.notes),
                     describe(video->codec).constData());
        if (const QString size = asked.text(JobField::VideoSize); !size.isEmpty())
            QCOMPARE(QStringLiteral("%1x%2").arg(video->width).arg(video->height), size);
    }

    const std::optional<MediaTools::ProbedStream> audio = probe.first(QStringLiteral("audio"));
    QVERIFY2(audio.has_value(), "no audio stream");
    if (const QString codec = asked.text(JobField::AudioCodec); !codec.isEmpty())
        QVERIFY2(codecMatches(audio->codec, codec, intended.audioCodec, QStringLiteral("-acodec"), intended.notes),
                 describe(audio->codec).constData());
    if (const QString channels = asked.text(JobField::AudioChannels); !channels.isEmpty())
        QCOMPARE(QString::number(audio->channels), channels);
}

QTEST_GUILESS_MAIN(TestFormatsEndToEnd)
#include "tst_formatsendtoend.moc"
