/*
 * Tests how a request is judged from the source's description, using made-up descriptions in place
 * of media files. stream() and source() build them, check_data() pairs them with a format name and
 * the expected problem, and check() passes both to velmora::CheckRequest. Where a problem concerns
 * one stream, the row also gives its index; -1 means that no stream is checked.
 */
#include "requestcheck.h"

#include <QTest>

using velmora::MediaDescription;
using velmora::RequestProblem;
using velmora::StreamDescription;
using Kind = StreamDescription::Kind;
using Problem = RequestProblem::Kind;

Q_DECLARE_METATYPE(RequestProblem::Kind)

namespace {

// Fills in what the kind calls for: size, frame rate and rotation for a picture, sample rate and
// channels for sound. A subtitle gets just index, kind and codec, and a rotation passed for
// anything but video is ignored.
StreamDescription stream(int index, Kind kind, const QString &codec, int rotation = 0)
{
    StreamDescription s;
    s.index = index;
    s.kind = kind;
    s.codec = codec;
    if (kind == Kind::Video) {
        s.width = 1280;
        s.height = 720;
        s.frameRate = 25;
        s.rotation = rotation;
    } else if (kind == Kind::Audio) {
        s.sampleRate = 48000;
        s.channels = 2;
    }
    return s;
}

// The defaults describe a minute of Matroska; a case that turns on duration or container passes
// its own, with -1 for an unknown duration.
MediaDescription source(const QList<StreamDescription> &streams, double duration = 60,
                        const QString &container = QStringLiteral("matroska,webm"))
{
    MediaDescription d;
    d.file = QStringLiteral("/v/clip.mkv");
    d.container = container;
    d.duration = duration;
    d.size = 10'000'000;
    d.streams = streams;
    return d;
}

const MediaDescription Both = source({stream(0, Kind::Video, "h264"), stream(1, Kind::Audio, "aac")});
const MediaDescription PictureOnly = source({stream(0, Kind::Video, "h264")});
const MediaDescription SoundOnly = source({stream(0, Kind::Audio, "mp3")}, 200, "mp3");

} // namespace

/// What refuses a request before any converter starts, from the source's description.
class TestRequestCheck : public QObject
{
    Q_OBJECT

private slots:
    void check_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<MediaDescription>("description");
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<int>("stream");

        QTest::newRow("today's video format, both") << "MP4 H.264 + AAC (tamaño original)" << Both << Problem::None << -1;
        QTest::newRow("device sound format, no sound") << "MP3 Sound (MP3)" << PictureOnly << Problem::NoSound << -1;
        QTest::newRow("today's sound format, no sound") << "M4A Audio (AAC)" << PictureOnly << Problem::NoSound << -1;
        QTest::newRow("today's sound format, sound") << "FLAC Audio (sin pérdida)" << SoundOnly << Problem::None << -1;
        QTest::newRow("size-limited, no picture")
            << "MP4 para compartir (hasta 25 MB)" << SoundOnly << Problem::NoPicture << -1;
        // A device's video container holds sound alone well enough: nothing plainly impossible.
        QTest::newRow("device video format, sound only") << "AVI (MPEG4-XviD-Best Quality)" << SoundOnly << Problem::None << -1;
        // 10 MB spread over 10800 s leaves less than 1 kB a second for picture and sound together.
        QTest::newRow("size-limited, three hours")
            << "MP4 para compartir (hasta 10 MB)"
            << source({stream(0, Kind::Video, "h264"), stream(1, Kind::Audio, "aac")}, 3 * 3600) << Problem::TooLong << -1;
        // Without a duration the size limit cannot be turned into a rate, so this is a problem of
        // its own and not TooLong.
        QTest::newRow("size-limited, no duration")
            << "MP4 para compartir (hasta 25 MB)"
            << source({stream(0, Kind::Video, "h264"), stream(1, Kind::Audio, "aac")}, -1) << Problem::UnknownDuration << -1;
        // The stream named is the VP8 picture at 0, which comes ahead of the Vorbis sound at 1.
        QTest::newRow("MP4 copy of Vorbis")
            << "MP4 (copiar sin recodificar)"
            << source({stream(0, Kind::Video, "vp8"), stream(1, Kind::Audio, "vorbis")}) << Problem::CannotCopy << 0;
        // Picture and sound pass here, so the index has to point past them to the subtitles.
        QTest::newRow("MP4 copy of bitmap subtitles")
            << "MP4 (copiar sin recodificar)"
            << source({stream(0, Kind::Video, "h264"), stream(1, Kind::Audio, "aac"), stream(2, Kind::Subtitle, "hdmv_pgs_subtitle")})
            << Problem::CannotCopy << 2;
        // The codecs are not the obstacle: the 90 degree rotation is, and it has its own problem
        // kind.
        QTest::newRow("MKV copy of a turned picture")
            << "MKV (copiar sin recodificar)"
            << source({stream(0, Kind::Video, "h264", 90), stream(1, Kind::Audio, "aac")}, 30,
                      QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2"))
            << Problem::TurnedCopy << 0;
        // A subtitle alone does not count as something to convert, even for a format that accepts
        // sound without a picture.
        QTest::newRow("nothing to convert")
            << "AVI (MPEG4-XviD-Best Quality)" << source({stream(0, Kind::Subtitle, "subrip")}) << Problem::NoStreams << -1;
        QTest::newRow("custom sound-only extension, no sound")
            << "Formato Personalizado" << PictureOnly << Problem::NoSound << -1;
        // A failed description is not taken for a source without sound, although this format needs
        // sound: the check raises no problem.
        QTest::newRow("not described")
            << "MP3 Sound (MP3)"
            << MediaDescription::Failed("/v/x.avi", velmora::DescriptionFailure::Unreadable, "Invalid data")
            << Problem::None << -1;
    }

    void check()
    {
        QFETCH(QString, format);
        QFETCH(MediaDescription, description);
        QFETCH(Problem, problem);
        QFETCH(int, stream);
        WindowChoices choices;
        choices.format = format;
        // Extension and codec make the custom row a request for sound alone; rows that name a
        // preset carry the same values.
        choices.extension = QStringLiteral(".mp3");
        choices.audioCodec = QStringLiteral("mp3");
        const RequestProblem found = velmora::CheckRequest(choices, description);
        QCOMPARE(found.kind, problem);
        // Detail text must be there exactly when there is a problem.
        QCOMPARE(found.isProblem(), !found.detail.isEmpty());
        // QVERIFY leaves the test on failure, so an unset stream is not dereferenced on the line
        // after it.
        if (stream >= 0) {
            QVERIFY(found.stream);
            QCOMPARE(found.stream->index, stream);
        }
    }
};

QTEST_GUILESS_MAIN(TestRequestCheck)
#include "tst_requestcheck.moc"
