/*
 * Checks the option lists behind the window's combos: their length, their order and their
 * agreement with the preset table. One data-driven test calls each list function through a
 * pointer, compares the first block by its count and both ends, and compares the appended items
 * one by one. Two further tests tie the format list to the preset rows, shifted by one, and pin
 * the position of a single extension. The tests share no state, so they can run in any order.
 */
#include "optioncatalogues.h"
#include "presettable.h"

#include <QSet>
#include <QTest>

using Catalogue = QStringList (*)();
// Lets QTest keep the function pointer in a data column, so that one test body serves all nine
// lists.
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

// Each list keeps its first items where they always were, so that a stored
// choice keeps its meaning, and today's items follow them.
void TestOptionCatalogues::lists_data()
{
    QTest::addColumn<Catalogue>("catalogue");
    QTest::addColumn<int>("firstCount");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("lastOfFirst");
    QTest::addColumn<QStringList>("appended");
    // The 29 first items are the custom entry plus the 28 device presets. With the 14 appended
    // formats the list must hold 43 items, and index 28 must be the last device preset.
    QTest::newRow("Combo1 formats")
        << &OptionCatalogues::formats << 29 << "Formato Personalizado" << "MP3 Sound (MP3)"
        << QStringList{"MP4 H.264 + AAC (tamaño original)", "MP4 H.265/HEVC + AAC (tamaño original)",
                       "WebM VP9 + Opus (tamaño original)", "MKV AV1 + Opus (tamaño original)",
                       "MP4 para compartir (hasta 25 MB)", "MP4 para compartir (hasta 10 MB)",
                       "MKV (copiar sin recodificar)", "MP4 (copiar sin recodificar)", "M4A Audio (AAC)",
                       "Opus Audio (Opus)", "FLAC Audio (sin pérdida)", "ALAC Audio (sin pérdida, M4A)",
                       "MP3 Audio (VBR alta calidad)", "Ogg Vorbis Audio (Vorbis)"};
    QTest::newRow("Combo2 video codecs") << &OptionCatalogues::videoCodecs << 72 << "4xm" << "pbm"
                                         << QStringList{"hevc", "vp8", "vp9", "av1", "copy"};
    QTest::newRow("Combo3 video bitrates")
        << &OptionCatalogues::videoBitrates << 7 << "216" << "1500"
        << QStringList{"2000", "2500", "3000", "4000", "5000", "6000", "8000", "10000", "15000", "20000"};
    QTest::newRow("Combo4 audio codecs") << &OptionCatalogues::audioCodecs << 46 << "ac3" << "flac"
                                         << QStringList{"opus", "vorbis", "copy"};
    QTest::newRow("Combo5 audio bitrates") << &OptionCatalogues::audioBitrates << 8 << "48" << "512"
                                           << QStringList{"96", "160", "320"};
    QTest::newRow("Combo6 sample rates") << &OptionCatalogues::sampleRates << 4 << "8000" << "48000" << QStringList{};
    QTest::newRow("Combo7 frame rates") << &OptionCatalogues::frameRates << 5 << "30" << "11"
                                        << QStringList{"50", "60"};
    QTest::newRow("Combo8 frame sizes") << &OptionCatalogues::frameSizes << 10 << "128x96" << "1408x1152"
                                        << QStringList{"1280x720", "1920x1080", "2560x1440", "3840x2160"};
    QTest::newRow("Combo9 extensions") << &OptionCatalogues::extensions << 40 << ".3g2" << ".wms"
                                       << QStringList{".mkv", ".webm", ".m4a", ".m4v", ".flac", ".opus", ".ts"};
}

void TestOptionCatalogues::lists()
{
    QFETCH(Catalogue, catalogue);
    QFETCH(int, firstCount);
    QFETCH(QString, first);
    QFETCH(QString, lastOfFirst);
    QFETCH(QStringList, appended);
    const QStringList items = catalogue();
    // Comes first because a failed QCOMPARE leaves the test, which keeps the indexing below in
    // range.
    QCOMPARE(items.size(), firstCount + appended.size());
    QCOMPARE(items.first(), first);
    QCOMPARE(items.at(firstCount - 1), lastOfFirst);
    // For the sample rates nothing is appended: mid(4) of a 4-item list is empty and equals the
    // empty list in that row.
    QCOMPARE(items.mid(firstCount), appended);
    // A repeated item would show twice in the window's list.
    QCOMPARE(QSet<QString>(items.begin(), items.end()).size(), items.size());
    // A stray blank matters for formats, because presets are looked up by their exact name.
    for (const QString &item : items)
        QVERIFY2(!item.isEmpty() && item.trimmed() == item, qPrintable(item));
}

void TestOptionCatalogues::formatsFollowThePresetTable()
{
    const QStringList formats = OptionCatalogues::formats();
    QCOMPARE(formats.first(), OptionCatalogues::CustomFormat);
    const QList<Preset> &rows = PresetTable::rows();
    QCOMPARE(formats.size(), rows.size() + 1);
    // Item 0 is the custom format, so row i sits at item i + 1: row 0 is item 1, and row 41 is
    // item 42.
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(formats.at(i + 1), rows.at(i).name);
}

void TestOptionCatalogues::aviIsSeventhExtension()
{
    const QStringList extensions = OptionCatalogues::extensions();
    // Positions count from 0, so the seventh extension is at index 6. Inserting anything before it
    // breaks this check.
    QCOMPARE(extensions.at(6), QStringLiteral(".avi"));
    for (const QString &extension : extensions)
        QVERIFY2(extension.startsWith(u'.'), qPrintable(extension));
}

QTEST_APPLESS_MAIN(TestOptionCatalogues)
#include "tst_optioncatalogues.moc"
