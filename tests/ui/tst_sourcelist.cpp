/*
 * Checks the functions that turn dropped or named paths into a list of sources, and those that
 * word that list for the source box. The text tests are table-driven: Qt Test runs each "_data"
 * slot first, then calls the slot of the same name once per row, which fetches the columns by
 * name. The expansion test instead builds a small tree of empty files on disk and compares exact
 * lists, so order counts as much as content.
 */
#include "sourcelist.h"

#include "dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

/// What a set of dropped or named paths gives as sources, and how the source
/// box shows them.
class TestSourceList : public QObject
{
    Q_OBJECT

private:
    // Shared by the whole test object and deleted with its contents when that object is destroyed.
    QTemporaryDir m_dir;

    // Creates an empty file at a path relative to m_dir and returns its full path. It stops the
    // run with qFatal because QVERIFY returns without a value, which a function returning QString
    // cannot do.
    QString make(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        // QFile::open does not create missing folders, so nested names such as
        // "album/bonus/track11.mp3" need this first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void boxText_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("none") << QStringList() << QString() << QString();
        QTest::newRow("one: its path") << QStringList{"/v/clip.mp4"} << "/v/clip.mp4" << "/v/clip.mp4";
        QTest::newRow("two") << QStringList{"/v/clip.mp4", "/w/b.avi"} << "clip.mp4 (y 1 más)"
                             << "/v/clip.mp4\n/w/b.avi";
        QStringList twelve{"/v/clip.mp4"};
        // Adds 1.wav to 11.wav after the clip, twelve in all: the box text names one and counts 11
        // more, while the tooltip lists five and counts 12 - 5 = 7.
        for (int i = 1; i < 12; ++i)
            twelve << QStringLiteral("/v/%1.wav").arg(i);
        QTest::newRow("twelve: the first five and how many more")
            << twelve << "clip.mp4 (y 11 más)"
            << "/v/clip.mp4\n/v/1.wav\n/v/2.wav\n/v/3.wav\n/v/4.wav\ny 7 más";
        QTest::newRow("five: all of them") << twelve.mid(0, 5) << "clip.mp4 (y 4 más)"
                                           << "/v/clip.mp4\n/v/1.wav\n/v/2.wav\n/v/3.wav\n/v/4.wav";
        // The first length past the limit: the sixth path is counted as "y 1 más", not listed.
        QTest::newRow("six: five and one more") << twelve.mid(0, 6) << "clip.mp4 (y 5 más)"
                                                << "/v/clip.mp4\n/v/1.wav\n/v/2.wav\n/v/3.wav\n/v/4.wav\ny 1 más";
    }

    void summary_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("summary");
        QStringList many;
        // Five names are shown, so the summary must count 1000 - 5 = 995 more.
        for (int i = 1; i <= 1000; ++i)
            many << QStringLiteral("/música/clip%1.wav").arg(i);
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one: its name") << QStringList{"/v/clip.mp4"} << "clip.mp4";
        QTest::newRow("two from two folders") << QStringList{"/v/clip.mp4", "/w/b.avi"} << "clip.mp4, b.avi";
        QTest::newRow("a thousand") << many
                                    << "clip1.wav, clip2.wav, clip3.wav, clip4.wav, clip5.wav y 995 más";
    }

    // What a screen reader reads of the source box: a few names, never the
    // whole list.
    void summary()
    {
        QFETCH(QStringList, sources);
        QFETCH(QString, summary);
        QCOMPARE(SourceListSummary(sources), summary);
    }

    void boxText()
    {
        QFETCH(QStringList, sources);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QCOMPARE(SourceBoxText(sources), text);
        QCOMPARE(SourceBoxToolTip(sources), toolTip);
    }

    void mediaByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("media");
        // Letter case is ignored, and in "x.y.Mp3" only the part after the last dot counts.
        for (const char *name : {"a.flv", "a.mpg", "a.avi", "a.mpeg", "a.mov", "a.wav", "a.mp3", "A.AVI", "x.y.Mp3",
                                 "a.mp4", "a.MKV", "a.flac", "a.m4a"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // Near misses: no dot, nothing before the dot, a media extension that is not the last, and
        // one with an extra letter.
        for (const char *name : {"a.txt", "avi", ".avi", "a.avi.part", "a.mp4x", "a"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }

    void mediaByExtension()
    {
        QFETCH(QString, name);
        QFETCH(bool, media);
        QCOMPARE(IsMediaFileName(name), media);
    }

    // Every extension the source picker offers by name is a media file's.
    void pickerExtensionsAreMedia()
    {
        for (const QString &filter : SourceFileFilters()) {
            // Takes what follows the first "(" and drops the closing ")", so a filter ending in
            // "(*.avi)" gives "*.avi", tested below as "clip.avi".
            const QString pattern = filter.section(u'(', 1).chopped(1);
            if (pattern != QLatin1String("*"))
                QVERIFY2(IsMediaFileName(QString(pattern).replace(u'*', QLatin1String("clip"))), qPrintable(filter));
        }
    }

    // A folder gives its media files in counting order, then those of the
    // folders inside it; a file named is kept whatever it is; nothing comes
    // twice.
    void expand()
    {
        // Created out of order and in mixed case, so the expected 1, 2, 10 cannot come from
        // creation order or from comparing digits one by one.
        const QString tenth = make(QStringLiteral("album/track10.mp3"));
        const QString second = make(QStringLiteral("album/Track2.MP3"));
        const QString first = make(QStringLiteral("album/track1.wav"));
        // Neither this picture nor the hidden file below may appear in the results, so their paths
        // are not kept.
        make(QStringLiteral("album/cover.jpg"));
        make(QStringLiteral("album/.hidden.mp3"));
        const QString bonus = make(QStringLiteral("album/bonus/track11.mp3"));
        const QString notes = make(QStringLiteral("notes.txt"));
        const QString album = m_dir.filePath(QStringLiteral("album"));
        const QString missing = m_dir.filePath(QStringLiteral("gone.avi"));

        QCOMPARE(ExpandSources({album}), (QStringList{first, second, tenth, bonus}));
        // The track named again after its folder keeps its first place, and the path that was
        // never created is still passed through.
        QCOMPARE(ExpandSources({notes, album, second, missing}),
                 (QStringList{notes, first, second, tenth, bonus, missing}));
        QCOMPARE(ExpandSources({m_dir.filePath(QStringLiteral("album/bonus"))}).size(), 1);
        QCOMPARE(ExpandSources({}), QStringList());

        // Where each output goes: a dropped folder's tree, a dropped file flat.
        QStringList placed;
        for (const velmora::QueueSource &source : ExpandQueueSources({album, notes}))
            placed << source.title + QStringLiteral(" => ") + source.folder;
        // Folders are relative and start with the dropped folder's own name; a file dropped
        // directly has an empty one.
        QCOMPARE(placed, (QStringList{"track1.wav => album", "Track2.MP3 => album", "track10.mp3 => album",
                                      "track11.mp3 => album/bonus", "notes.txt => "}));
    }

    void localPaths()
    {
        // The web address is left out, the space in the name survives, and the folder loses its
        // trailing slash.
        QCOMPARE(LocalPaths({QUrl::fromLocalFile(QStringLiteral("/v/a b.avi")), QUrl(QStringLiteral("https://x.test/c.avi")),
                             QUrl::fromLocalFile(QStringLiteral("/v/folder/"))}),
                 (QStringList{"/v/a b.avi", "/v/folder"}));
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSourceList)
#include "tst_sourcelist.moc"
