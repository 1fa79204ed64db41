// What named files and folders give as sources, and where under the destination each
// one's output goes.
#include "sourcetree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;

namespace {

/// "path => folder", both relative to the test's folder, for readable tables.
QStringList described(const QList<SourceEntry> &entries, const QByteArray &root)
{
    QStringList lines;
    for (const SourceEntry &entry : entries) {
        QByteArray path = entry.path;
        // The slash is part of the test, so a neighbour whose name merely begins like the root is
        // not shortened. A path outside the root stays whole and shows up in the comparison.
        if (path.startsWith(root + '/'))
            path = path.mid(root.size() + 1);
        lines << QString::fromUtf8(path + " => " + entry.folder);
    }
    return lines;
}

} // namespace

// Builds real files and links in a temporary folder and gives ExpandSourceTree their paths as
// bytes, the form the file system uses; IsInsideFolder and IsMediaFileName need names only. Most
// tests of the walk compare the lines made by described(), while those where the exact bytes
// matter compare SourceEntry itself.
class tst_SourceTree : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void expand_data();
    void expand();
    void foldersThatGiveNothing();
    void namesThatAreNotUtf8();
    void insideFolder_data();
    void insideFolder();
    void mediaNames_data();
    void mediaNames();

private:
    QByteArray root() const { return QFile::encodeName(m_dir->path()); }
    void make(const QStringList &layout, const QStringList &links);

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before every row, so files and links of one row are never met by the next.
void tst_SourceTree::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// A name ending in '/' is a folder; "link -> target" a symbolic link.
void tst_SourceTree::make(const QStringList &layout, const QStringList &links)
{
    for (const QString &name : layout) {
        const QString path = m_dir->filePath(name);
        if (name.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(path));
            continue;
        }
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        // Opening for writing is enough to create the file. It stays empty, so the walk can tell
        // media by name alone.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    for (const QString &link : links) {
        const QStringList parts = link.split(QStringLiteral(" -> "));
        // The target is stored as written, and a relative one is resolved from the folder the link
        // is in: "a/sub/loop -> .." leads to a.
        QVERIFY(QFile::link(parts.at(1), m_dir->filePath(parts.at(0))));
    }
}

void tst_SourceTree::expand_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("expected");

    // Listed out of order on purpose, so the expected order has to come from the walk and not from
    // the order of creation.
    const QStringList twoAlbums{"a/intro.wav", "a/live/x.wav", "b/intro.wav", "a/live/deeper/y.MP3"};
    QTest::newRow("two folders keep their trees")
        << twoAlbums << QStringList() << QStringList{"a", "b"}
        << QStringList{"a/intro.wav => a", "a/live/x.wav => a/live", "a/live/deeper/y.MP3 => a/live/deeper",
                       "b/intro.wav => b"};
    QTest::newRow("a single file goes flat")
        << twoAlbums << QStringList() << QStringList{"a/live/x.wav"} << QStringList{"a/live/x.wav => "};
    // The tree starts at the last part of the path named: a/live gives "live", with no trace of a.
    QTest::newRow("a subfolder named is a tree of its own")
        << twoAlbums << QStringList() << QStringList{"a/live"}
        << QStringList{"a/live/x.wav => live", "a/live/deeper/y.MP3 => live/deeper"};
    QTest::newRow("a trailing slash changes nothing")
        << twoAlbums << QStringList() << QStringList{"b/"} << QStringList{"b/intro.wav => b"};
    // Digits are compared as numbers and case is ignored: track1, Track2, track10. The files of m
    // come first, so z.ogg stands before cd2 although its name sorts later, and cd2 before cd10.
    QTest::newRow("files before subfolders, each level in counting order")
        << QStringList{"m/track10.mp3", "m/Track2.MP3", "m/track1.wav", "m/cd10/a.wav", "m/cd2/a.wav", "m/z.ogg"}
        << QStringList() << QStringList{"m"}
        << QStringList{"m/track1.wav => m", "m/Track2.MP3 => m", "m/track10.mp3 => m", "m/z.ogg => m",
                       "m/cd2/a.wav => m/cd2", "m/cd10/a.wav => m/cd10"};
    // The hidden folder is not entered, though it holds a media file. The capitals of .FLAC make
    // no difference.
    QTest::newRow("media only, hidden ones left out")
        << QStringList{"m/cover.jpg", "m/.hidden.mp3", "m/.cache/a.mp3", "m/notes/readme.txt", "m/a.FLAC"}
        << QStringList() << QStringList{"m"} << QStringList{"m/a.FLAC => m"};
    // Filtering applies to what a walk finds. A path named outright is passed on, so that a wrong
    // one is not dropped in silence.
    QTest::newRow("a file named is kept whatever it is, missing or not media")
        << QStringList{"notes.txt"} << QStringList() << QStringList{"notes.txt", "gone.avi"}
        << QStringList{"notes.txt => ", "gone.avi => "};
    // The first mention decides the folder: b/intro.wav came in through b and keeps "b", and
    // naming it again does not make it flat.
    QTest::newRow("nothing comes twice")
        << twoAlbums << QStringList() << QStringList{"b", "b/intro.wav", "b"} << QStringList{"b/intro.wav => b"};
    QTest::newRow("a folder inside a named one is walked once")
        << twoAlbums << QStringList() << QStringList{"a", "a/live"}
        << QStringList{"a/intro.wav => a", "a/live/x.wav => a/live", "a/live/deeper/y.MP3 => a/live/deeper"};
    // Both links lead to a folder the walk is already in. Followed, they would list the same files
    // again and again under longer paths.
    QTest::newRow("a link up the tree ends there")
        << QStringList{"a/one.wav", "a/sub/two.wav"} << QStringList{"a/sub/loop -> ..", "a/sub/self -> ."}
        << QStringList{"a"} << QStringList{"a/one.wav => a", "a/sub/two.wav => a/sub"};
    // The output folder takes the name of the link, a/more, not that of the folder it leads to.
    QTest::newRow("a linked folder elsewhere is followed")
        << QStringList{"a/one.wav", "elsewhere/two.wav"} << QStringList{"a/more -> ../elsewhere"}
        << QStringList{"a"} << QStringList{"a/one.wav => a", "a/more/two.wav => a/more"};
    // A link that leads nowhere is left out when a walk meets it, unlike the missing file named
    // outright above.
    QTest::newRow("a linked file is a file")
        << QStringList{"a/one.wav", "store/two.wav"} << QStringList{"a/two.wav -> ../store/two.wav", "a/broken.wav -> nowhere"}
        << QStringList{"a"} << QStringList{"a/one.wav => a", "a/two.wav => a"};
    QTest::newRow("none") << QStringList() << QStringList() << QStringList() << QStringList();
}

void tst_SourceTree::expand()
{
    QFETCH(QStringList, layout);
    QFETCH(QStringList, links);
    QFETCH(QStringList, named);
    QFETCH(QStringList, expected);
    make(layout, links);
    QList<QByteArray> paths;
    // Joined by hand, so that a trailing slash in the table reaches the function unchanged.
    for (const QString &name : named)
        paths << root() + '/' + QFile::encodeName(name);
    const SourceExpansion expansion = ExpandSourceTree(paths);
    QCOMPARE(described(expansion.sources, root()), expected);
    QVERIFY(expansion.unreadableFolders.isEmpty());
    // Whatever folder the walk makes up must pass the check that keeps outputs below the
    // destination.
    for (const SourceEntry &entry : expansion.sources)
        QVERIFY2(IsInsideFolder(QFile::decodeName(entry.folder)), entry.folder.constData());
}

// "." and ".." name the folder they stand for. A folder
// with nothing to convert, and one that cannot be listed, are told apart from the rest.
void tst_SourceTree::foldersThatGiveNothing()
{
    make({"music/a.wav", "music/empty/", "music/text/readme.txt", "music/locked/b.wav"}, {});
    const QByteArray music = root() + "/music";
    // The path stays as it was given, while the folder is the real name behind "..": music.
    QCOMPARE(described(ExpandSourceTree({music + "/empty/.."}).sources, root()).value(0),
             QStringLiteral("music/empty/../a.wav => music"));
    QVERIFY(::chdir(music.constData()) == 0);
    QCOMPARE(ExpandSourceTree({"."}).sources.value(0), (SourceEntry{"./a.wav", "music"}));

    const SourceExpansion empty = ExpandSourceTree({music + "/empty", music + "/text", music + "/a.wav"});
    QCOMPARE(empty.emptyFolders, (QList<QByteArray>{music + "/empty", music + "/text"}));
    QCOMPARE(empty.sources.size(), 1);

    // Root can list a folder whatever its permissions say, so this part would fail for that user.
    if (::geteuid() != 0) {
        QVERIFY(::chmod((music + "/locked").constData(), 0) == 0);
        const SourceExpansion locked = ExpandSourceTree({music});
        // Given back before anything is compared, as a failing check returns and the temporary
        // folder could then not be deleted.
        QVERIFY(::chmod((music + "/locked").constData(), 0755) == 0);
        QCOMPARE(locked.unreadableFolders, QList<QByteArray>{music + "/locked"});
        // Only a.wav is left. One folder that cannot be read does not cost the sources found
        // beside it.
        QCOMPARE(locked.sources.size(), 1);
    }
}

// A name that is not valid UTF-8 still reaches its own file, and its folder keeps it.
void tst_SourceTree::namesThatAreNotUtf8()
{
    // A lone 0xE9 is é in Latin-1 but not valid UTF-8. A path taken through QString would lose
    // that byte and no longer name the folder, so everything here stays in bytes and uses the
    // system's own calls.
    const QByteArray folder = root() + "/caf\xe9";
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    const QByteArray file = folder + "/d\xe9j\xe0.wav";
    const int descriptor = ::open(file.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(descriptor >= 0);
    ::close(descriptor);
    const SourceExpansion expansion = ExpandSourceTree({folder});
    QCOMPARE(expansion.sources, (QList<SourceEntry>{{file, "caf\xe9"}}));
}

void tst_SourceTree::insideFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("inside");
    QTest::newRow("the destination itself") << QString() << true;
    // An empty folder is what a file named on its own gets: straight into the destination.
    QTest::newRow("one name") << QStringLiteral("album") << true;
    QTest::newRow("names down a tree") << QStringLiteral("album/live/cd 2") << true;
    // Leading dots do no harm in a name; a part is refused only when it is exactly "." or "..", or
    // empty.
    QTest::newRow("a hidden name") << QStringLiteral(".album/..live") << true;
    QTest::newRow("absolute") << QStringLiteral("/etc") << false;
    QTest::newRow("up") << QStringLiteral("..") << false;
    QTest::newRow("up inside") << QStringLiteral("album/../../x") << false;
    QTest::newRow("dot") << QStringLiteral("album/./x") << false;
    QTest::newRow("empty part") << QStringLiteral("album//x") << false;
    QTest::newRow("trailing slash") << QStringLiteral("album/") << false;
}

void tst_SourceTree::insideFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, inside);
    QCOMPARE(IsInsideFolder(folder), inside);
}

void tst_SourceTree::mediaNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("media");
    // Case is ignored, and in "x.y.Mp3" the part after the last dot counts.
    for (const char *name : {"a.flv", "a.mpg", "a.avi", "a.mpeg", "a.mov", "a.wav", "a.mp3", "A.AVI", "x.y.Mp3",
                             "a.mp4", "a.MKV", "a.flac", "a.m4a", "a.Opus"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // The last extension has to match as a whole: ".part" hides the ".avi" before it, and "mp4x"
    // is not mp4. A name that is nothing but ".avi" has no extension.
    for (const char *name : {"a.txt", "avi", ".avi", "a.avi.part", "a.mp4x", "a"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void tst_SourceTree::mediaNames()
{
    QFETCH(QString, name);
    QFETCH(bool, media);
    QCOMPARE(IsMediaFileName(name), media);
}

QTEST_GUILESS_MAIN(tst_SourceTree)
#include "tst_sourcetree.moc"
