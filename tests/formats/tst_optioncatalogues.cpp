#include "optioncatalogues.h"
#include "presettable.h"

#include <QSet>
#include <QTest>

using Catalogue = QStringList (*)();
Q_DECLARE_METATYPE(Catalogue)

class TestOptionCatalogues : public QObject
{
    Q_OBJECT

private slots:
    void lists_data();
    void lists();
    void formatsFollowThePresetTable();
    void aviIsSeventhExtension();
};

void TestOptionCatalogues::lists_data()
{
    QTest::addColumn<Catalogue>("catalogue");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("Combo1 formats") << &OptionCatalogues::formats << 29 << "Formato Personalizado"
                                    << "MP3 Sound (MP3)";
    QTest::newRow("Combo2 video codecs") << &OptionCatalogues::videoCodecs << 72 << "4xm" << "pbm";
    QTest::newRow("Combo3 video bitrates") << &OptionCatalogues::videoBitrates << 7 << "216" << "1500";
    QTest::newRow("Combo4 audio codecs") << &OptionCatalogues::audioCodecs << 46 << "ac3" << "flac";
    QTest::newRow("Combo5 audio bitrates") << &OptionCatalogues::audioBitrates << 8 << "48" << "512";
    QTest::newRow("Combo6 sample rates") << &OptionCatalogues::sampleRates << 4 << "8000" << "48000";
    QTest::newRow("Combo7 frame rates") << &OptionCatalogues::frameRates << 5 << "30" << "11";
    QTest::newRow("Combo8 frame sizes") << &OptionCatalogues::frameSizes << 10 << "128x96" << "1408x1152";
    QTest::newRow("Combo9 extensions") << &OptionCatalogues::extensions << 40 << ".3g2" << ".wms";
}

void TestOptionCatalogues::lists()
{
    QFETCH(Catalogue, catalogue);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const QStringList items = catalogue();
    QCOMPARE(items.size(), count);
    QCOMPARE(items.first(), first);
    QCOMPARE(items.last(), last);
    // A repeated item would show twice in the window's list.
    QCOMPARE(QSet<QString>(items.begin(), items.end()).size(), count);
    for (const QString &item : items)
        QVERIFY2(!item.isEmpty() && item.trimmed() == item, qPrintable(item));
}

void TestOptionCatalogues::formatsFollowThePresetTable()
{
    const QStringList formats = OptionCatalogues::formats();
    QCOMPARE(formats.first(), OptionCatalogues::CustomFormat);
    const QList<Preset> &rows = PresetTable::rows();
    QCOMPARE(formats.size(), rows.size() + 1);
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(formats.at(i + 1), rows.at(i).name);
}

void TestOptionCatalogues::aviIsSeventhExtension()
{
    const QStringList extensions = OptionCatalogues::extensions();
    QCOMPARE(extensions.at(6), QStringLiteral(".avi"));
    for (const QString &extension : extensions)
        QVERIFY2(extension.startsWith(u'.'), qPrintable(extension));
}

QTEST_APPLESS_MAIN(TestOptionCatalogues)
#include "tst_optioncatalogues.moc"
