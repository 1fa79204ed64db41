/*
 * Checks the preset table and what applying a preset does to a job's options. One test reads the
 * rows themselves; the others call ApplyPreset and then inspect either the job's fields or the
 * option text composed from them. A preset writes only the fields its row names, so the starting
 * state of the job matters: tests begin from an empty job, from one filled with recognisable old
 * values, or from one another preset has already changed. Each test builds its own job, and
 * nothing carries over between them.
 */
#include "commandline.h"
#include "joboptions.h"
#include "presettable.h"

#include <QSet>
#include <QTest>

#include <utility>

// Lets a whole row be a data column, so the tests below run once per preset and report under its
// name.
Q_DECLARE_METATYPE(Preset)

namespace {

// The converter switch each text option becomes; the options a preset may
// never touch are included so that a stray assignment shows up.
const QList<std::pair<JobField, QString>> &switchTexts()
{
    static const QList<std::pair<JobField, QString>> texts{
        {JobField::VideoBitrate, "-b"},        {JobField::VideoFrameRate, "-r"},
        {JobField::VideoSize, "-s"},           {JobField::VideoCodec, "-vcodec"},
        {JobField::VideoFourCCTag, "-vtag"},   {JobField::VideoAspectRatio, "-aspect"},
        {JobField::VideoBitrateTolerance, "-bt"}, {JobField::ForceFormat, "-f"},
        {JobField::TargetFormat, "-target"},   {JobField::RateControlBuffer, "-bufsize"},
        {JobField::GroupOfPictureSize, "-g"},  {JobField::VideoQuantiserScale, "-qscale"},
        {JobField::MaxVideoBitrate, "-maxrate"}, {JobField::AudioCodec, "-acodec"},
        {JobField::AudioFourCCTag, "-atag"},   {JobField::AudioBitrate, "-ab"},
        {JobField::AudioSamples, "-ar"},       {JobField::AudioChannels, "-ac"},
    };
    return texts;
}

// Gives an empty string for a field without a switch in the list, such as the source file. words()
// never yields an empty word, so a preset that set such a field would fail the lookup in
// rowComposesItsOwnOptions.
QString switchOf(JobField field)
{
    for (const auto &[f, text] : switchTexts())
        if (f == field)
            return text;
    return {};
}

// A job whose every option holds something, as after a request that was
// rejected before the converter ran.
JobOptions filledJob()
{
    // Each text gets a different value ("old0", "old1" and so on), so a value moved from one field
    // to another shows as well as one overwritten. The two switches keep their defaults, and the
    // test that compares them with the row counts on those being off.
    JobOptions job;
    for (std::size_t i = 0; i < JobFieldCount; ++i)
        job.texts[i] = QStringLiteral("old%1").arg(i);
    return job;
}

// Splits at blanks and drops the empty word after the trailing blank: "-acodec mp3 " becomes two
// words. A value with a blank inside would be cut in two and no longer match its row.
QStringList words(const QString &optionText)
{
    return optionText.split(u' ', Qt::SkipEmptyParts);
}

} // namespace

class TestPresetTable : public QObject
{
    Q_OBJECT

private slots:
    void table();
    void rowComposesItsOwnOptions_data();
    void rowComposesItsOwnOptions();
    void rowLeavesOtherOptionsAlone_data();
    void rowLeavesOtherOptionsAlone();
    void nonPresetNames_data();
    void nonPresetNames();
    void rejectedRequestValuesAreInherited();
    void finishedConversionLeavesOnlyTheRow();
    void valuesAsWritten_data();
    void valuesAsWritten();
};

void TestPresetTable::table()
{
    const QList<Preset> &all = PresetTable::rows();
    // The table holds the device presets first and today's targets after them. The two parts obey
    // opposite rules on the target field, so they are checked separately.
    const QList<Preset> rows = all.first(PresetTable::DevicePresetCount);
    QCOMPARE(PresetTable::DevicePresetCount, 28);
    QCOMPARE(rows.first().name, QStringLiteral("AVI (MPEG4-DivX-Compatible)"));
    QCOMPARE(rows.last().name, QStringLiteral("MP3 Sound (MP3)"));

    // Today's targets each name only the converter's recipe, and never a switch,
    // so that what a device preset left in the job cannot change them.
    QSet<QString> recipes;
    // A recipe may belong to one preset only; the set catches a row copied without changing its
    // target.
    for (const Preset &preset : all.mid(PresetTable::DevicePresetCount)) {
        QVERIFY2(!preset.switchesOn, qPrintable(preset.name));
        QCOMPARE(preset.texts.size(), 1);
        QCOMPARE(preset.texts.first().first, JobField::TargetFormat);
        QVERIFY2(!recipes.contains(preset.texts.first().second), qPrintable(preset.name));
        recipes.insert(preset.texts.first().second);
        QVERIFY2(preset.extension.startsWith(u'.'), qPrintable(preset.name));
    }

    QSet<QString> names;
    for (const Preset &preset : rows) {
        QVERIFY2(!names.contains(preset.name), qPrintable(preset.name));
        names.insert(preset.name);
        QVERIFY2(preset.extension.startsWith(u'.'), qPrintable(preset.name));
        // Started afresh for each preset, since a field may recur between rows but not within one.
        // A repeated field would also upset the composed-text test, which removes one switch for
        // each entry.
        QSet<JobField> fields;
        for (const auto &[field, value] : preset.texts) {
            QVERIFY2(!fields.contains(field), qPrintable(preset.name));
            fields.insert(field);
            // An empty text puts no switch on the command line, so a row carrying one would
            // promise an option that never appears.
            QVERIFY2(!value.isEmpty(), qPrintable(preset.name));
            // The request sets these, and no preset uses the tags or the target.
            QVERIFY(field != JobField::SourceFile && field != JobField::DestFile);
            QVERIFY(field != JobField::TargetFormat && field != JobField::VideoFourCCTag
                    && field != JobField::AudioFourCCTag);
        }
    }
    // Continues with the names gathered from the device presets, which makes a name unique across
    // the whole table and not just within its part.
    for (const Preset &preset : all.mid(PresetTable::DevicePresetCount)) {
        QVERIFY2(!names.contains(preset.name), qPrintable(preset.name));
        names.insert(preset.name);
    }
    // The custom format stands in the window's list but has no row, so looking it up must find
    // nothing.
    QVERIFY(!names.contains(QStringLiteral("Formato Personalizado")));
}

void TestPresetTable::rowComposesItsOwnOptions_data()
{
    QTest::addColumn<Preset>("preset");
    for (const Preset &preset : PresetTable::rows())
        QTest::newRow(qPrintable(preset.name)) << preset;
}

// From an empty job, the command line carries exactly the row's options, each
// with its own switch and its value as written, and the two switches only
// when the row turns them on.
void TestPresetTable::rowComposesItsOwnOptions()
{
    QFETCH(Preset, preset);
    JobOptions job;
    const std::optional<QString> extension = PresetTable::ApplyPreset(preset.name, job);
    QVERIFY(extension.has_value());
    QCOMPARE(*extension, preset.extension);

    // The words are struck off as they are accounted for. For "iPOD Nano (MP3)" the list starts as
    // -acodec, mp3 and is empty after its single entry.
    QStringList remaining = words(ComposeOptionText(job, false));
    for (const auto &[field, value] : preset.texts) {
        // Compares whole words, so looking for "-b" does not stop at "-bt" or "-bufsize".
        const qsizetype at = remaining.indexOf(switchOf(field));
        // Also requires a word after the switch, which keeps the access to its value in range.
        QVERIFY2(at >= 0 && at + 1 < remaining.size(), qPrintable(switchOf(field)));
        QCOMPARE(remaining.at(at + 1), value);
        remaining.remove(at, 2);
    }
    // These two switches stand alone without a value, so they are removed as single words, and
    // both must agree with the row's one flag.
    for (const QString &flag : {QStringLiteral("-deinterlace"), QStringLiteral("-sameq")}) {
        QCOMPARE(remaining.contains(flag), preset.switchesOn);
        remaining.removeAll(flag);
    }
    // Anything left over is an option the row did not ask for.
    QVERIFY2(remaining.isEmpty(), qPrintable(remaining.join(u' ')));
}

void TestPresetTable::rowLeavesOtherOptionsAlone_data()
{
    rowComposesItsOwnOptions_data();
}

// Applies each row to a job full of old values and compares field by field with a copy taken
// beforehand. This catches a preset that clears or changes something outside its row, which an
// empty job could not show.
void TestPresetTable::rowLeavesOtherOptionsAlone()
{
    QFETCH(Preset, preset);
    const JobOptions before = filledJob();
    JobOptions job = before;
    QVERIFY(PresetTable::ApplyPreset(preset.name, job).has_value());

    QSet<JobField> assigned;
    for (const auto &[field, value] : preset.texts)
        assigned.insert(field);
    // Walks all fields by number, including the source and destination files, so a newly added
    // field is covered without changing the test. The cast relies on the fields being numbered
    // from 0 without gaps.
    for (std::size_t i = 0; i < JobFieldCount; ++i) {
        const auto field = static_cast<JobField>(i);
        if (!assigned.contains(field))
            QCOMPARE(job.text(field), before.text(field));
    }
    QCOMPARE(job.DeInterlace, preset.switchesOn);
    QCOMPARE(job.SameQuality, preset.switchesOn);

    // A preset never turns a switch off.
    JobOptions switchedOn;
    switchedOn.DeInterlace = switchedOn.SameQuality = true;
    PresetTable::ApplyPreset(preset.name, switchedOn);
    QVERIFY(switchedOn.DeInterlace && switchedOn.SameQuality);
}

// The names differ from real ones by case, by a blank at either end or by a missing part, because
// the lookup has to be exact.
void TestPresetTable::nonPresetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("lower case") << "mp3 sound (mp3)";
    QTest::newRow("upper case") << "MP3 SOUND (MP3)";
    QTest::newRow("leading blank") << " MP3 Sound (MP3)";
    QTest::newRow("trailing blank") << "MP3 Sound (MP3) ";
    QTest::newRow("prefix only") << "MP3 Sound";
    QTest::newRow("empty") << "";
    QTest::newRow("custom format") << "Formato Personalizado";
    QTest::newRow("extension") << ".mp3";
}

void TestPresetTable::nonPresetNames()
{
    QFETCH(QString, name);
    const JobOptions before = filledJob();
    JobOptions job = before;
    // Failure has two parts: no extension is returned, and the job is left exactly as it was.
    QCOMPARE(PresetTable::ApplyPreset(name, job), std::nullopt);
    QCOMPARE(job, before);
}

void TestPresetTable::rejectedRequestValuesAreInherited()
{
    // A request that never reached the converter leaves its values in the job.
    JobOptions job;
    QVERIFY(PresetTable::ApplyPreset(QStringLiteral("Zune MPEG-4 AVC"), job));
    // This row sets the audio codec alone, as the next test shows. The group size, video codec,
    // frame size and audio bitrate found below must therefore come from the preset applied before
    // it.
    QVERIFY(PresetTable::ApplyPreset(QStringLiteral("iPOD Nano (MP3)"), job));
    const QString text = ComposeOptionText(job, false);
    // The blank after the value belongs to the search: without it "-g 250" would also match a
    // longer number such as 2500.
    QVERIFY2(text.contains(QStringLiteral("-g 250 ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("-vcodec h264 ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("-s 320x240 ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("-acodec mp3 ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("-ab 64 ")), qPrintable(text));
}

void TestPresetTable::finishedConversionLeavesOnlyTheRow()
{
    // A finished conversion has cleared the job: a fresh value stands for that.
    JobOptions job;
    QCOMPARE(PresetTable::ApplyPreset(QStringLiteral("iPOD Nano (MP3)"), job), QStringLiteral(".mp3"));
    // Compares the whole text, trailing blank included, so options that are empty must leave no
    // trace.
    QCOMPARE(ComposeOptionText(job, false), QStringLiteral("-acodec mp3 "));
}

// Each row names one piece of text that must appear and one that must not. The blank after "-b"
// and "-s" keeps them from matching longer switches such as "-bt" or "-sameq", while "-vcodec"
// without a blank rules out any video codec.
void TestPresetTable::valuesAsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("contains");
    QTest::addColumn<QString>("lacks");
    QTest::newRow("WAVE keeps its odd sample rate") << "WAVE Sound (WAV)" << "-ar 41000 " << "-ar 44100";
    QTest::newRow("MP3 sample rate") << "MP3 Sound (MP3)" << "-ar 44100 " << "-vcodec";
    QTest::newRow("QuickTime has no video codec") << "QuickTime MOV" << "-s 320x240 " << "-vcodec";
    QTest::newRow("MPEG best has no size") << "MPEG (Best Quality)" << "-vcodec mpeg1video " << "-s ";
    QTest::newRow("MPEG best has no bitrate") << "MPEG (Best Quality)" << "-r 29.97 " << "-b ";
    QTest::newRow("MPEG compatible has no size") << "MPEG (Max Compatible)" << "-ar 44100 " << "-s ";
    QTest::newRow("MPEG compatible has no bitrate") << "MPEG (Max Compatible)" << "-ac 2 " << "-b ";
    QTest::newRow("FLV is mono") << "FLV (Flash Live Video)" << "-ac 1 " << "-ac 2";
}

void TestPresetTable::valuesAsWritten()
{
    QFETCH(QString, name);
    QFETCH(QString, contains);
    QFETCH(QString, lacks);
    JobOptions job;
    QVERIFY(PresetTable::ApplyPreset(name, job));
    const QString text = ComposeOptionText(job, false);
    QVERIFY2(text.contains(contains), qPrintable(text));
    QVERIFY2(!text.contains(lacks), qPrintable(text));
}

// Runs the tests without creating an application object, so code called from here cannot count on
// one.
QTEST_APPLESS_MAIN(TestPresetTable)
#include "tst_presettable.moc"
