#include "encodercache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <fcntl.h>

// The converter's memory of what one FFmpeg can encode: asked once, asked again for
// another FFmpeg, never trusted when it cannot be kept.
class tst_EncoderCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void askedOnceForOneFfmpeg();
    void askedAgainWhenFfmpegChanges();
    void askedAgain_data();
    void askedAgain();

private:
    std::string listingOf(const QString &program);

    // Replacing the pointer in init() destroys the previous QTemporaryDir, which deletes its
    // folder and the cache inside.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_ffmpeg;
    int m_asked = 0;
    std::string m_answer;
};

namespace {

const std::string Listing = "Encoders:\n ------\n A....D libmp3lame  MP3 (codec mp3)\n";

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
}

} // namespace

void tst_EncoderCache::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Has to be set before the first lookup, so that the cache lands in the temporary folder and
    // not in the user's own.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_folder->filePath(QStringLiteral("cache"))));
    m_ffmpeg = m_folder->filePath(QStringLiteral("ffmpeg"));
    QVERIFY(writeFile(m_ffmpeg, "#!/bin/sh\n"));
    m_asked = 0;
    m_answer = Listing;
}

std::string tst_EncoderCache::listingOf(const QString &program)
{
    // The callback reads m_answer when it is called, so a test can change the answer between two
    // lookups.
    return CachedEncoderListing(QFile::encodeName(program).toStdString(), [this] {
        ++m_asked;
        return m_answer;
    });
}

void tst_EncoderCache::askedOnceForOneFfmpeg()
{
    QCOMPARE(listingOf(m_ffmpeg), Listing);
    QCOMPARE(listingOf(m_ffmpeg), Listing);
    QCOMPARE(m_asked, 1);
    QVERIFY(QFileInfo::exists(m_folder->filePath(QStringLiteral("cache/velmora/ffmpeg-encoders"))));
}

// A new FFmpeg in the same place (an upgrade), or another one elsewhere, is asked anew.
void tst_EncoderCache::askedAgainWhenFfmpegChanges()
{
    QCOMPARE(listingOf(m_ffmpeg), Listing);
    // UTIME_OMIT leaves the access time alone; the modification time becomes 1000000 s after the
    // epoch. Path, size and content stay the same.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(m_ffmpeg).constData(), times, 0), 0);
    m_answer = "Encoders:\n ------\n A....D libshine  MP3 (codec mp3)\n";
    QCOMPARE(listingOf(m_ffmpeg), m_answer);
    QCOMPARE(m_asked, 2);

    const QString other = m_folder->filePath(QStringLiteral("other-ffmpeg"));
    QVERIFY(writeFile(other, "#!/bin/sh\n"));
    QCOMPARE(listingOf(other), m_answer);
    QCOMPARE(m_asked, 3);
    QCOMPARE(listingOf(other), m_answer);
    QCOMPARE(m_asked, 3);
}

void tst_EncoderCache::askedAgain_data()
{
    QTest::addColumn<QByteArray>("cacheFile");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("noCacheFolder");

    QTest::newRow("a damaged cache") << QByteArray("velmora-encoders 1 nonsense\n ------\n") << QByteArray(Listing.c_str()) << false;
    QTest::newRow("an empty cache") << QByteArray("") << QByteArray(Listing.c_str()) << false;
    // FFmpeg failed to answer: nothing worth keeping.
    QTest::newRow("no listing to keep") << QByteArray() << QByteArray("ffmpeg: cannot load libavcodec\n") << false;
    QTest::newRow("nowhere to keep it") << QByteArray() << QByteArray(Listing.c_str()) << true;
}

// Whatever the cache cannot vouch for is asked of FFmpeg, every time.
void tst_EncoderCache::askedAgain()
{
    QFETCH(QByteArray, cacheFile);
    QFETCH(QByteArray, answer);
    QFETCH(bool, noCacheFolder);
    m_answer = answer.toStdString();
    if (noCacheFolder) {
        // A file where the folder would go.
        QVERIFY(writeFile(m_folder->filePath(QStringLiteral("cache")), "in the way"));
    } else if (!cacheFile.isEmpty()) {
        // QFile does not create missing parent folders, so the path is made first.
        QVERIFY(QDir().mkpath(m_folder->filePath(QStringLiteral("cache/velmora"))));
        QVERIFY(writeFile(m_folder->filePath(QStringLiteral("cache/velmora/ffmpeg-encoders")), cacheFile));
    }
    QCOMPARE(listingOf(m_ffmpeg), m_answer);
    QCOMPARE(m_asked, 1);
    QCOMPARE(listingOf(m_ffmpeg), m_answer);
    // Without a "------" line in the answer, or without a place for the file, the second lookup
    // asks again and the count is 2; otherwise it stays 1.
    QCOMPARE(m_asked, m_answer.find("------") != std::string::npos && !noCacheFolder ? 1 : 2);
}

QTEST_GUILESS_MAIN(tst_EncoderCache)
#include "tst_encodercache.moc"
