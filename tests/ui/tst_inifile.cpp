/*
 * Tests IniFile::Serialize and IniFile::Parse from three sides: against each other, against files
 * that QSettings wrote, and against hand-written bytes with known results. Both work on a byte
 * array and a QSettings::SettingsMap, so a file on disk is needed just for the comparison with Qt.
 * The data functions supply the rows, and the round trip and the Qt comparison share one set of
 * difficult texts. Unreadable lines are expected to vanish from the map without harming their
 * neighbours.
 */
#include "inifile.h"

#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

/// The settings file format on its own: what each line means, and that
/// whatever is written reads back exactly.
class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // Holds qt.ini, which readsQtWrittenFiles writes anew for each row; the directory is deleted
    // together with the test object.
    QTemporaryDir m_dir;

    /// Texts for a value; Qt's own writer cannot keep a lone surrogate, so
    /// files it wrote are tried without one.
    static void addTextRows(bool loneSurrogate)
    {
        // The rows fill the "text" column, which the caller must have added before calling this.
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
        // Qt's INI format marks typed values with a leading @, as in @Variant(...) or @Rect(...).
        // A text that merely begins that way has to come back as text, and so does one that
        // already begins with two.
        QTest::newRow("starts with @") << QStringLiteral("@Variant(x)");
        QTest::newRow("starts with @@") << QStringLiteral("@@x");
        QTest::newRow("non-ASCII") << QStringLiteral("Tamaño ñandú 日本語 \U0001F3AC");
        // The literal is split after \x01 because a hex escape takes every hex digit that follows:
        // "\x01f" would be the single character 0x1F.
        QTest::newRow("control characters") << QStringLiteral("a\nb\r\tc\x01" "f\x7f");
        // 0xD800 is half of a surrogate pair and has no valid UTF-8 form of its own. The "1"
        // behind it is a hex digit, so an escape for the surrogate must not swallow it.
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
        // A second key after the text shows whether a badly quoted value runs on into the next
        // line.
        map.insert(QStringLiteral("Options/Op3"), QStringLiteral("after"));
        const QByteArray file = IniFile::Serialize(map);
        QCOMPARE(IniFile::Parse(file), map);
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
        // Removes the previous row's file, so that the bytes read below come from this row alone.
        QFile::remove(path);
        {
            // The inner block matters: QSettings writes pending changes when it is destroyed, so
            // the file is complete before it is opened below.
            QSettings qt(path, QSettings::IniFormat);
            qt.setValue(QStringLiteral("Options/Op2"), text);
            // The comma inside "b, c" must not be taken for the one that separates list items.
            qt.setValue(QStringLiteral("Options/List"), QStringList{QStringLiteral("a"), QStringLiteral("b, c")});
            qt.setValue(QStringLiteral("Options/Rect"), QRect(1, 2, 3, 4));
            qt.setValue(QStringLiteral("Options/Bytes"), QByteArray("\x01z", 2));
            qt.setValue(QStringLiteral("Top"), 3);
        }
        // Parsed from the bytes: QSettings objects of one file share what was
        // read, whatever their format.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        const QSettings::SettingsMap ours = IniFile::Parse(written);
        QSettings qt(path, QSettings::IniFormat);
        // Keys are compared first, so a missing or extra one fails here; the loop then takes what
        // QSettings returns as the expected values.
        QCOMPARE(ours.keys(), qt.allKeys());
        for (const QString &key : qt.allKeys())
            QCOMPARE(ours.value(key), qt.value(key));
    }

    void otherTypesRoundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        // The last item is empty and has to survive, so that three items come back and not two.
        QTest::newRow("list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral(" b, c "), QString()});
        // The length is given because the first byte is zero, which would end a C string at once.
        // The six bytes are 00, 01, a quote, a backslash, a semicolon and FF.
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01\"\\;\xff", 6));
        QTest::newRow("rectangle") << QVariant(QRect(1, 2, 3, 4));
    }

    void otherTypesRoundTrip()
    {
        QFETCH(QVariant, value);
        QSettings::SettingsMap map;
        map.insert(QStringLiteral("Queue/Value"), value);
        QCOMPARE(IniFile::Parse(IniFile::Serialize(map)), map);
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
        // An unquoted semicolon starts a comment, and the space before it is dropped too. Texts
        // such as "x;y ; z" in the round trip therefore depend on Serialize protecting their
        // semicolons.
        QTest::newRow("comment after the value") << QByteArray("[Options]\nOp2=x264 ; my pick\n") << "Options/Op2"
                                                 << QVariant(QStringLiteral("x264"));
        QTest::newRow("comment and hash lines") << QByteArray("; note\n# note\n[Options]\nOp2=a\n") << "Options/Op2"
                                                << QVariant(QStringLiteral("a"));
        QTest::newRow("quoted spaces kept") << QByteArray("[Options]\nOp2=\"  a  \"\n") << "Options/Op2"
                                            << QVariant(QStringLiteral("  a  "));
        // Backslashes in this unquoted value stay as typed, while the quoted value in the next row
        // has its escapes decoded.
        QTest::newRow("windows path as typed") << QByteArray("[Options]\nOp2=C:\\Users\\me\n") << "Options/Op2"
                                               << QVariant(QStringLiteral("C:\\Users\\me"));
        // \x41 is hexadecimal and \101 octal, both 65, the letter A; with the tab and the escaped
        // quote the result is a, tab, b, A, A, quote.
        QTest::newRow("escapes") << QByteArray("[Options]\nOp2=\"a\\tb\\x41\\101\\\"\"\n") << "Options/Op2"
                                 << QVariant(QStringLiteral("a\tbAA\""));
        QTest::newRow("windows line ends") << QByteArray("[Options]\r\nOp2=a\r\nOp3=b\r\n") << "Options/Op3"
                                           << QVariant(QStringLiteral("b"));
        // The mark must be skipped, or the first line would not begin with its bracket.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Options]\nOp2=a\n") << "Options/Op2"
                                         << QVariant(QStringLiteral("a"));
        QTest::newRow("UTF-8") << QByteArray("[Options]\nOp8=Tama\xC3\xB1o\n") << "Options/Op8"
                               << QVariant(QStringLiteral("Tamaño"));
        QTest::newRow("General is the top level") << QByteArray("[General]\nJobs=2\n") << "Jobs"
                                                  << QVariant(QStringLiteral("2"));
        QTest::newRow("keys before any group are top level") << QByteArray("Jobs=2\n[Options]\n") << "Jobs"
                                                             << QVariant(QStringLiteral("2"));
        QTest::newRow("group missing its bracket") << QByteArray("[Options\nOp2=a\n") << "Options/Op2"
                                                   << QVariant(QStringLiteral("a"));
        // In a key the backslash separates subgroups and %20 is a space, so sub\key%20x becomes
        // sub/key x.
        QTest::newRow("escaped key") << QByteArray("[Options]\nsub\\key%20x=1\n") << "Options/sub/key x"
                                     << QVariant(QStringLiteral("1"));

        // From here on the lines are damaged, and each is dropped whole instead of yielding a
        // partial value such as h264.
        QTest::newRow("unbalanced quote") << QByteArray("[Options]\nOp2=h264 \"custom\n") << "Options/Op2" << missing;
        // The content ends in a, a backslash and a line break; the backslash does not join the
        // next line to this one.
        QTest::newRow("trailing backslash") << QByteArray("[Options]\nOp2=a\\\n") << "Options/Op2" << missing;
        QTest::newRow("line without equals") << QByteArray("[Options]\nOp2\n") << "Options/Op2" << missing;
        QTest::newRow("key of garbage") << QByteArray("[Options]\n\"Op2=a\n") << "Options/\"Op2" << missing;
        // C3 opens a two-byte UTF-8 sequence, but the bracket after it cannot be its second byte.
        QTest::newRow("invalid UTF-8") << QByteArray("[Options]\nOp2=\xC3(\n") << "Options/Op2" << missing;
        QTest::newRow("control character") << QByteArray("[Options]\nOp2=a\x01\n") << "Options/Op2" << missing;
        QTest::newRow("broken variant") << QByteArray("[Options]\nOp2=@Variant(junk)\n") << "Options/Op2" << missing;
        QTest::newRow("empty group name") << QByteArray("[]\nOp2=a\n") << "/Op2" << missing;
    }

    void parseLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        const QSettings::SettingsMap map = IniFile::Parse(content);
        // value() gives an invalid QVariant for an absent key, which equals the expected
        // `missing`.
        QCOMPARE(map.value(key), expected);
        // The map must also be empty, so that a damaged line cannot slip in under some other key;
        // a failure lists the keys found.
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
        // Without the length of 8 the literal would end at the zero byte, leaving "Op2=", a valid
        // line with an empty value.
        QTest::newRow("binary") << QByteArray("Op2=\x00\x9f\x92\x96", 8);
    }

    void damageStaysOnItsLine()
    {
        QFETCH(QByteArray, damaged);
        // The damaged line has a neighbour before it, one after it in the same group and one in
        // the next group. A quote or backslash that carried on past its line would cost Op3.
        const QSettings::SettingsMap map =
            IniFile::Parse("[Options]\nOp1=a\n" + damaged + "\nOp3=c\n[Other]\nOp4=d\n");
        QCOMPARE(map.keys(), (QStringList{QStringLiteral("Options/Op1"), QStringLiteral("Options/Op3"),
                                          QStringLiteral("Other/Op4")}));
    }

    void layout()
    {
        QSettings::SettingsMap map;
        // Inserted from 13 down to 1, while the map sorts as text: Op1, Op10, ..., Op13, Op2.
        // Neither order matches the expected file, so Serialize has to sort by number.
        for (int n = 13; n >= 1; --n)
            map.insert(QStringLiteral("Options/Op%1").arg(n), QString::number(n));
        map.insert(QStringLiteral("Jobs"), QStringLiteral("2"));
        // This is a real group called General, unlike the top level, which is itself written as
        // [General]. The percent sign in [%General] keeps them apart, so Parse gives back both
        // "Jobs" and "General/x".
        map.insert(QStringLiteral("General/x"), QStringLiteral("y"));
        const QByteArray file = IniFile::Serialize(map);
        QByteArray expected = "[General]\nJobs=2\n\n[%General]\nx=y\n\n[Options]\n";
        for (int n = 1; n <= 13; ++n)
            expected += "Op" + QByteArray::number(n) + '=' + QByteArray::number(n) + '\n';
        QCOMPARE(file, expected);
        QCOMPARE(IniFile::Parse(file), map);
    }
};

// Starts a QCoreApplication, so the tests need no display; QRect belongs to QtCore as well.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
