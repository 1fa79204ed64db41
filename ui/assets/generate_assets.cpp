// Draws the window's pictures. They are committed next to this program, so it
// only needs to run again when a picture changes:
//   cmake --build build --target velmora_generate_assets
//   QT_QPA_PLATFORM=offscreen build/bin/velmora_generate_assets ui/assets
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

// The mark shared by the logo and the icon: a disc with a play triangle and
// three sound arcs, so the same picture reads as "audio and video".
void drawMark(QPainter &p, const QRectF &box)
{
    const qreal s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    QRadialGradient disc(c - QPointF(s * 0.15, s * 0.15), s * 0.6);
    disc.setColorAt(0.0, QColor(86, 160, 255));
    disc.setColorAt(1.0, QColor(12, 52, 140));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(c, s * 0.46, s * 0.46);

    QPainterPath play;
    play.moveTo(c + QPointF(-s * 0.16, -s * 0.2));
    play.lineTo(c + QPointF(s * 0.2, 0));
    play.lineTo(c + QPointF(-s * 0.16, s * 0.2));
    play.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(play);

    if (s < 32)
        return;
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const qreal r = s * (0.28 + 0.07 * i);
        p.setPen(QPen(QColor(255, 200, 40), s * 0.025, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -35 * 16, 70 * 16);
    }
}

const QColor SkyTop(208, 226, 248);
const QColor SkyBottom(245, 248, 252);
const QColor WaveColour(120, 160, 220);
constexpr int WaveAlpha = 60;

QRgb mix(const QColor &a, const QColor &b, qreal t)
{
    return qRgb(qRound(a.red() + (b.red() - a.red()) * t), qRound(a.green() + (b.green() - a.green()) * t),
                qRound(a.blue() + (b.blue() - a.blue()) * t));
}

/// Every colour the backdrop can hold: the sky's gradient under four
/// strengths of wave, 64 steps each.
QList<QRgb> backdropPalette()
{
    QList<QRgb> colours;
    for (int strength = 0; strength < 4; ++strength) {
        for (int step = 0; step < 64; ++step) {
            const QColor sky = QColor::fromRgb(mix(SkyTop, SkyBottom, step / 63.0));
            colours.append(mix(sky, WaveColour, strength / 3.0 * WaveAlpha / 255.0));
        }
    }
    return colours;
}

// Stored with a palette: an indexed picture decodes about three times faster
// than a true-colour one, and the backdrop is the largest thing the window
// loads before it first paints.
QImage backdrop()
{
    QImage img(680, 575, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, img.height());
    sky.setColorAt(0.0, SkyTop);
    sky.setColorAt(1.0, SkyBottom);
    p.fillRect(img.rect(), sky);
    // Soft waves, like a level meter seen from afar.
    for (int band = 0; band < 6; ++band) {
        QPainterPath wave;
        const qreal base = 80 + band * 85;
        wave.moveTo(0, base);
        for (int x = 0; x <= img.width(); x += 8)
            wave.lineTo(x, base + 18 * std::sin((x + band * 70) / 55.0));
        QColor pen = WaveColour;
        pen.setAlpha(WaveAlpha);
        p.setPen(QPen(pen, 3));
        p.drawPath(wave);
    }
    p.end();
    return img.convertToFormat(QImage::Format_Indexed8, backdropPalette());
}

QImage logo()
{
    QImage img(233, 216, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawMark(p, QRectF(img.rect()).adjusted(8, 4, -8, -4));
    return img;
}

QImage icon()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawMark(p, QRectF(0, 0, 16, 16));
    return img;
}

QImage aboutPicture()
{
    QImage img(523, 305, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Dark enough everywhere that the white texts of the box stay readable.
    QLinearGradient night(0, 0, img.width(), img.height());
    night.setColorAt(0.0, QColor(10, 30, 80));
    night.setColorAt(1.0, QColor(30, 70, 140));
    p.fillRect(img.rect(), night);
    p.setOpacity(0.35);
    drawMark(p, QRectF(300, 10, 220, 220));
    return img;
}

bool save(const QImage &img, const QDir &dir, const char *name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    // For PNG, quality 0 asks for the strongest compression.
    if (img.save(path, "PNG", 0))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    // PNG throughout: its reader is built into Qt, so showing the window
    // loads no image plug-in.
    bool ok = save(backdrop(), dir, "backdrop.png");
    ok = save(logo(), dir, "logo.png") && ok;
    ok = save(icon(), dir, "icon.png") && ok;
    ok = save(aboutPicture(), dir, "about.png") && ok;
    return ok ? 0 : 1;
}
