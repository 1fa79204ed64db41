/*
 * Checks IniFile::parse and IniFile::serialize against each other, against files from QSettings,
 * against a stored file in the older form and against lines typed by hand. Settings travel as a
 * QSettings::SettingsMap with keys such as "Options/Op2", and parse gives every value as text, so
 * a number 3 comes back as "3". In the tables an invalid QVariant means that the key must be
 * absent, which is also what value() returns for a key not in the map. The tests do not depend on
 * each other's order.
 */
#include "inifile.h"

#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

/// The settings file format on its own: what each line means, that a
/// damaged line costs its own key only, and that whatever is written reads
/// back exactly.
class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run, shared by all rows, so a test that writes here must first
    // remove what the row before it left.
    QTemporaryDir m_dir;

    /// Texts for a value; Qt's own writer cannot keep a lone surrogate, so
    /// files it wrote are tried without one.
    static void addTextRows(bool loneSurrogate)
    {
        QTest::newRow("plain") << QStringLiteral("mpeg4");
        QTest::newRow("empty") << QString();
        QTest::newRow("inner spaces") << QStringLiteral("AVI (MPEG4-XviD-Best Quality)");
        QTest::newRow("leading and trailing spaces") << QStringLiteral("  360 ");
        QTest::newRow("only spaces") << QStringLiteral("   ");
        QTest::newRow("quotes") << QStringLiteral("h264 \"custom\" and \"one more");
        QTest::newRow("a lone quote") << QStringLiteral("\"");
        QTest::newRow("backslashes") << QStringLiteral("C:\\dir\\sub\\");
        QTest::newRow("a lone backslash") << QStringLiteral("\\");
        QTest::newRow("semicolon") << QStringLiteral("x;y ; z");
        QTest::newRow("equals signs") << QStringLiteral("a=b==c");
        QTest::newRow("commas") << QStringLiteral("a, b,c");
        QTest::newRow("hash and brackets") << QStringLiteral("#[Options]");
        // In this format a leading @ announces a typed value such as @Variant(...). A text that
        // begins with one is written with the @ doubled, and one is taken off on reading.
        QTest::newRow("starts with @") << QStringLiteral("@Variant(x)");
        QTest::newRow("starts with @@") << QStringLiteral("@@x");
        QTest::newRow("non-ASCII") << QStringLiteral("Tamaño ñandú 日本語 \U0001F3AC");
        // The literal is split because a hex escape in C++ takes every hex digit that follows:
        // "\x01f" would be the single character 0x1F.
        QTest::newRow("control characters") << QStringLiteral("a\nb\r\tc\x01" "f\x7f");
        // 0xD800 is the first half of a surrogate pair without its second, which UTF-8 cannot
        // hold, so it has to be escaped. The digit after it shows whether the escape ends where it
        // should or swallows the "1".
        if (loneSurrogate)
            QTest::newRow("lone surrogate") << (QStringLiteral("x") + QChar(0xD800) + QStringLiteral("1"));
    }

private slots:
    void textRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        addTextRows(true);
    }

    void textRoundTrip()
    {
        QFETCH(QString, text);
        QSettings::SettingsMap map;
        map.insert(QStringLiteral("Options/Op2"), text);
        // A second key after the text under test: a quote or an escape that ran on would damage it
        // or make it vanish.
        map.insert(QStringLiteral("Options/Op3"), QStringLiteral("after"));
        const QByteArray file = velmora::IniFile::serialize(map);
        QCOMPARE(velmora::IniFile::parse(file), map);
        // One key a line, whatever the text holds.
        QCOMPARE(file.count('\n'), 3);
    }

    // Files Qt's own INI format wrote before read the same.
    void readsQtWrittenFiles_data()
    {
        QTest::addColumn<QString>("text");
        addTextRows(false);
    }

    void readsQtWrittenFiles()
    {
        QFETCH(QString, text);
        const QString path = m_dir.filePath(QStringLiteral("qt.ini"));
        // QSettings would otherwise add to the file of the previous row.
        QFile::remove(path);
        {
            // The inner scope ends the QSettings object, whose destructor writes the file out
            // before the bytes are read below.
            QSettings qt(path, QSettings::IniFormat);
            qt.setValue(QStringLiteral("Options/Op2"), text);
            // A list, a rectangle and bytes are not texts, so parse has to pass over them without
            // losing the keys around them.
            qt.setValue(QStringLiteral("Options/List"), QStringList{QStringLiteral("a"), QStringLiteral("b, c")});
            qt.setValue(QStringLiteral("Options/Rect"), QRect(1, 2, 3, 4));
            qt.setValue(QStringLiteral("Options/Bytes"), QByteArray("\x01z", 2));
            // A key without a group, which QSettings puts under [General]; parse must give it back
            // without any group name.
            qt.setValue(QStringLiteral("Top"), 3);
        }
        // Parsed from the bytes: QSettings objects of one file share what was
        // read, whatever their format.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        const QSettings::SettingsMap ours = velmora::IniFile::parse(written);
        // Qt's own reading is the measure for the text, not just the value put in.
        QSettings qt(path, QSettings::IniFormat);
        // Its texts, and its numbers, which it writes as texts; nothing of its other types.
        QCOMPARE(ours.keys(), (QStringList{QStringLiteral("Options/Op2"), QStringLiteral("Top")}));
        QCOMPARE(ours.value(QStringLiteral("Options/Op2")), qt.value(QStringLiteral("Options/Op2")));
        QCOMPARE(ours.value(QStringLiteral("Top")), QVariant(QStringLiteral("3")));
    }

    // A file as earlier versions of the program wrote it, with every form of
    // text they wrote and values of other types they could hold.
    void readsFilesOfEarlierVersions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected"); // invalid: the key is not read

        QTest::newRow("@ doubled at the top") << "Width" << QVariant(QStringLiteral("@@x"));
        QTest::newRow("plain") << "Options/Op1" << QVariant(QStringLiteral("Formato Personalizado"));
        QTest::newRow("quotes") << "Options/Op2" << QVariant(QStringLiteral("h264 \"custom\""));
        QTest::newRow("blanks") << "Options/Op3" << QVariant(QStringLiteral("  360 "));
        // A text that only looks like a typed value. It has to come back as these characters and
        // not be dropped as a variant.
        QTest::newRow("@ doubled") << "Options/Op4" << QVariant(QStringLiteral("@Variant(x)"));
        QTest::newRow("semicolon and comma") << "Options/Op5" << QVariant(QStringLiteral("x;y, z"));
        QTest::newRow("control characters") << "Options/Op6" << QVariant(QStringLiteral("a\tb\x01" "f"));
        QTest::newRow("backslashes") << "Options/Op7" << QVariant(QStringLiteral("C:\\dir\\"));
        QTest::newRow("non-ASCII") << "Options/Op8" << QVariant(QStringLiteral("Tamaño ñandú 日本語 \U0001F3AC"));
        // Settings of switches stay texts as they were written, "0" here and "False" below;
        // turning them into truth values is not the parser's work.
        QTest::newRow("check box") << "Options/Op10" << QVariant(QStringLiteral("0"));
        QTest::newRow("option button") << "Options/Op12" << QVariant(QStringLiteral("False"));
        QTest::newRow("extension") << "Options/Op13" << QVariant(QStringLiteral(".mkv"));
        QTest::newRow("empty") << "Options/Op14" << QVariant(QString());
        QTest::newRow("number") << "Queue/Count" << QVariant(QStringLiteral("3"));
        QTest::newRow("jobs") << "Queue/Jobs" << QVariant(QStringLiteral("4"));
        QTest::newRow("lone surrogate") << "Queue/Last"
                                        << QVariant(QStringLiteral("x") + QChar(0xD800) + QStringLiteral("1#[a]=b"));
        // These two are not texts and must be absent, and the count of keys in the test confirms
        // it.
        QTest::newRow("list") << "Queue/List" << QVariant();
        QTest::newRow("rectangle") << "Queue/Rect" << QVariant();
    }

    void readsFilesOfEarlierVersions()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        QFile file(QStringLiteral(VELMORA_OLD_FORMAT_FILE));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QSettings::SettingsMap map = velmora::IniFile::parse(file.readAll());
        // The count below is made up of Op1 to Op14, Width, and Count, Jobs and Last of "Queue":
        // 14 + 1 + 3 = 18. Op9 and Op11 have no row of their own and are covered by the count
        // alone.
        QCOMPARE(map.value(key), expected);
        // Every text of the file, the keys Op1 to Op14 of "Options" among them, and nothing else.
        QCOMPARE(map.size(), 18);
    }

    void writtenValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected"); // invalid: the key is left out

        const QVariant missing;
        // Numbers and truth values have a plain text form and are written as that; the type itself
        // is not kept, so the reader gets a text.
        QTest::newRow("whole number") << "Queue/Jobs" << QVariant(3) << QVariant(QStringLiteral("3"));
        QTest::newRow("fraction") << "Queue/Rate" << QVariant(2.5) << QVariant(QStringLiteral("2.5"));
        QTest::newRow("truth value") << "Queue/On" << QVariant(true) << QVariant(QStringLiteral("true"));
        QTest::newRow("list") << "Queue/List" << QVariant(QStringList{QStringLiteral("a")}) << missing;
        QTest::newRow("bytes") << "Queue/Bytes" << QVariant(QByteArray("a")) << missing;
        QTest::newRow("rectangle") << "Queue/Rect" << QVariant(QRect(1, 2, 3, 4)) << missing;
        // From here on it is the key that cannot be written as it stands. Such a key is left out,
        // not escaped, since parse does not take escaped keys either.
        QTest::newRow("key with a blank") << "Queue/a b" << QVariant(QStringLiteral("x")) << missing;
        QTest::newRow("key in a subgroup") << "Queue/a/b" << QVariant(QStringLiteral("x")) << missing;
        // [General] stands for the top level when read, so this key would come back as "x",
        // another setting altogether.
        QTest::newRow("group named General") << "General/x" << QVariant(QStringLiteral("x")) << missing;
        // It would need the line "[]", which parse does not accept as a group.
        QTest::newRow("empty group name") << "/x" << QVariant(QStringLiteral("x")) << missing;
        QTest::newRow("escaped key") << "Queue/key%20x" << QVariant(QStringLiteral("x")) << missing;
    }

    void writtenValues()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QSettings::SettingsMap map;
        // A neighbour that must survive whatever happens to the key under test.
        map.insert(QStringLiteral("Options/Op1"), QStringLiteral("kept"));
        map.insert(key, value);
        const QSettings::SettingsMap read = velmora::IniFile::parse(velmora::IniFile::serialize(map));
        QCOMPARE(read.value(QStringLiteral("Options/Op1")), QVariant(QStringLiteral("kept")));
        QCOMPARE(read.value(key), expected);
        // Also catches a key that was written under a changed name: looking up the old name would
        // miss it, the size does not.
        QCOMPARE(read.size(), expected.isValid() ? 2 : 1);
    }

    // Lines as a person might type them.
    void parseLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected"); // invalid: the key is not there

        const QVariant missing;
        QTest::newRow("spaces around key and value") << QByteArray("[Options]\n  Op2 =  x264  \n") << "Options/Op2"
                                                     << QVariant(QStringLiteral("x264"));
        // Outside quotes a semicolon starts a comment, and the blanks before it do not belong to
        // the value.
        QTest::newRow("comment after the value") << QByteArray("[Options]\nOp2=x264 ; my pick\n") << "Options/Op2"
                                                 << QVariant(QStringLiteral("x264"));
        QTest::newRow("comment and hash lines") << QByteArray("; note\n# note\n[Options]\nOp2=a\n") << "Options/Op2"
                                                << QVariant(QStringLiteral("a"));
        QTest::newRow("quoted spaces kept") << QByteArray("[Options]\nOp2=\"  a  \"\n") << "Options/Op2"
                                            << QVariant(QStringLiteral("  a  "));
        // \U and \m name no escape, so the backslash stays and a path typed by hand survives.
        QTest::newRow("windows path as typed") << QByteArray("[Options]\nOp2=C:\\Users\\me\n") << "Options/Op2"
                                               << QVariant(QStringLiteral("C:\\Users\\me"));
        // As the file has it: \t is a tab, \x41 is 65 in hex and \101 is 65 in octal, both "A",
        // and \" is a quote that does not end the text.
        QTest::newRow("escapes") << QByteArray("[Options]\nOp2=\"a\\tb\\x41\\101\\\"\"\n") << "Options/Op2"
                                 << QVariant(QStringLiteral("a\tbAA\""));
        QTest::newRow("named escapes") << QByteArray("[Options]\nOp2=\\a\\b\\f\\n\\r\\t\\v\\?\\'\\\\\n")
                                       << "Options/Op2" << QVariant(QStringLiteral("\a\b\f\n\r\t\v?'\\"));
        // Looks at the second key, so a carriage return left on the group line or on either value
        // would show.
        QTest::newRow("windows line ends") << QByteArray("[Options]\r\nOp2=a\r\nOp3=b\r\n") << "Options/Op3"
                                           << QVariant(QStringLiteral("b"));
        // The three bytes of the mark stand right before the bracket; unless they are skipped, the
        // first line is not seen as a group.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Options]\nOp2=a\n") << "Options/Op2"
                                         << QVariant(QStringLiteral("a"));
        QTest::newRow("UTF-8") << QByteArray("[Options]\nOp8=Tama\xC3\xB1o\n") << "Options/Op8"
                               << QVariant(QStringLiteral("Tamaño"));
        QTest::newRow("General is the top level") << QByteArray("[General]\nJobs=2\n") << "Jobs"
                                                  << QVariant(QStringLiteral("2"));
        QTest::newRow("keys before any group are top level") << QByteArray("Jobs=2\n[Options]\n") << "Jobs"
                                                             << QVariant(QStringLiteral("2"));
        // The damage costs nothing here: the group is still opened, so its keys do not slip into
        // the one before.
        QTest::newRow("group missing its bracket") << QByteArray("[Options\nOp2=a\n") << "Options/Op2"
                                                   << QVariant(QStringLiteral("a"));
        QTest::newRow("comma in quotes") << QByteArray("[Options]\nOp2=\"a, b\"\n") << "Options/Op2"
                                         << QVariant(QStringLiteral("a, b"));
        QTest::newRow("doubled @") << QByteArray("[Options]\nOp2=@@Variant(x)\n") << "Options/Op2"
                                   << QVariant(QStringLiteral("@Variant(x)"));
        // An @ alone does not make a typed value. Without the closing bracket this is ordinary
        // text and is kept.
        QTest::newRow("@ with no typed form") << QByteArray("[Options]\nOp2=@home (x\n") << "Options/Op2"
                                              << QVariant(QStringLiteral("@home (x"));

        // The rows from here on must give nothing at all. Each holds a single key, which lets the
        // test ask for an empty map.
        QTest::newRow("unbalanced quote") << QByteArray("[Options]\nOp2=h264 \"custom\n") << "Options/Op2" << missing;
        QTest::newRow("trailing backslash") << QByteArray("[Options]\nOp2=a\\\n") << "Options/Op2" << missing;
        QTest::newRow("line without equals") << QByteArray("[Options]\nOp2\n") << "Options/Op2" << missing;
        QTest::newRow("key of garbage") << QByteArray("[Options]\n\"Op2=a\n") << "Options/\"Op2" << missing;
        // 0xC3 opens a character of two bytes, but "(" is 0x28 and not in the range 0x80 to 0xBF
        // that has to follow.
        QTest::newRow("invalid UTF-8") << QByteArray("[Options]\nOp2=\xC3(\n") << "Options/Op2" << missing;
        // A control character is accepted as an escape, as in the rows above, but not as a raw
        // byte.
        QTest::newRow("control character") << QByteArray("[Options]\nOp2=a\x01\n") << "Options/Op2" << missing;
        QTest::newRow("broken variant") << QByteArray("[Options]\nOp2=@Variant(junk)\n") << "Options/Op2" << missing;
        // A comma outside quotes makes the value a list, which is not a text; in quotes, as in the
        // row further up, it is part of the text.
        QTest::newRow("list") << QByteArray("[Options]\nOp2=a, b\n") << "Options/Op2" << missing;
        QTest::newRow("list of quoted texts") << QByteArray("[Options]\nOp2=\"a\", \"b\"\n") << "Options/Op2" << missing;
        QTest::newRow("bytes") << QByteArray("[Options]\nOp2=@ByteArray(x)\n") << "Options/Op2" << missing;
        QTest::newRow("rectangle") << QByteArray("[Options]\nOp2=@Rect(1 2 3 4)\n") << "Options/Op2" << missing;
        QTest::newRow("nothing") << QByteArray("[Options]\nOp2=@Invalid()\n") << "Options/Op2" << missing;
        // This is how QSettings writes a key with a subgroup and a blank. It is passed over, not
        // decoded.
        QTest::newRow("escaped key") << QByteArray("[Options]\nsub\\key%20x=1\n") << "Options/sub/key x" << missing;
        // The form QSettings uses for a group that is really called General, as opposed to the top
        // level.
        QTest::newRow("group of other characters") << QByteArray("[%General]\nOp2=a\n") << "General/Op2" << missing;
        // 0x12345 is larger than 0xFFFF and does not fit one QChar. The line is dropped; cutting
        // the number down would give some other character.
        QTest::newRow("escape of too many digits") << QByteArray("[Options]\nOp2=\\x12345\n") << "Options/Op2"
                                                   << missing;
        QTest::newRow("empty group name") << QByteArray("[]\nOp2=a\n") << "/Op2" << missing;
    }

    void parseLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        const QSettings::SettingsMap map = velmora::IniFile::parse(content);
        QCOMPARE(map.value(key), expected);
        // An empty map rules out that the line was read after all under a slightly different key.
        // The message names the keys found.
        if (!expected.isValid())
            QVERIFY2(map.isEmpty(), qPrintable(map.keys().join(u' ')));
    }

    // A damaged line never runs on into the lines after it.
    void damageStaysOnItsLine_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::newRow("unbalanced quote") << QByteArray("Op2=h264 \"custom");
        QTest::newRow("trailing backslash") << QByteArray("Op2=h264\\");
        QTest::newRow("quote in the key") << QByteArray("\"Op2=h264");
        // The length is given because the data holds a zero byte, at which the constructor would
        // otherwise stop: four bytes for "Op2=" and four after it.
        QTest::newRow("binary") << QByteArray("Op2=\x00\x9f\x92\x96", 8);
        QTest::newRow("list") << QByteArray("Op2=h264, x");
        QTest::newRow("typed value") << QByteArray("Op2=@Variant(\\x0)");
    }

    void damageStaysOnItsLine()
    {
        QFETCH(QByteArray, damaged);
        // The damaged line stands between two good ones, with another group after them, so both a
        // quote that runs on and a lost group would show.
        const QSettings::SettingsMap map =
            velmora::IniFile::parse("[Options]\nOp1=a\n" + damaged + "\nOp3=c\n[Other]\nOp4=d\n");
        QCOMPARE(map.keys(), (QStringList{QStringLiteral("Options/Op1"), QStringLiteral("Options/Op3"),
                                          QStringLiteral("Other/Op4")}));
    }

    void layout()
    {
        QSettings::SettingsMap map;
        // The map sorts its keys as text, which puts Op10 before Op2. The file is expected in
        // counting order, Op1 to Op13, so serialize has to arrange them itself.
        for (int n = 13; n >= 1; --n)
            map.insert(QStringLiteral("Options/Op%1").arg(n), QString::number(n));
        map.insert(QStringLiteral("Jobs"), QStringLiteral("2"));
        map.insert(QStringLiteral("Queue/Jobs"), QStringLiteral("4"));
        // "Job" is the beginning of "Jobs" and must come first.
        map.insert(QStringLiteral("Queue/Job"), QStringLiteral("5"));
        const QByteArray file = velmora::IniFile::serialize(map);
        QByteArray expected = "[General]\nJobs=2\n\n[Options]\n";
        for (int n = 1; n <= 13; ++n)
            expected += "Op" + QByteArray::number(n) + '=' + QByteArray::number(n) + '\n';
        // An empty line separates groups, with none after the last one.
        expected += "\n[Queue]\nJob=5\nJobs=4\n";
        QCOMPARE(file, expected);
        QCOMPARE(velmora::IniFile::parse(file), map);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
