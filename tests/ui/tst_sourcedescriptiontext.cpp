/*
 * Checks the Spanish texts that describe a media source and estimate its output, without reading a
 * real media file. Small builders fill in stream and source descriptions, and data tables pair
 * each one with the expected detail lines and one-line summary. Two more tables cover decimal
 * numbers and the size and time estimate. The translations must be installed before any text is
 * compared, because plural forms such as "2 pistas" depend on them.
 */
#include "estimatetext.h"
#include "sourcedescriptiontext.h"

#include "formats/mediadescription.h"
#include "projecttranslations.h"

#include <QCoreApplication>
#include <QTest>

using velmora::DescriptionFailure;
using velmora::MediaDescription;
using velmora::StreamDescription;
using Kind = StreamDescription::Kind;

namespace {

// A frame rate or bit depth of 0 means unknown and leaves that part out of the line, as the VP9
// row shows. Rotation is in degrees and may be negative.
StreamDescription video(const QString &codec, int width, int height, double fps, int bits, int rotation = 0)
{
    StreamDescription s;
    s.kind = Kind::Video;
    s.codec = codec;
    s.width = width;
    s.height = height;
    s.frameRate = fps;
    s.bitDepth = bits;
    s.rotation = rotation;
    return s;
}

// Language and title are optional. When empty they add neither quotes nor a separator to the line.
StreamDescription audio(const QString &codec, int rate, int channels, const QString &language = {},
                        const QString &title = {})
{
    StreamDescription s;
    s.kind = Kind::Audio;
    s.codec = codec;
    s.sampleRate = rate;
    s.channels = channels;
    s.language = language;
    s.title = title;
    return s;
}

StreamDescription subtitle(const QString &codec, const QString &language)
{
    StreamDescription s;
    s.kind = Kind::Subtitle;
    s.codec = codec;
    s.language = language;
    return s;
}

// Duration is in seconds and size in bytes, with -1 for unknown. An unknown duration is spelled
// out as "duración desconocida", while an unknown size is simply left out.
MediaDescription source(const QString &file, const QString &container, double duration, qint64 size,
                        const QList<StreamDescription> &streams, const QString &title = {})
{
    MediaDescription d;
    d.file = file;
    d.container = container;
    d.duration = duration;
    d.size = size;
    d.streams = streams;
    d.title = title;
    return d;
}

// One container name serves several formats, so the file's extension decides what is shown: with
// this same value clip.mp4 reads MP4 and movil.mov reads MOV.
const QString Mp4 = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");

} // namespace

/// The window's Spanish words for what a source holds, and for what its output
/// will weigh, from tables of descriptions built by hand.
class TestSourceDescriptionText : public QObject
{
    Q_OBJECT

private slots:
    // The forms that depend on a number come from the translation, as in the window.
    void initTestCase() { QVERIFY(InstallWindowTranslations(*QCoreApplication::instance())); }

    void lines_data()
    {
        QTest::addColumn<MediaDescription>("description");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("summary");

        // Units are decimal and the fraction follows a comma, so 48,200,000 bytes is "48,2 MB".
        // 125 seconds is 2:05, and 30000 / 1001 is 29.97003, shown as "29,97".
        QTest::newRow("video and audio")
            << source("/v/clip.mp4", Mp4, 125, 48'200'000,
                      {video("h264", 1920, 1080, 30000.0 / 1001, 8), audio("aac", 48000, 2, "spa")})
            << QStringList{"Archivo: MP4, 2:05, 48,2 MB", "Vídeo: H.264, 1920×1080, 29,97 fps, 8 bits",
                           "Audio: AAC, 48 kHz, estéreo, «spa»"}
            << "MP4 · 2:05 · H.264 1920×1080 · AAC estéreo";
        // Hours appear only when needed: 3725 seconds is 1 hour, 2 minutes and 5 seconds. Six
        // channels are named 5.1.
        QTest::newRow("audio only, 5.1")
            << source("/m/concierto.flac", "flac", 3725, 612'000'000, {audio("flac", 96000, 6)})
            << QStringList{"Archivo: FLAC, 1:02:05, 612 MB", "Audio: FLAC, 96 kHz, 5.1"}
            << "FLAC · 1:02:05 · FLAC 5.1";
        // The film rate 24000 / 1001 keeps three decimals, "23,976". The 7.4 seconds are cut to
        // 0:07, sizes under 1000 stay in bytes, and -90 degrees is shown without its sign.
        QTest::newRow("turned, 10 bits, film rate")
            << source("/v/movil.mov", Mp4, 7.4, 950, {video("hevc", 3840, 2160, 24000.0 / 1001, 10, -90)})
            << QStringList{"Archivo: MOV, 0:07, 950 bytes", "Vídeo: H.265/HEVC, 3840×2160, 23,976 fps, 10 bits, girado 90°"}
            << "MOV · 0:07 · H.265/HEVC 3840×2160";
        // The detail lines list both audio tracks, but the summary names only the first and adds
        // how many there are.
        QTest::newRow("two audio tracks with languages")
            << source("/v/peli.mkv", "matroska,webm", 5400, 1'300'000'000,
                      {video("h264", 1280, 720, 25, 8), audio("ac3", 48000, 6, "spa"),
                       audio("aac", 44100, 2, "eng", "Comentarios")})
            << QStringList{"Archivo: MKV, 1:30:00, 1,3 GB", "Vídeo: H.264, 1280×720, 25 fps, 8 bits",
                           "Audio: AC-3, 48 kHz, 5.1, «spa»", "Audio: AAC, 44,1 kHz, estéreo, «eng», \"Comentarios\""}
            << "MKV · 1:30:00 · H.264 1280×720 · AC-3 5.1 (2 pistas)";
        QTest::newRow("subtitles")
            << source("/v/serie.mkv", "matroska,webm", 1500, -1,
                      {video("vp9", 640, 360, 0, 0), audio("opus", 48000, 1), subtitle("subrip", "spa"),
                       subtitle("ass", QString())})
            << QStringList{"Archivo: MKV, 25:00", "Vídeo: VP9, 640×360", "Audio: Opus, 48 kHz, mono",
                           "Subtítulos: SRT, «spa»", "Subtítulos: ASS"}
            << "MKV · 25:00 · VP9 640×360 · Opus mono · 2 subtítulos";
        // Without video or audio there is nothing to convert, which gets a line of its own at the
        // end and a place in the summary.
        QTest::newRow("unknown duration, nothing to convert")
            << source("/v/datos.ts", "mpegts", -1, 2'000, {subtitle("dvb_subtitle", QString())})
            << QStringList{"Archivo: MPEG-TS, duración desconocida, 2 kB", "Subtítulos: DVB", "Sin vídeo ni audio"}
            << "MPEG-TS · sin vídeo ni audio · 1 subtítulo";

        // A title or a tag the file chose: line breaks, direction marks and length
        // cannot change how the window's lines read.
        const QString hostile = QStringLiteral("Mal\nnombre\u202e") + QString(300, u'x');
        // The line break becomes a space and the direction mark U+202E becomes U+FFFD. The text is
        // cut to 200 characters: 11 for the cleaned start, 188 of the 300 x and the ellipsis.
        const QString shown = QStringLiteral("Mal nombre\ufffd") + QString(188, u'x') + QStringLiteral("…");
        QTest::newRow("hostile long title")
            << source("/v/raro.mp4", Mp4, 60, 1'000'000, {audio("mp3", 44100, 2, QStringLiteral("e\u202es"), hostile)}, hostile)
            << QStringList{"Archivo: MP4, 1:00, 1 MB", "Título: " + shown,
                           "Audio: MP3, 44,1 kHz, estéreo, «e\ufffds», \"" + shown + "\""}
            << "MP4 · 1:00 · MP3 estéreo";

        // A failed description yields a single sentence, the same for lines and summary. It names
        // the file without its folder and, when there is one, ends with the converter's own
        // message.
        const MediaDescription broken = MediaDescription::Failed(
            "/v/roto.avi", DescriptionFailure::Unreadable, "Invalid data found when processing input");
        QTest::newRow("unreadable")
            << broken << QStringList{"FFmpeg no puede leer roto.avi: Invalid data found when processing input"}
            << "FFmpeg no puede leer roto.avi: Invalid data found when processing input";
        QTest::newRow("missing") << MediaDescription::Failed("/v/ido.avi", DescriptionFailure::Missing)
                                 << QStringList{"ido.avi no existe"} << "ido.avi no existe";
    }

    void lines()
    {
        QFETCH(MediaDescription, description);
        QFETCH(QStringList, lines);
        QFETCH(QString, summary);
        QCOMPARE(SourceDescriptionLines(description), lines);
        QCOMPARE(SourceDescriptionSummary(description), summary);
    }

    // The number of decimals is a maximum, because trailing zeros are dropped: 25 with three
    // decimals stays "25". 59.9999 with two decimals rounds to 60,00 and is shown as "60".
    // Thousands are not grouped.
    void spanishDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown");
        QTest::newRow("NTSC rate") << 30000.0 / 1001 << 2 << "29,97";
        QTest::newRow("whole") << 25.0 << 3 << "25";
        QTest::newRow("no grouping") << 44100.0 << 1 << "44100";
        QTest::newRow("rounded up to whole") << 59.9999 << 2 << "60";
    }

    void spanishDecimal()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        QCOMPARE(velmora::SpanishDecimal(value, decimals), shown);
    }

    // The time gets coarser as it grows: 7.3 seconds is 7, 42 goes to the nearest five as 40, 118
    // becomes 2 minutes, and 7190 rounds to a whole 2 hours. A negative time leaves the size
    // alone, while a negative size empties the text even if the time is known.
    void estimate_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("shown");
        // The qint64 conversions are required, since a value must have exactly the type its column
        // was declared with and a plain literal would be an int.
        QTest::newRow("size and minutes") << qint64(48'000'000) << 118.0 << "≈ 48 MB · unos 2 min";
        QTest::newRow("size alone") << qint64(12'345'678) << -1.0 << "≈ 12,3 MB";
        QTest::newRow("under a second") << qint64(950'000) << 0.4 << "≈ 950 kB · menos de 1 s";
        QTest::newRow("a few seconds") << qint64(5'000) << 7.3 << "≈ 5 kB · unos 7 s";
        QTest::newRow("seconds to the nearest five") << qint64(5'000) << 42.0 << "≈ 5 kB · unos 40 s";
        QTest::newRow("hours and minutes") << qint64(1'300'000'000) << 4800.0 << "≈ 1,3 GB · unos 1 h 20 min";
        QTest::newRow("whole hours") << qint64(2'000'000'000) << 7190.0 << "≈ 2 GB · unos 2 h";
        QTest::newRow("no size, nothing") << qint64(-1) << 30.0 << "";
    }

    void estimate()
    {
        QFETCH(qint64, bytes);
        QFETCH(double, seconds);
        QFETCH(QString, shown);
        QCOMPARE(EstimateText(bytes, seconds), shown);
    }
};

// Only text is compared, so a QCoreApplication is enough. initTestCase() needs that instance to
// install the translations on.
QTEST_GUILESS_MAIN(TestSourceDescriptionText)
#include "tst_sourcedescriptiontext.moc"
