/*
 * Checks how the user's conversion choices are read from and written to an INI store, down to the
 * bytes of the file. Most tests put raw content at one path in a temporary folder, open a
 * QSettings on it with the program's own INI format, and compare what ReadChoices returns with an
 * expected Choices. Tests that write do so through WriteChoices on a store in an inner block,
 * because a QSettings flushes pending changes when destroyed; the file is then looked at raw or
 * through a fresh store. That path is shared by the tests, so init() clears it before every row.
 */
#include "choices.h"
#include "inifile.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Lets QTest::addColumn and QFETCH carry a Choices inside a QVariant.
Q_DECLARE_METATYPE(Choices)

/// Lets a failing comparison show both sides.
char *toString(const Choices &c)
{
    // The flags are printed in pairs without a separator: "channels 10" is mono, "channels 01"
    // stereo and "channels 00" neither.
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    const QString text = QStringLiteral("{%1|%2|%3|%4|%5|%6|%7|%8|check %9%10|channels %11%12|%13|jobs %14}")
                             .arg(c.format, c.videoCodec, c.videoBitrate, c.audioCodec, c.audioBitrate,
                                  c.audioSamples, c.frameRate, c.frameSize)
                             .arg(QLatin1String(flag(c.sameQuality)), QLatin1String(flag(c.deinterlace)),
                                  QLatin1String(flag(c.mono)), QLatin1String(flag(c.stereo)), c.extension)
                             .arg(c.jobs);
    // Qt Test releases the returned text with delete[], so it has to be a copy made by qstrdup and
    // not a pointer into the temporary QByteArray.
    return qstrdup(text.toUtf8().constData());
}

namespace {

/// A user's choices, none of them a default, and the lines that store them.
Choices userChoices()
{
    Choices c;
    c.format = QStringLiteral("MP3 Sound (MP3)");
    c.videoCodec = QStringLiteral("libx264");
    c.videoBitrate = QStringLiteral("900");
    c.audioCodec = QStringLiteral("ac3");
    c.audioBitrate = QStringLiteral("192");
    c.audioSamples = QStringLiteral("48000");
    c.frameRate = QStringLiteral("25");
    c.frameSize = QStringLiteral("640x480");
    c.sameQuality = true;
    c.deinterlace = true;
    c.mono = true;
    c.stereo = false;
    c.extension = QStringLiteral(".mkv");
    // The number of jobs stays at its default, as none of the lines in userLines() sets it.
    return c;
}

// The line for key "OpN" is at index N - 1; damagedFileLosesOneKey relies on this when it swaps
// one line for a damaged one. The check boxes Op9 and Op10 are stored as 1 or 0, the channel
// buttons Op11 and Op12 as True or False.
QList<QByteArray> userLines()
{
    return {"Op1=MP3 Sound (MP3)", "Op2=libx264", "Op3=900",   "Op4=ac3",      "Op5=192",
            "Op6=48000",           "Op7=25",      "Op8=640x480", "Op9=1",       "Op10=1",
            "Op11=True",           "Op12=False",  "Op13=.mkv"};
}

/// `c` with the key "OpN" back at its first-start default.
Choices withDefault(Choices c, int key)
{
    const Choices d;
    // Key 0 means that no key is damaged and returns the choices unchanged. Keys 11 and 12 have no
    // case of their own and also return them unchanged, so a new row that damages a channel line
    // needs one here first.
    switch (key) {
    case 1: c.format = d.format; break;
    case 2: c.videoCodec = d.videoCodec; break;
    case 3: c.videoBitrate = d.videoBitrate; break;
    case 4: c.audioCodec = d.audioCodec; break;
    case 5: c.audioBitrate = d.audioBitrate; break;
    case 6: c.audioSamples = d.audioSamples; break;
    case 7: c.frameRate = d.frameRate; break;
    case 8: c.frameSize = d.frameSize; break;
    case 9: c.sameQuality = d.sameQuality; break;
    case 10: c.deinterlace = d.deinterlace; break;
    case 13: c.extension = d.extension; break;
    default: break;
    }
    return c;
}

} // namespace

class TestChoices : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString iniPath() const { return m_dir.filePath(QStringLiteral("store.ini")); }
    // Writes the bytes exactly as given, with no text translation, so that tests can store zero
    // bytes, carriage returns and broken lines.
    void writeRaw(const QByteArray &content)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(content) == content.size() && file.flush());
        // QSettings keeps a file it read until its size or time changes; two rows can
        // write files of one size within the file system's clock step. A time of its
        // own for each write makes the next read see it.
        static QDateTime stamp = QDateTime::currentDateTimeUtc().addDays(-1);
        stamp = stamp.addSecs(1);
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QByteArray readRaw() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Qt Test calls this before each test function and again before each of its data rows, so a
    // row never sees the file of the row before. It removes a plain file only; a test that puts a
    // folder at this path must clear it away itself.
    void init()
    {
        QFile::remove(iniPath());
    }

    void storeLocation()
    {
        // The ctest entry points XDG_CONFIG_HOME at a folder of its own.
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        QVERIFY(!configHome.isEmpty());
        // Only this test opens the real store. It fixes the location, scope and format that users'
        // settings depend on: a change to any of them would leave existing choices behind unread.
        const std::unique_ptr<QSettings> store = OpenChoicesStore();
        QCOMPARE(store->format(), velmora::IniFile::format());
        QCOMPARE(store->scope(), QSettings::UserScope);
        QCOMPARE(store->fileName(), QString::fromLocal8Bit(configHome) + QStringLiteral("/Velmora/Velmora.ini"));
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Choices>("expected");

        const Choices defaults;
        QTest::newRow("empty store") << QByteArray() << defaults;
        // The Op keys count only inside [Options]; the same names in another group leave every
        // default in place.
        QTest::newRow("other group only") << QByteArray("[General]\nOp1=MP3 Sound (MP3)\nOp2=ac3\n") << defaults;

        Choices all;
        all.format = QStringLiteral("Formato Personalizado");
        // Texts are taken as typed and not checked against a list of known codecs, rates or sizes.
        all.videoCodec = QStringLiteral("my own codec");
        all.videoBitrate = QStringLiteral("999");
        all.audioCodec = QStringLiteral("ac3");
        all.audioBitrate = QStringLiteral("64");
        all.audioSamples = QStringLiteral("22050");
        all.frameRate = QStringLiteral("12.5");
        all.frameSize = QStringLiteral("123x45");
        all.sameQuality = true;
        all.deinterlace = true;
        all.mono = true;
        all.stereo = false;
        all.extension = QStringLiteral(".mkv");
        QTest::newRow("every key, typed texts")
            << QByteArray("[Options]\nOp1=Formato Personalizado\nOp2=my own codec\nOp3=999\nOp4=ac3\nOp5=64\n"
                          "Op6=22050\nOp7=12.5\nOp8=123x45\nOp9=1\nOp10=1\nOp11=True\nOp12=False\nOp13=.mkv\n")
            << all;

        Choices unknownFormat;
        unknownFormat.format = QStringLiteral("No such format");
        QTest::newRow("format naming no item is kept as text")
            << QByteArray("[Options]\nOp1=No such format\n") << unknownFormat;

        Choices emptyTexts;
        emptyTexts.format.clear();
        emptyTexts.videoCodec.clear();
        emptyTexts.audioSamples.clear();
        QTest::newRow("empty texts stay empty") << QByteArray("[Options]\nOp1=\nOp2=\nOp6=\n") << emptyTexts;

        // The extension is the one text that may not be empty: Op13= falls back to .avi, while the
        // empty format, codec and sample rate of the row above stay empty.
        QTest::newRow("empty extension becomes .avi") << QByteArray("[Options]\nOp13=\n") << defaults;

        // The channel rows fix one rule. Stereo is as stored, with a missing Op12 counting as
        // True, and mono holds only when Op11 is true and stereo is not. So True/True gives
        // stereo, True/False gives mono and False/False gives neither.
        Choices neither;
        neither.stereo = false;
        QTest::newRow("both channels False") << QByteArray("[Options]\nOp11=False\nOp12=False\n") << neither;
        QTest::newRow("both channels True, stereo wins") << QByteArray("[Options]\nOp11=True\nOp12=True\n") << defaults;
        QTest::newRow("mono True, stereo missing counts as True")
            << QByteArray("[Options]\nOp11=True\n") << defaults;

        Choices mono;
        mono.mono = true;
        mono.stereo = false;
        QTest::newRow("mono True, stereo False") << QByteArray("[Options]\nOp11=True\nOp12=False\n") << mono;
        QTest::newRow("truth values in any case") << QByteArray("[Options]\nOp11=true\nOp12=FALSE\n") << mono;
        // Any spelling of true and false is accepted, and so are numbers: -1 reads as True and 0
        // as False.
        QTest::newRow("truth values as numbers") << QByteArray("[Options]\nOp11=-1\nOp12=0\n") << mono;

        Choices checked;
        checked.sameQuality = true;
        QTest::newRow("check boxes 1 and 0") << QByteArray("[Options]\nOp9=1\nOp10=0\n") << checked;

        Choices three;
        three.jobs = 3;
        QTest::newRow("jobs") << QByteArray("[Queue]\nJobs=3\n") << three;
        QTest::newRow("jobs with blanks") << QByteArray("[Queue]\nJobs= 3 \n") << three;
        Choices most;
        // This row ties the constant to the file: it passes only while MaxJobCount is 64. The
        // neighbouring value 65 is among the damaged ones in readDamaged_data and gives the
        // default.
        most.jobs = velmora::MaxJobCount;
        QTest::newRow("jobs at the most") << QByteArray("[Queue]\nJobs=64\n") << most;
        QTest::newRow("jobs under Options is not the setting") << QByteArray("[Options]\nJobs=3\n") << defaults;
    }

    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(Choices, expected);
        writeRaw(content);
        // The file has to be in place before the store is opened, because QSettings loads it on
        // construction.
        QSettings store(iniPath(), velmora::IniFile::format());
        QCOMPARE(ReadChoices(store), expected);
    }

    // A value that cannot be read affects its own key only: it shows the
    // first-start default and every other key is still read.
    void readDamaged_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Choices>("expected");

        // In most rows the good lines Op3 and Op13 surround the damaged one, so the expected
        // result shows that reading goes on past the damage and that nothing before it is lost.
        Choices rest;
        rest.videoBitrate = QStringLiteral("512");
        rest.extension = QStringLiteral(".mp4");
        QTest::newRow("check box not a number") << QByteArray("[Options]\nOp3=512\nOp9=yes\nOp13=.mp4\n") << rest;
        QTest::newRow("check box out of range") << QByteArray("[Options]\nOp3=512\nOp10=2\nOp13=.mp4\n") << rest;
        QTest::newRow("option button not a truth value")
            << QByteArray("[Options]\nOp3=512\nOp11=maybe\nOp12=perhaps\nOp13=.mp4\n") << rest;
        // A bare comma makes QSettings see a list, which is not accepted as a text, so the codec
        // falls back to its default. The same text "a, b" does survive in roundTrip, so
        // WriteChoices must store it in another form than this line.
        QTest::newRow("list value read back as a string list")
            << QByteArray("[Options]\nOp2=a, b\nOp3=512\nOp13=.mp4\n") << rest;
        QTest::newRow("list value holding a broken variant")
            << QByteArray("[Options]\nOp3=512\nOp4=@Variant(junk)\nOp13=.mp4\n") << rest;
        QTest::newRow("list value holding bytes")
            << QByteArray("[Options]\nOp3=512\nOp5=@ByteArray(x)\nOp13=.mp4\n") << rest;
        QTest::newRow("unparseable line, keys on both sides kept")
            << QByteArray("[Options]\nOp3=512\n\"Op7=oops\nOp13=.mp4\n") << rest;
        QTest::newRow("key without value") << QByteArray("[Options]\nOp3=512\nOp8\nOp13=.mp4\n") << rest;
        QTest::newRow("not text at all") << QByteArray("\xff\xfe\x00\x01[Options]\nOp3=512\n") << Choices();
        // Each of these values leaves the number of jobs at its default: below the range, above
        // it, a word, a fraction, a broken variant and nothing at all. The [Options] keys ahead of
        // it must still be read.
        for (const char *jobs : {"0", "-2", "65", "two", "2.5", "@Variant(junk)", ""})
            QTest::addRow("jobs %s", jobs) << QByteArray("[Options]\nOp3=512\nOp13=.mp4\n[Queue]\nJobs=") + jobs + "\n"
                                           << rest;
    }

    void readDamaged()
    {
        QFETCH(QByteArray, content);
        QFETCH(Choices, expected);
        writeRaw(content);
        QSettings store(iniPath(), velmora::IniFile::format());
        QCOMPARE(ReadChoices(store), expected);
    }

    // A hand-edited file with one damaged line: that key alone shows its
    // default, and the save that follows keeps every other value, keys this
    // version does not know included.
    void damagedFileLosesOneKey_data()
    {
        QTest::addColumn<QByteArray>("before");   // lines ahead of the group
        QTest::addColumn<int>("damagedKey");      // 0: none
        QTest::addColumn<QByteArray>("damagedLine");

        QTest::newRow("unbalanced quote") << QByteArray() << 2 << QByteArray("Op2=h264 \"custom");
        QTest::newRow("quote opened, never closed") << QByteArray() << 3 << QByteArray("Op3=\"900");
        QTest::newRow("unbalanced quote in the format") << QByteArray() << 1 << QByteArray("Op1=MP3 \"Sound");
        QTest::newRow("trailing backslash") << QByteArray() << 5 << QByteArray("Op5=192\\");
        // In the INI format of QSettings a backslash at the end of a line joins it to the next
        // one. After Op13 comes the foreign line Jobs=3, and the test requires that line to
        // survive, so the damaged line must not swallow it.
        QTest::newRow("trailing backslash on the last key") << QByteArray() << 13 << QByteArray("Op13=.mkv\\");
        // The length is given because the value holds a zero byte: "Op8=" is 4 bytes, then 5
        // binary ones and "PNG", 12 in all. Without it the QByteArray would end at the zero byte.
        QTest::newRow("binary blob as a value")
            << QByteArray() << 8 << QByteArray("Op8=\x00\xff\xfe\x01\x80PNG", 12);
        QTest::newRow("check box value in binary") << QByteArray() << 9 << QByteArray("Op9=\x01\x00", 6);
        QTest::newRow("garbage before the group")
            << QByteArray("this is no ini file\n\"unclosed\n=\n\\\n\xff\xfe\n") << 0 << QByteArray();
        // These 20 bytes contain line breaks of their own, so the blob spreads over several broken
        // lines. It ends in a quote and a backslash, either of which could draw in the Op7 line
        // that follows.
        QTest::newRow("binary blob between keys")
            << QByteArray() << 0 << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\xff\"\\", 20);
    }

    void damagedFileLosesOneKey()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, damagedKey);
        QFETCH(QByteArray, damagedLine);

        QByteArray content = before + "[Options]\n";
        const QList<QByteArray> lines = userLines();
        for (int key = 1; key <= 13; ++key) {
            content += key == damagedKey ? damagedLine : lines[key - 1];
            content += '\n';
            // With no key damaged, the extra bytes go between Op6 and Op7, leaving good keys on
            // both sides. For the row with garbage before the group they are empty and only add a
            // blank line.
            if (key == 6 && damagedKey == 0)
                content += damagedLine + '\n';
        }
        // Two entries that are not among the thirteen keys. Jobs under [Options] is not the jobs
        // setting, which lives in [Queue], and Last holds a semicolon and escaped quotes, so its
        // value must be written back with the right escaping.
        content += "Jobs=3\n[Queue]\nLast=\"my clip; \\\"best\\\".mp4\"\n";
        writeRaw(content);

        const Choices expected = withDefault(userChoices(), damagedKey);
        Choices read;
        {
            QSettings store(iniPath(), velmora::IniFile::format());
            read = ReadChoices(store);
            QCOMPARE(read, expected);
            // Saving what was just read replaces the damaged line with the default for that key.
            // The second store below then has to see the same choices, now from a file that was
            // rewritten.
            WriteChoices(store, read);
        }
        QSettings store(iniPath(), velmora::IniFile::format());
        QCOMPARE(ReadChoices(store), expected);
        QCOMPARE(store.value(QStringLiteral("Options/Jobs")), QVariant(QStringLiteral("3")));
        QCOMPARE(store.value(QStringLiteral("Queue/Last")), QVariant(QStringLiteral("my clip; \"best\".mp4")));
        // The thirteen and the two keys of others; "Automático" writes no jobs.
        QCOMPARE(store.allKeys().count(), 15);
    }

    void writeTexts()
    {
        {
            QSettings store(iniPath(), velmora::IniFile::format());
            WriteChoices(store, Choices());
        }
        const QList<QByteArray> lines = readRaw().split('\n');
        QCOMPARE(lines.value(0), QByteArray("[Options]"));
        // The exact texts matter, not just values that read back equal: check boxes are written as
        // 0 and channel buttons as False and True.
        for (const char *line : {"Op1=AVI (MPEG4-XviD-Best Quality)", "Op2=mpeg4", "Op3=360", "Op4=mp2", "Op5=128",
                                 "Op6=44100", "Op7=29.97", "Op8=320x240", "Op9=0", "Op10=0", "Op11=False",
                                 "Op12=True", "Op13=.avi"})
            QVERIFY2(lines.contains(QByteArray(line)), line);
        // Left to the machine, the number of jobs is not written: the default
        // follows the machine the settings move to.
        QVERIFY(!lines.contains("[Queue]"));

        // A number the user chose has a group of its own after the thirteen keys,
        // and "Automático" chosen later takes it out again.
        Choices chosen;
        chosen.jobs = 3;
        {
            QSettings store(iniPath(), velmora::IniFile::format());
            WriteChoices(store, chosen);
        }
        const QList<QByteArray> withJobs = readRaw().split('\n');
        const qsizetype queue = withJobs.indexOf("[Queue]");
        QCOMPARE_GT(queue, 13);
        QCOMPARE(withJobs.value(queue + 1), QByteArray("Jobs=3"));
        QVERIFY(withJobs.mid(14, queue - 14).join().trimmed().isEmpty());
        {
            QSettings store(iniPath(), velmora::IniFile::format());
            // Saving the default has to remove the key written before; merely leaving it out of
            // the save would keep the old 3 in the file.
            WriteChoices(store, Choices());
        }
        QVERIFY(!readRaw().contains("Jobs"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<Choices>("choices");
        QTest::newRow("defaults") << Choices();

        Choices awkward;
        // Each text touches another rule of the format: an empty value, a comma that would make a
        // list, outer blanks, the @ that marks a stored variant, separators, quotes, a comment
        // sign, letters beyond ASCII and brackets like those of a group header.
        awkward.format.clear();
        awkward.videoCodec = QStringLiteral("a, b");
        awkward.videoBitrate = QStringLiteral(" 360 ");
        awkward.audioCodec = QStringLiteral("@Variant(x)");
        awkward.audioBitrate = QStringLiteral("x=y;z");
        awkward.audioSamples = QStringLiteral("\"quoted\"");
        awkward.frameRate = QStringLiteral("#no comment");
        awkward.frameSize = QStringLiteral("Tamaño ñ");
        awkward.extension = QStringLiteral("[.x]");
        awkward.mono = false;
        awkward.stereo = false;
        awkward.sameQuality = true;
        // Any number other than the default is written to [Queue], so this row covers both groups
        // in one save.
        awkward.jobs = 7;
        QTest::newRow("texts the INI format treats specially") << awkward;
    }

    void roundTrip()
    {
        QFETCH(Choices, choices);
        {
            QSettings store(iniPath(), velmora::IniFile::format());
            QVERIFY(WriteChoices(store, choices));
        }
        QSettings store(iniPath(), velmora::IniFile::format());
        // Checked on a fresh store, so it tells whether the file that was written parses without
        // error.
        QCOMPARE(store.status(), QSettings::NoError);
        QCOMPARE(ReadChoices(store), choices);
    }

    // The caller learns of a save that never reached the disk.
    void failedWriteIsReported_data()
    {
        QTest::addColumn<QString>("blocked");  // made as a folder where the file would go
        QTest::addColumn<QString>("file");
        QTest::newRow("a folder in the file's place") << "store.ini" << "store.ini";
        QTest::newRow("a file in its folder's place") << "" << "store.ini/inner.ini";
    }

    void failedWriteIsReported()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, file);
        // The second row has nothing to block by name: it makes store.ini a plain file and then
        // asks for store.ini/inner.ini, whose folder can therefore neither exist nor be created.
        if (blocked.isEmpty())
            writeRaw("[Options]\nOp2=x\n");
        else
            QVERIFY(QDir(m_dir.path()).mkdir(blocked));
        // Runs even when a check below returns early. Of the two removals one applies in each row:
        // the first clears the folder, the second the plain file. The guard is declared before the
        // store, so the store is destroyed first and its last attempt to write still meets the
        // blocked path.
        const auto cleanup = qScopeGuard([this] {
            QDir(iniPath()).removeRecursively();
            QFile::remove(iniPath());
        });
        QSettings store(m_dir.filePath(file), velmora::IniFile::format());
        QVERIFY(!WriteChoices(store, Choices()));
        // The failure must show both in the return value of WriteChoices and in the status of the
        // store.
        QCOMPARE_NE(store.status(), QSettings::NoError);
    }

    void writeDropsDamagedLines()
    {
        writeRaw("[Options\nOp2=x\n\"junk\n\xff\xfe\n");
        {
            QSettings store(iniPath(), velmora::IniFile::format());
            // The format reports no error for damaged content, not even for a group header without
            // its closing bracket, so a damaged file does not stop the save that follows.
            QCOMPARE(store.status(), QSettings::NoError);
            WriteChoices(store, Choices());
        }
        QVERIFY(!readRaw().contains("junk"));
        QSettings store(iniPath(), velmora::IniFile::format());
        QCOMPARE(store.status(), QSettings::NoError);
        // Only the thirteen keys remain. The Op2=x under the broken header is not kept as a key of
        // some other group, and the default number of jobs adds none.
        QCOMPARE(store.allKeys().count(), 13);
        QCOMPARE(ReadChoices(store), Choices());
    }
};

// Nothing here needs fonts or windows, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestChoices)
#include "tst_choices.moc"
