// The settings table: the stored keys and first-start values are the ones
// stored files and the command line's help have always used, and each kind
// reads exactly the texts it should.
#include "settingstable.h"

#include <QTest>
#include <QThread>

#include <algorithm>

using velmora::Setting;
using velmora::SettingKind;

// Columns and QFETCH carry values through Qt's metatype system, so both optional types are
// declared here for the expected results of readFlag and readCount.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Finds a row by its stored path. The reference points into the table itself, not into the local
// span, so it outlives this call. An unknown path ends the whole run through qFatal, so a mistyped
// path can't pass as a missing value.
const Setting &setting(const QString &path)
{
    const std::span<const Setting> table = velmora::settingsTable();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&path](const Setting &s) { return s.path() == path; });
    if (found == table.end())
        qFatal("no setting %s", qPrintable(path));
    return *found;
}

} // namespace

// Most tests are driven by data: Qt Test calls a slot ending in _data first, then runs the slot of
// the same name once for each row it added. A failed QCOMPARE or QVERIFY returns from the slot, so
// later lines can rely on the earlier checks.
class TestSettingsTable : public QObject
{
    Q_OBJECT

private slots:
    void storedKeys_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("firstStart");

        // The order here is part of the test, since storedKeys uses the position as an index into
        // the settings table. "Options/Op9" stands ninth and is therefore compared with row 8; a
        // setting added in the middle shifts all rows after it.
        const char *const rows[][2] = {
            {"Options/Op1", "AVI (MPEG4-XviD-Best Quality)"},
            {"Options/Op2", "mpeg4"},
            {"Options/Op3", "360"},
            {"Options/Op4", "mp2"},
            {"Options/Op5", "128"},
            {"Options/Op6", "44100"},
            {"Options/Op7", "29.97"},
            {"Options/Op8", "320x240"},
            {"Options/Op9", "0"},
            {"Options/Op10", "0"},
            {"Options/Op11", "False"},
            {"Options/Op12", "True"},
            {"Options/Op13", ".avi"},
            {"Queue/Jobs", ""},
        };
        int row = 0;
        for (const auto &[path, firstStart] : rows) {
            QTest::newRow(path) << row << QString::fromLatin1(path) << QString::fromLatin1(firstStart);
            ++row;
        }
    }

    void storedKeys()
    {
        QFETCH(int, row);
        QFETCH(QString, path);
        QFETCH(QString, firstStart);
        // The size is compared before the table is indexed, because a span doesn't have to check
        // its bounds: a table that is too short fails here instead of being read past its end. An
        // added setting fails here too, until it gets a row above.
        QCOMPARE(int(velmora::settingsTable().size()), 14);
        QCOMPARE(velmora::settingsTable()[row].path(), path);
        QCOMPARE(QString(velmora::settingsTable()[row].firstStart), firstStart);
    }

    void firstStartChoices()
    {
        // The same first-start values as in storedKeys, now in parsed form: "0" and "False" have
        // become false, "True" has become true. Designated initialisers must follow the order in
        // which FormatChoices declares its members.
        const velmora::FormatChoices expected{.format = QStringLiteral("AVI (MPEG4-XviD-Best Quality)"),
                                              .videoCodec = QStringLiteral("mpeg4"),
                                              .videoBitrate = QStringLiteral("360"),
                                              .audioCodec = QStringLiteral("mp2"),
                                              .audioBitrate = QStringLiteral("128"),
                                              .audioSamples = QStringLiteral("44100"),
                                              .frameRate = QStringLiteral("29.97"),
                                              .frameSize = QStringLiteral("320x240"),
                                              .extension = QStringLiteral(".avi"),
                                              .sameQuality = false,
                                              .deinterlace = false,
                                              .mono = false,
                                              .stereo = true};
        QVERIFY(velmora::firstStartChoices() == expected);
    }

    // Every row keeps a value of its own: no two rows write into one.
    void eachRowKeepsItsOwnValue()
    {
        velmora::FormatChoices marked;
        int index = 0;
        // Writes each row's index through its text pointer. The index also advances on rows
        // without one, so the extension in row 12 receives "12", not "8".
        for (const Setting &s : velmora::settingsTable()) {
            if (s.text)
                marked.*s.text = QString::number(index);
            ++index;
        }
        QStringList texts{marked.format, marked.videoCodec, marked.videoBitrate, marked.audioCodec,
                          marked.audioBitrate, marked.audioSamples, marked.frameRate, marked.frameSize,
                          marked.extension};
        // If rows 0 and 1 shared a member, the later write would win: that member would hold "1"
        // and the other would lack its number.
        QCOMPARE(texts, (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "12"}));
        // A bool can't hold a row number, so the flag rows are checked by comparing their member
        // pointers directly.
        QCOMPARE(setting(QStringLiteral("Options/Op9")).flag, &velmora::FormatChoices::sameQuality);
        QCOMPARE(setting(QStringLiteral("Options/Op10")).flag, &velmora::FormatChoices::deinterlace);
        QCOMPARE(setting(QStringLiteral("Options/Op11")).flag, &velmora::FormatChoices::mono);
        QCOMPARE(setting(QStringLiteral("Options/Op12")).flag, &velmora::FormatChoices::stereo);
        const Setting &jobs = setting(QStringLiteral("Queue/Jobs"));
        // The job count has neither pointer, so code that writes through a row has to test for
        // null first, as the loop above does.
        QVERIFY(!jobs.text && !jobs.flag);
    }

    // An empty text is readable for the format but not for the extension, while a single blank is
    // readable even there: the check is for emptiness, without trimming.
    void readText_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("readable");

        QTest::newRow("format") << "Options/Op1" << "MP3 Sound (MP3)" << true;
        QTest::newRow("empty format") << "Options/Op1" << "" << true;
        QTest::newRow("blanks kept as typed") << "Options/Op3" << " 360 " << true;
        QTest::newRow("extension") << "Options/Op13" << ".mkv" << true;
        QTest::newRow("empty extension") << "Options/Op13" << "" << false;
        QTest::newRow("blank extension") << "Options/Op13" << " " << true;
    }

    void readText()
    {
        QFETCH(QString, path);
        QFETCH(QString, stored);
        QFETCH(bool, readable);
        const std::optional<QString> text = velmora::readText(setting(path), stored);
        QCOMPARE(text.has_value(), readable);
        // The optional is dereferenced only when a value is expected, which the line before has
        // confirmed. A readable text must come back unchanged, so " 360 " keeps its blanks.
        if (readable)
            QCOMPARE(*text, stored);
    }

    void readFlag_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<std::optional<bool>>("expected");

        // Two kinds of flag are covered. Op9 takes just 0 or 1, so "2", "-1" and "True" are
        // unreadable. Op11 takes True and False in either case, and numbers too, where anything
        // but zero is on: "-1" and "2.5" give true, "0.0" gives false. Both ignore blanks around
        // the text.
        const QString check = QStringLiteral("Options/Op9");
        const QString option = QStringLiteral("Options/Op11");
        // An empty optional stands for a text that can't be read. It differs from an optional
        // holding false, so a bad text can't pass for a flag that is off.
        const std::optional<bool> unreadable;
        QTest::newRow("check box 1") << check << "1" << std::optional(true);
        QTest::newRow("check box 0") << check << "0" << std::optional(false);
        QTest::newRow("check box with blanks") << check << " 1 " << std::optional(true);
        QTest::newRow("check box 2") << check << "2" << unreadable;
        QTest::newRow("check box -1") << check << "-1" << unreadable;
        QTest::newRow("check box True") << check << "True" << unreadable;
        QTest::newRow("check box empty") << check << "" << unreadable;
        QTest::newRow("option True") << option << "True" << std::optional(true);
        QTest::newRow("option False") << option << "False" << std::optional(false);
        QTest::newRow("option in other case") << option << "fALSE" << std::optional(false);
        QTest::newRow("option with blanks") << option << " true " << std::optional(true);
        QTest::newRow("option -1") << option << "-1" << std::optional(true);
        QTest::newRow("option 0") << option << "0" << std::optional(false);
        QTest::newRow("option 0.0") << option << "0.0" << std::optional(false);
        QTest::newRow("option 2.5") << option << "2.5" << std::optional(true);
        QTest::newRow("option maybe") << option << "maybe" << unreadable;
        QTest::newRow("option empty") << option << "" << unreadable;
    }

    void readFlag()
    {
        QFETCH(QString, path);
        QFETCH(QString, stored);
        QFETCH(std::optional<bool>, expected);
        QCOMPARE(velmora::readFlag(setting(path), stored), expected);
    }

    void readCount_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<std::optional<int>>("expected");

        // Readable counts are whole numbers from 1 to 64 with both ends included, so 0 and 65 mark
        // the first values outside. Blanks around the number are ignored, but "2.5" is refused,
        // not rounded.
        const std::optional<int> unreadable;
        QTest::newRow("one") << "1" << std::optional(1);
        QTest::newRow("the most") << "64" << std::optional(64);
        QTest::newRow("with blanks") << " 3 " << std::optional(3);
        QTest::newRow("zero") << "0" << unreadable;
        QTest::newRow("negative") << "-2" << unreadable;
        QTest::newRow("over the most") << "65" << unreadable;
        QTest::newRow("a word") << "two" << unreadable;
        QTest::newRow("a fraction") << "2.5" << unreadable;
        QTest::newRow("empty") << "" << unreadable;
    }

    void readCount()
    {
        QFETCH(QString, stored);
        QFETCH(std::optional<int>, expected);
        QCOMPARE(velmora::readCount(setting(QStringLiteral("Queue/Jobs")), stored), expected);
    }

    void flagText_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("expected");
        // The written form depends on the kind: 1 or 0 for Op10, True or False for Op12. These are
        // texts that the readFlag rows accept with the same meaning for Op9 and Op11.
        QTest::newRow("check box on") << "Options/Op10" << true << "1";
        QTest::newRow("check box off") << "Options/Op10" << false << "0";
        QTest::newRow("option on") << "Options/Op12" << true << "True";
        QTest::newRow("option off") << "Options/Op12" << false << "False";
    }

    void flagText()
    {
        QFETCH(QString, path);
        QFETCH(bool, on);
        QFETCH(QString, expected);
        QCOMPARE(velmora::flagText(setting(path), on), expected);
    }

    void defaultJobCount()
    {
        const int jobs = velmora::defaultJobCount();
        QVERIFY(jobs >= 1 && jobs <= velmora::MaxJobCount);
        // The exact value is compared only where the thread count fits under the limit: 8 threads
        // must give 8 jobs. On a larger machine just the range above is checked. The max keeps the
        // expected count at 1 or more.
        if (QThread::idealThreadCount() <= velmora::MaxJobCount)
            QCOMPARE(jobs, std::max(1, QThread::idealThreadCount()));
    }
};

// This main creates no GUI application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSettingsTable)
#include "tst_settingstable.moc"
