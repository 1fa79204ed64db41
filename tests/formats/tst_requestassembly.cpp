/*
 * Tests how the window's choices become a conversion job: the output name, the options of a preset
 * or of the custom format, and the handover to AVC. Most tests are table-driven, a _data function
 * filling rows that the test of the same name fetches. The request tests start from
 * customChoices(), change what they examine and pass it to AssembleRequest or ConvertWithPreset. A
 * job can carry values over from an earlier request, so several tests use filledJob(), whose
 * recognisable old values show what a request replaces and what it leaves alone. The AVC tests
 * point the job at an empty folder, so no converter runs.
 */
#include "avc.h"
#include "commandline.h"
#include "joboptions.h"
#include "optioncatalogues.h"
#include "presettable.h"
#include "requestassembly.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using ChoiceText = QString velmora::FormatChoices::*;
// Lets a data column hold the pointer; the macro has to stand outside any namespace. A pointer to
// member takes the type of the class that declares the member, so &WindowChoices::audioCodec must
// match this alias for a row to fit its column.
Q_DECLARE_METATYPE(ChoiceText)

namespace {

// A custom request that tests alter a field at a time. The mono, stereo, sameQuality and
// deinterlace flags keep their defaults, and customRequestComposes relies on that for its -ac 2
// and for the absence of -sameq. The folder ends in a slash because folder and name are expected
// joined as they stand: /salida/ and clip.mp4 give /salida/clip.mp4.
WindowChoices customChoices()
{
    WindowChoices choices;
    choices.format = OptionCatalogues::CustomFormat;
    choices.videoCodec = QStringLiteral("mpeg4");
    choices.videoBitrate = QStringLiteral("1500");
    choices.audioCodec = QStringLiteral("aac");
    choices.audioBitrate = QStringLiteral("128");
    choices.audioSamples = QStringLiteral("48000");
    choices.frameRate = QStringLiteral("29.97");
    choices.frameSize = QStringLiteral("320x240");
    choices.extension = QStringLiteral(".mp4");
    choices.sourceFile = QStringLiteral("/videos/clip.avi");
    choices.destFolder = QStringLiteral("/salida/");
    choices.fileTitle = QStringLiteral("clip.avi");
    return choices;
}

// A job as an earlier request might leave it. Each text holds its own index, old0, old1 and so on,
// so a leftover value tells which field it came from; both switches are on, so that a reset would
// show.
JobOptions filledJob()
{
    JobOptions job;
    for (std::size_t i = 0; i < JobFieldCount; ++i)
        job.texts[i] = QStringLiteral("old%1").arg(i);
    job.DeInterlace = job.SameQuality = true;
    return job;
}

} // namespace

class TestRequestAssembly : public QObject
{
    Q_OBJECT

private slots:
    void outputName_data();
    void outputName();
    void presetRequest_data();
    void presetRequest();
    void customRequestComposes();
    void customChannels_data();
    void customChannels();
    void customSwitches_data();
    void customSwitches();
    void customTextsPassUnchanged_data();
    void customTextsPassUnchanged();
    void notSupported_data();
    void notSupported();
    void notSupportedPrompt_data();
    void notSupportedPrompt();
    void convertWithPresetStartsTheJob();
    void convertWithPresetNotSupportedStartsNothing();
};

// The last four characters of the title go and the extension is appended, wherever the dot stands.
// clip.mpeg has nine characters, so "clip." remains and .avi makes clip..avi; movie.rm loses its e
// together with .rm. With exactly four characters the extension is all that remains, and with
// fewer the name is empty, extension included.
void TestRequestAssembly::outputName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("name");
    QTest::newRow("three-letter extension") << "clip.avi" << ".mp4" << "clip.mp4";
    QTest::newRow(".mpeg keeps its dot") << "clip.mpeg" << ".avi" << "clip..avi";
    QTest::newRow(".rm loses a letter of the base") << "movie.rm" << ".avi" << "movi.avi";
    QTest::newRow("four characters") << "a.rm" << ".avi" << ".avi";
    QTest::newRow("three characters") << "a.b" << ".avi" << "";
    QTest::newRow("empty title") << "" << ".avi" << "";
    QTest::newRow("empty extension") << "clip.avi" << "" << "clip";
    QTest::newRow("spaces kept") << "my clip.wav" << ".mp3" << "my clip.mp3";
    QTest::newRow("non-ASCII title") << QString::fromUtf8("canción.ogg") << ".mp3" << QString::fromUtf8("canción.mp3");
}

void TestRequestAssembly::outputName()
{
    QFETCH(QString, title);
    QFETCH(QString, extension);
    QFETCH(QString, name);
    QCOMPARE(OutputName(title, extension), name);
}

// The extension comes from the preset, not from the choices, whose .mp4 appears in no expected
// path. A title under four characters gives an empty name, so the destination is the bare folder,
// and the request is still accepted.
void TestRequestAssembly::presetRequest_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("destFile");
    QTest::newRow("AVI from .mpeg") << "AVI (MPEG4-XviD-Compatible)" << "clip.mpeg" << "/salida/clip..avi";
    QTest::newRow("RM from .avi") << "RM (RealONE/RealPlayer)" << "clip.avi" << "/salida/clip.rm";
    QTest::newRow("MP3 from .rm") << "iPOD Nano (MP3)" << "movie.rm" << "/salida/movi.mp3";
    QTest::newRow("four-character title") << "3GP (for Mobile)" << "a.rm" << "/salida/.3gp";
    QTest::newRow("short title gives the folder") << "Zune WMV" << "a.b" << "/salida/";
}

void TestRequestAssembly::presetRequest()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, destFile);
    // The custom texts stay filled in: one that leaked into the job would make its option text
    // differ from that of presetOnly below.
    WindowChoices choices = customChoices();
    choices.fileTitle = title;
    choices.sourceFile = QStringLiteral("/videos/") + title;

    JobOptions job;
    QVERIFY(AssembleRequest(name, choices, job));
    QCOMPARE(job.text(JobField::SourceFile), choices.sourceFile);
    QCOMPARE(job.text(JobField::DestFile), destFile);

    // Only the preset's own options: the custom panels are not read for a preset.
    JobOptions presetOnly;
    PresetTable::ApplyPreset(name, presetOnly);
    QCOMPARE(ComposeOptionText(job, true), ComposeOptionText(presetOnly, true));
}

// Pins the order and spelling of the composed options, down to the trailing blank. The second
// request reuses the job with an empty extension: it is accepted, and its destination replaces the
// first one.
void TestRequestAssembly::customRequestComposes()
{
    JobOptions job;
    WindowChoices choices = customChoices();
    QVERIFY(AssembleRequest(OptionCatalogues::CustomFormat, choices, job));
    QCOMPARE(ComposeOptionText(job, true),
             QStringLiteral("-y -b 1500 -r 29.97 -s 320x240 -vcodec mpeg4 -acodec aac -ab 128 -ar 48000 -ac 2 "));
    QCOMPARE(job.text(JobField::SourceFile), QStringLiteral("/videos/clip.avi"));
    QCOMPARE(job.text(JobField::DestFile), QStringLiteral("/salida/clip.mp4"));

    choices.extension.clear();
    QVERIFY(AssembleRequest(OptionCatalogues::CustomFormat, choices, job));
    QCOMPARE(job.text(JobField::DestFile), QStringLiteral("/salida/clip"));
}

// With neither flag set the field is not written. AudioChannels is the text at index 19, hence
// old19 from filledJob(); adding or moving a job field ahead of it changes that expected value.
void TestRequestAssembly::customChannels_data()
{
    QTest::addColumn<bool>("mono");
    QTest::addColumn<bool>("stereo");
    QTest::addColumn<QString>("channels");
    QTest::newRow("mono") << true << false << "1";
    QTest::newRow("stereo") << false << true << "2";
    QTest::newRow("neither keeps the old value") << false << false << "old19";
}

// Checks the channel rule twice: through ApplyCustomFormat, which returns the extension, and
// through the whole of AssembleRequest, whose destination ends in that extension.
void TestRequestAssembly::customChannels()
{
    QFETCH(bool, mono);
    QFETCH(bool, stereo);
    QFETCH(QString, channels);
    WindowChoices choices = customChoices();
    choices.mono = mono;
    choices.stereo = stereo;
    JobOptions job = filledJob();
    QCOMPARE(ApplyCustomFormat(choices, job), QStringLiteral(".mp4"));
    QCOMPARE(job.text(JobField::AudioChannels), channels);

    // Refilled so that the second check cannot pass on what the first call wrote.
    job = filledJob();
    QVERIFY(AssembleRequest(OptionCatalogues::CustomFormat, choices, job));
    QCOMPARE(job.text(JobField::AudioChannels), channels);
    QCOMPARE(job.text(JobField::DestFile), QStringLiteral("/salida/clip.mp4"));
}

// The custom format turns switches on but does not turn them off. In the second row the XviD
// preset leaves both set on the job, and the unchecked custom request after it still composes
// -sameq and -deinterlace. The other rows start from a fresh job, where each switch follows its
// own flag.
void TestRequestAssembly::customSwitches_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("sameQuality");
    QTest::addColumn<bool>("deinterlace");
    QTest::addColumn<bool>("sameQualityAfter");
    QTest::addColumn<bool>("deinterlaceAfter");
    QTest::newRow("unchecked after a finished conversion") << "" << false << false << false << false;
    QTest::newRow("unchecked after a rejected XviD request")
        << "AVI (MPEG4-XviD-Best Quality)" << false << false << true << true;
    QTest::newRow("Misma Calidad checked") << "" << true << false << true << false;
    QTest::newRow("Desentrelazado checked") << "" << false << true << false << true;
    QTest::newRow("both checked") << "" << true << true << true << true;
}

void TestRequestAssembly::customSwitches()
{
    QFETCH(QString, before);
    QFETCH(bool, sameQuality);
    QFETCH(bool, deinterlace);
    QFETCH(bool, sameQualityAfter);
    QFETCH(bool, deinterlaceAfter);
    JobOptions job;
    // Puts the earlier request through the same job, so that its switches carry over into the
    // custom one; an empty name leaves the job fresh.
    if (!before.isEmpty())
        QVERIFY(AssembleRequest(before, customChoices(), job));
    WindowChoices choices = customChoices();
    choices.sameQuality = sameQuality;
    choices.deinterlace = deinterlace;
    QVERIFY(AssembleRequest(OptionCatalogues::CustomFormat, choices, job));
    QCOMPARE(job.SameQuality, sameQualityAfter);
    QCOMPARE(job.DeInterlace, deinterlaceAfter);
    // Checks the option text as well as the flags, so that neither can change without the other.
    const QString text = ComposeOptionText(job, false);
    QCOMPARE(text.contains(QStringLiteral("-sameq")), sameQualityAfter);
    QCOMPARE(text.contains(QStringLiteral("-deinterlace")), deinterlaceAfter);
}

// Texts go into the job as they stand, the leading blank of " 25" included. An empty text is
// written too, unlike the channels, which keep the old value when neither flag is set.
void TestRequestAssembly::customTextsPassUnchanged_data()
{
    QTest::addColumn<ChoiceText>("choice");
    QTest::addColumn<QString>("value");
    QTest::addColumn<JobField>("jobField");
    QTest::newRow("audio codec ac3") << &WindowChoices::audioCodec << "ac3" << JobField::AudioCodec;
    QTest::newRow("typed frame size") << &WindowChoices::frameSize << "300x200" << JobField::VideoSize;
    QTest::newRow("blank kept") << &WindowChoices::frameRate << " 25" << JobField::VideoFrameRate;
    QTest::newRow("empty video codec clears") << &WindowChoices::videoCodec << "" << JobField::VideoCodec;
    QTest::newRow("empty video bitrate clears") << &WindowChoices::videoBitrate << "" << JobField::VideoBitrate;
    QTest::newRow("empty audio bitrate clears") << &WindowChoices::audioBitrate << "" << JobField::AudioBitrate;
    QTest::newRow("empty sample rate clears") << &WindowChoices::audioSamples << "" << JobField::AudioSamples;
}

void TestRequestAssembly::customTextsPassUnchanged()
{
    QFETCH(ChoiceText, choice);
    QFETCH(QString, value);
    QFETCH(JobField, jobField);
    WindowChoices choices = customChoices();
    // The row's pointer selects which text to change, so one test body serves all the fields.
    choices.*choice = value;

    // The job held a value from an earlier request that the empty text replaces.
    JobOptions job = filledJob();
    QVERIFY(AssembleRequest(OptionCatalogues::CustomFormat, choices, job));
    QCOMPARE(job.text(jobField), value);
    // The options the custom format never touches stay as they were.
    QCOMPARE(job.text(JobField::GroupOfPictureSize), filledJob().text(JobField::GroupOfPictureSize));
    QCOMPARE(job.text(JobField::ForceFormat), filledJob().text(JobField::ForceFormat));
}

// Format names match exactly: a different case or a trailing blank is enough to refuse a name that
// otherwise exists.
void TestRequestAssembly::notSupported_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty format text") << "";
    QTest::newRow("custom in lower case") << "formato personalizado";
    QTest::newRow("custom with a trailing blank") << "Formato Personalizado ";
    QTest::newRow("preset in lower case") << "mp3 sound (mp3)";
    QTest::newRow("unknown") << "Betamax";
}

// A refused request must leave the job as it was. The job starts filled, so that clearing a field
// would be noticed as well as writing one.
void TestRequestAssembly::notSupported()
{
    QFETCH(QString, name);
    const JobOptions before = filledJob();
    JobOptions job = before;
    QVERIFY(!AssembleRequest(name, customChoices(), job));
    QCOMPARE(job, before);
}

// The name goes between fixed texts as it is, with no special case for an empty one.
void TestRequestAssembly::notSupportedPrompt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("empty name: two blanks meet") << "" << QString::fromUtf8("Error:  no está definido.");
    QTest::newRow("a name") << "Betamax" << QString::fromUtf8("Error: Betamax no está definido.");
}

void TestRequestAssembly::notSupportedPrompt()
{
    QFETCH(QString, name);
    QFETCH(QString, prompt);
    QCOMPARE(NotSupportedPrompt(name), prompt);
    QCOMPARE(NotSupportedTitle, QStringLiteral("No es soportado"));
}

// The job has no converter in its folder, so the request comes back as the
// job's own complaint: proof that ConvertMedia was asked, with a destination.
void TestRequestAssembly::convertWithPresetStartsTheJob()
{
    // Left empty, so that the search for avformat.dll fails before a converter could start.
    QTemporaryDir applicationFolder;
    QVERIFY(applicationFolder.isValid());
    // Declared ahead of the job that receives its address, so that it is destroyed after the job.
    QTimer poll;
    AVC job(&poll, applicationFolder.path());
    // QSignalSpy cannot hold the message, which the event passes by reference.
    QStringList errors;
    // Sender and receiver share a thread, so the lambda runs during the emission and errors can be
    // read as soon as the call returns, without an event loop.
    connect(&job, &AVC::ErrorEvent, this, [&errors](QString &message) { errors << message; });
    QSignalSpy completions(&job, &AVC::Complete);

    // Started means that the request was accepted and handed to the job, not that a conversion is
    // under way: the job's complaint arrives within this same call.
    QCOMPARE(ConvertWithPreset(QStringLiteral("MP3 Sound (MP3)"), customChoices(), job), RequestOutcome::Started);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0), QStringLiteral("Unable to locate avformat.dll"));
    QCOMPARE(completions.size(), 0);

    // The short title leaves DestFile at the folder, which is still a destination.
    WindowChoices shortTitle = customChoices();
    shortTitle.fileTitle = QStringLiteral("a.b");
    // The same job takes another request after its failure, and complains of the library again,
    // not of the destination, which is /salida/ here.
    QCOMPARE(ConvertWithPreset(OptionCatalogues::CustomFormat, shortTitle, job), RequestOutcome::Started);
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.at(1), QStringLiteral("Unable to locate avformat.dll"));
}

// A refused name must leave the job's signals, timer and options alone. Signals and timer are
// checked first, because the direct ConvertMedia call at the end provokes an error of its own.
void TestRequestAssembly::convertWithPresetNotSupportedStartsNothing()
{
    QTemporaryDir applicationFolder;
    QVERIFY(applicationFolder.isValid());
    QTimer poll;
    AVC job(&poll, applicationFolder.path());
    QStringList errors;
    connect(&job, &AVC::ErrorEvent, this, [&errors](QString &message) { errors << message; });
    QSignalSpy converting(&job, &AVC::Converting);
    QSignalSpy completions(&job, &AVC::Complete);

    QCOMPARE(ConvertWithPreset(QString(), customChoices(), job), RequestOutcome::NotSupported);
    // Counts cannot be negative, so a zero sum means that all three are zero.
    QCOMPARE(errors.size() + converting.size() + completions.size(), 0);
    QVERIFY(!poll.isActive());

    // Nothing was assigned: with no source the job complains about the source first.
    job.ConvertMedia(true);
    QCOMPARE(errors.size(), 1);
    // The library is absent here too: had the request assigned its source and destination, the
    // complaint would be about avformat.dll, as in the previous test.
    QCOMPARE(errors.at(0), QStringLiteral("No source filename defined"));
}

QTEST_GUILESS_MAIN(TestRequestAssembly)
#include "tst_requestassembly.moc"
