/*
 * Checks a bag of named values and its text form: case-blind keys, defaults for missing keys,
 * order of entries, and values that survive being written as text and parsed again. The tests
 * share no state, since each builds its own bag, either by Write or by FromText. The slots whose
 * names end in _data fill the table of rows that Qt Test feeds to the slot of the same name, one
 * run per row. The last tests hand FromText literal lines of the form key=type:value to fix how it
 * treats comments, blanks and damaged lines.
 */
#include "propertybag.h"

#include <QFont>
#include <QImage>
#include <QTest>

using namespace velmora;

namespace {

QImage SamplePicture()
{
    // Column 0 is fully transparent yet still carries green and blue. ARGB32 is not premultiplied,
    // so the comparison after the round trip also covers the colour beneath those transparent
    // pixels. Channels stay in range: the largest red is 4 * 50 = 200 and the largest green 2 * 80
    // = 160.
    QImage image(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 50, y * 80, 200, x == 0 ? 0 : 255));
    return image;
}

} // namespace

class tst_PropertyBag : public QObject
{
    Q_OBJECT

private slots:
    void keysIgnoreCase_data();
    void keysIgnoreCase();
    void missingKeyGivesDefault();
    void writeKeepsFirstOrder();
    void textRoundTrip_data();
    void textRoundTrip();
    void textRoundTripKeepsOrder();
    void readsCommentsAndBlankLines();
    void readsAroundUnreadableLines_data();
    void readsAroundUnreadableLines();
};

void tst_PropertyBag::keysIgnoreCase_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    QTest::newRow("upper, upper") << "BTYPE" << "BTYPE";
    QTest::newRow("lower, upper") << "btype" << "BTYPE";
    QTest::newRow("upper, lower") << "BTYPE" << "btype";
    QTest::newRow("mixed") << "BtYpE" << "bTyPe";
}

void tst_PropertyBag::keysIgnoreCase()
{
    QFETCH(QString, written);
    QFETCH(QString, read);
    PropertyBag bag;
    bag.Write(written, 7);
    QVERIFY(bag.Contains(read));
    // The default 2 differs from the written 7, so a lookup that missed the key would show up as
    // 2.
    QCOMPARE(bag.Read(read, 2).toInt(), 7);
}

void tst_PropertyBag::missingKeyGivesDefault()
{
    PropertyBag bag;
    bag.Write(QStringLiteral("TX"), QStringLiteral("Salir"));
    QVERIFY(!bag.Contains(QStringLiteral("BTYPE")));
    QCOMPARE(bag.Read(QStringLiteral("BTYPE"), 2).toInt(), 2);
    // Without a default, a missing key reads as an invalid QVariant rather than as 0 or an empty
    // text.
    QVERIFY(!bag.Read(QStringLiteral("BTYPE")).isValid());
}

void tst_PropertyBag::writeKeepsFirstOrder()
{
    PropertyBag bag;
    bag.Write(QStringLiteral("BTYPE"), 1);
    bag.Write(QStringLiteral("TX"), QStringLiteral("a"));
    // Writing under another spelling replaces the value in place: the count stays 2, the key keeps
    // its first position and its first spelling "BTYPE", and only the value turns from 1 into 3.
    bag.Write(QStringLiteral("btype"), 3);
    QCOMPARE(bag.Count(), 2);
    QCOMPARE(bag.Keys(), QStringList({QStringLiteral("BTYPE"), QStringLiteral("TX")}));
    QCOMPARE(bag.Read(QStringLiteral("BTYPE")).toInt(), 3);
}

void tst_PropertyBag::textRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");

    QTest::newRow("integer") << QVariant(14);
    QTest::newRow("negative integer") << QVariant(-1);
    // 0x8000000F is 2147483663, above the largest signed 32-bit number. Passed through a signed
    // int it would come back as -2147483633, which the 64-bit comparison in textRoundTrip would
    // notice.
    QTest::newRow("system colour as unsigned") << QVariant(quint32(0x8000000F));
    QTest::newRow("true") << QVariant(true);
    QTest::newRow("false") << QVariant(false);
    QTest::newRow("empty text") << QVariant(QString());
    QTest::newRow("access-key caption") << QVariant(QStringLiteral("Con&vertir"));
    QTest::newRow("text with separators and lines")
        << QVariant(QStringLiteral("a=b:c\nd%e #f \r\t"));
    QTest::newRow("accented text") << QVariant(QStringLiteral("Añadir él"));
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    QTest::newRow("font") << QVariant(font);
    QTest::newRow("picture") << QVariant(SamplePicture());
    QTest::newRow("no picture") << QVariant(QImage());
}

void tst_PropertyBag::textRoundTrip()
{
    QFETCH(QVariant, value);

    PropertyBag bag;
    bag.Write(QStringLiteral("KEY"), value);
    const QString text = bag.ToText();
    // One entry takes exactly one line, closed by its own line break. The row whose text holds a
    // line break therefore requires ToText to escape it.
    QCOMPARE(text.count(u'\n'), 1);
    QString error;
    const auto back = PropertyBag::FromText(text, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QVariant read = back.Read(QStringLiteral("KEY"));

    // The comparison follows the type that was written. Fonts are compared by the attributes the
    // row sets, and integers as 64-bit numbers, so the integer type read back may differ from the
    // one written as long as the number is the same.
    switch (value.metaType().id()) {
    case QMetaType::QFont: {
        const QFont expected = value.value<QFont>();
        const QFont actual = read.value<QFont>();
        QCOMPARE(actual.family(), expected.family());
        QCOMPARE(actual.pointSizeF(), expected.pointSizeF());
        QCOMPARE(actual.bold(), expected.bold());
        QCOMPARE(actual.italic(), expected.italic());
        QCOMPARE(actual.underline(), expected.underline());
        break;
    }
    case QMetaType::QImage: {
        const QImage expected = value.value<QImage>();
        const QImage actual = read.value<QImage>();
        QCOMPARE(actual.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(actual.convertToFormat(QImage::Format_ARGB32), expected);
        break;
    }
    case QMetaType::Bool:
        QCOMPARE(read.toBool(), value.toBool());
        break;
    case QMetaType::QString:
        QCOMPARE(read.toString(), value.toString());
        break;
    default:
        QCOMPARE(read.toLongLong(), value.toLongLong());
        break;
    }
}

void tst_PropertyBag::textRoundTripKeepsOrder()
{
    PropertyBag bag;
    // The keys are neither in alphabetical order nor all in capitals, so comparing the key lists,
    // which is case-sensitive, covers both the order and the spelling.
    bag.Write(QStringLiteral("VALUE"), true);
    bag.Write(QStringLiteral("BTYPE"), 3);
    bag.Write(QStringLiteral("tx"), QStringLiteral("x"));
    const auto back = PropertyBag::FromText(bag.ToText());
    QCOMPARE(back.Keys(), bag.Keys());
}

void tst_PropertyBag::readsCommentsAndBlankLines()
{
    // The blanks on both sides of btype=i:3 must not reach the key or the number; the comment and
    // the empty line must not count as entries.
    const auto bag = PropertyBag::FromText(QStringLiteral("# Command1\n\n  btype=i:3  \ntx=s:Salir\n"));
    QCOMPARE(bag.Count(), 2);
    QCOMPARE(bag.Read(QStringLiteral("BTYPE")).toInt(), 3);
    QCOMPARE(bag.Read(QStringLiteral("TX")).toString(), QStringLiteral("Salir"));
}

void tst_PropertyBag::readsAroundUnreadableLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("badKey"); // empty: the line has no key
    // A line without "=" is taken as a key as a whole, so it still has a place in the bag; only
    // "=i:3" has none.
    QTest::newRow("no =") << "BTYPE" << "BTYPE";
    QTest::newRow("no key") << "=i:3" << "";
    QTest::newRow("no type") << "BTYPE=3" << "BTYPE";
    QTest::newRow("unknown type") << "BTYPE=z:3" << "BTYPE";
    QTest::newRow("not a number") << "BTYPE=i:three" << "BTYPE";
    QTest::newRow("not a boolean") << "ENAB=b:yes" << "ENAB";
    QTest::newRow("not a picture") << "PICN=p:bm90IGEgcG5n" << "PICN";
    QTest::newRow("bad line after good ones") << "FX" << "FX";
}

// One bad line spoils only itself: the lines around it are read, a bad value
// stays under its key as an invalid value, and a line without a key is named
// in the error.
void tst_PropertyBag::readsAroundUnreadableLines()
{
    QFETCH(QString, text);
    QFETCH(QString, badKey);
    QString error;
    const PropertyBag bag = PropertyBag::FromText(
        QStringLiteral("TX=s:a\n") + text + QStringLiteral("\nCOLTYPE=i:3\n"), &error);
    QCOMPARE(bag.Read(QStringLiteral("TX")).toString(), QStringLiteral("a"));
    QCOMPARE(bag.Read(QStringLiteral("COLTYPE")).toInt(), 3);
    if (badKey.isEmpty()) {
        QCOMPARE(bag.Count(), 2);
        QVERIFY(error.startsWith(QStringLiteral("line 2: ")));
    } else {
        QCOMPARE(bag.Count(), 3);
        QVERIFY(bag.Contains(badKey));
        // A key that is present with an unreadable value gives an invalid value even though 7 is
        // offered as the default. The default serves missing keys only.
        QVERIFY(!bag.Read(badKey, 7).isValid());
        QVERIFY(error.isEmpty());
    }
}

// QFont needs a QGuiApplication, so a main function with only a QCoreApplication would not do
// here.
QTEST_MAIN(tst_PropertyBag)
#include "tst_propertybag.moc"

