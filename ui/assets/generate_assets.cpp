// Draws the window's pictures, and the program's icons for the desktop's
// menus. They are committed, so this only needs to run again when a picture
// changes:
//   cmake --build build --target velmora_generate_assets
//   QT_QPA_PLATFORM=offscreen build/bin/velmora_generate_assets ui/assets packaging/icons
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
/// The backdrop, BackdropSize, drawn into `size` pixels: the whole picture
/// at its own size, or, for screens at 200 %, only the part the window shows,
/// at twice the resolution.
QImage backdrop(const QSize &size, int scale)
{
    constexpr QSize BackdropSize(680, 575);
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The larger version is the same drawing at a finer grain, not an
    // enlarged copy.
    p.scale(scale, scale);
    QLinearGradient sky(0, 0, 0, BackdropSize.height());
    sky.setColorAt(0.0, SkyTop);
    sky.setColorAt(1.0, SkyBottom);
    p.fillRect(QRect(QPoint(0, 0), BackdropSize), sky);
    // Soft waves, like a level meter seen from afar.
    for (int band = 0; band < 6; ++band) {
        QPainterPath wave;
        const qreal base = 80 + band * 85;
        wave.moveTo(0, base);
        for (int x = 0; x <= BackdropSize.width(); x += 8)
            wave.lineTo(x, base + 18 * std::sin((x + band * 70) / 55.0));
        QColor pen = WaveColour;
        pen.setAlpha(WaveAlpha);
        p.setPen(QPen(pen, 3));
        p.drawPath(wave);
    }
    p.end();
    return img.convertToFormat(QImage::Format_Indexed8, backdropPalette());
}

/// The logo, a LogoSize picture, drawn into `size` pixels: at its own size,
/// or, for screens at 200 %, stretched to the window's logo control as the
/// window stretches it, at twice the resolution.
QImage logo(const QSize &size)
{
    constexpr QSize LogoSize(233, 216);
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(qreal(size.width()) / LogoSize.width(), qreal(size.height()) / LogoSize.height());
    drawMark(p, QRectF(QPointF(0, 0), LogoSize).adjusted(8, 4, -8, -4));
    return img;
}

/// The mark alone on a transparent square: the window's icon at 16 pixels,
/// and the desktop's icons.
QImage icon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawMark(p, QRectF(0, 0, size, size));
    return img;
}

QString svgColour(const QColor &colour)
{
    return colour.name(QColor::HexRgb);
}

/// The mark as the desktop's scalable icon, from the same measures as
/// drawMark at its largest.
QByteArray scalableIcon()
{
    constexpr qreal s = 256;
    const QPointF c(s / 2, s / 2);
    const QPointF focus = c - QPointF(s * 0.15, s * 0.15);
    QString svg;
    svg += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                          "viewBox=\"0 0 256 256\">\n");
    svg += QStringLiteral("  <defs>\n    <radialGradient id=\"disc\" gradientUnits=\"userSpaceOnUse\" "
                          "cx=\"%1\" cy=\"%2\" fx=\"%1\" fy=\"%2\" r=\"%3\">\n")
               .arg(focus.x())
               .arg(focus.y())
               .arg(s * 0.6);
    svg += QStringLiteral("      <stop offset=\"0\" stop-color=\"%1\"/>\n      <stop offset=\"1\" stop-color=\"%2\"/>\n"
                          "    </radialGradient>\n  </defs>\n")
               .arg(svgColour(QColor(86, 160, 255)), svgColour(QColor(12, 52, 140)));
    svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"url(#disc)\"/>\n")
               .arg(c.x())
               .arg(c.y())
               .arg(s * 0.46);
    const QPointF a = c + QPointF(-s * 0.16, -s * 0.2);
    const QPointF b = c + QPointF(s * 0.2, 0);
    const QPointF d = c + QPointF(-s * 0.16, s * 0.2);
    svg += QStringLiteral("  <path d=\"M %1 %2 L %3 %4 L %5 %6 Z\" fill=\"#ffffff\"/>\n")
               .arg(a.x())
               .arg(a.y())
               .arg(b.x())
               .arg(b.y())
               .arg(d.x())
               .arg(d.y());
    // drawArc's -35 to +35 degrees, counter-clockwise on the screen.
    const qreal angle = 35 * M_PI / 180;
    for (int i = 0; i < 3; ++i) {
        const qreal r = s * (0.28 + 0.07 * i);
        svg += QStringLiteral("  <path d=\"M %1 %2 A %3 %3 0 0 0 %1 %4\" fill=\"none\" stroke=\"%5\" "
                              "stroke-width=\"%6\" stroke-linecap=\"round\"/>\n")
                   .arg(c.x() + r * std::cos(angle), 0, 'f', 2)
                   .arg(c.y() + r * std::sin(angle), 0, 'f', 2)
                   .arg(r, 0, 'f', 2)
                   .arg(c.y() - r * std::sin(angle), 0, 'f', 2)
                   .arg(svgColour(QColor(255, 200, 40)))
                   .arg(s * 0.025);
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

/// The About box's picture, AboutSize, drawn into `size` pixels: the whole
/// picture at its own size, or, for screens at 200 %, only the part the box
/// shows, at twice the resolution.
QImage aboutPicture(const QSize &size, int scale)
{
    constexpr QSize AboutSize(523, 305);
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    // Dark enough everywhere that the white texts of the box stay readable.
    QLinearGradient night(0, 0, AboutSize.width(), AboutSize.height());
    night.setColorAt(0.0, QColor(10, 30, 80));
    night.setColorAt(1.0, QColor(30, 70, 140));
    p.fillRect(QRect(QPoint(0, 0), AboutSize), night);
    p.setOpacity(0.35);
    drawMark(p, QRectF(300, 10, 220, 220));
    return img;
}

bool save(const QImage &img, const QDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    if (!QDir().mkpath(QFileInfo(path).path())) {
        std::fprintf(stderr, "cannot make the folder of %s\n", qPrintable(path));
        return false;
    }
    // For PNG, quality 0 asks for the strongest compression.
    if (img.save(path, "PNG", 0))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

bool saveText(const QByteArray &text, const QDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    const QDir icons(argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("icons")));
    // PNG throughout: its reader is built into Qt, so showing the window
    // loads no image plug-in. The "@2x" versions are for screens scaled
    // beyond 100 %; Qt reads their pixel ratio from the name.
    // The 2x versions hold only what the window shows at 200 %: the
    // backdrop's part inside the client area (7680 x 5400 twips, 512 x 360
    // pixels), the logo at its control's size (855 x 720 twips, 57 x 48),
    // the About picture's part inside the box (5820 x 1860 twips, 388 x 124),
    // so a scaled screen decodes and scales as little as it can.
    bool ok = save(backdrop(QSize(680, 575), 1), dir, QStringLiteral("backdrop.png"));
    ok = save(backdrop(QSize(512, 360) * 2, 2), dir, QStringLiteral("backdrop@2x.png")) && ok;
    ok = save(logo(QSize(233, 216)), dir, QStringLiteral("logo.png")) && ok;
    ok = save(logo(QSize(57, 48) * 2), dir, QStringLiteral("logo@2x.png")) && ok;
    ok = save(icon(16), dir, QStringLiteral("icon.png")) && ok;
    ok = save(icon(32), dir, QStringLiteral("icon@2x.png")) && ok;
    ok = save(aboutPicture(QSize(523, 305), 1), dir, QStringLiteral("about.png")) && ok;
    ok = save(aboutPicture(QSize(388, 124) * 2, 2), dir, QStringLiteral("about@2x.png")) && ok;
    // The sizes of the hicolor theme that menus, launchers and file managers ask for.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        ok = save(icon(size), icons, QStringLiteral("hicolor/%1x%1/apps/velmora.png").arg(size)) && ok;
    }
    ok = saveText(scalableIcon(), icons, QStringLiteral("hicolor/scalable/apps/velmora.svg")) && ok;
    return ok ? 0 : 1;
}
