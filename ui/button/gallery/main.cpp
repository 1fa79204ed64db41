// button-gallery: draws button faces into a PNG so they can be reviewed by eye.
//
//   button-gallery OUT.png
//       one sheet: every type in every look, for each colour scheme
//   button-gallery --type N --look LOOK --scheme S --size WxH [--caption TEXT]
//                  [--back 0xBBGGRR] [--soft] [--effect N] [--picture] OUT.png
//       one button at device pixel ratio 1
//
// LOOK is up, hovered, down, disabled, focused or default.

#include "buttonpainter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

namespace {

const QStringList Looks = {"up", "hovered", "down", "disabled", "focused", "default"};

struct Options
{
    int type = 2;
    QString look = "up";
    int scheme = 1;
    QSize size{89, 25};
    QString caption = "Convertir";
    ColorRef back = 0xC8D0D4;
    bool soft = false;
    int effect = 0;
    bool picture = false;
    int picturePosition = 0;
};

// A 16 by 16 test bitmap: a dark ring with a red centre on the mask colour,
// so masking, relief silhouettes and the disabled etching all show.
ButtonPicture TestPicture()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(192, 192, 192));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 15;
            const int dy = 2 * y - 15;
            const int d = dx * dx + dy * dy;
            if (d <= 100)
                image.setPixel(x, y, qRgb(220, 40, 30));
            else if (d <= 196)
                image.setPixel(x, y, qRgb(30, 40, 90));
        }
    return {image, false};
}

QRect FocusRectFor(int type, int w, int h)
{
    if (type >= 7 && type <= 13)
        return QRect(3, 3, w - 6, h - 6);
    if (type == 14)
        return QRect(6, 6, w - 10, h - 10);
    return QRect(4, 4, w - 8, h - 8);
}

// Lays the caption out centred as the button does, for a picture at position
// 0 or 4 or none; enough for reviewing faces without the widget.
void LayOut(FaceSnapshot &face, const QFont &font, QRect *captionRect)
{
    const int pw = face.PictureWidth;
    QRect m(QPoint(face.PicturePosition == 0 ? pw + 1 : 1, 1), QPoint(face.W - 3, face.H - 3));
    if (!face.Caption.isEmpty()) {
        const QRect text = QFontMetrics(font).boundingRect(
            m, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, face.Caption);
        m.setRight(std::max(m.left(), text.left()) + text.width() - 1);
        m.setBottom(m.top() + text.height() - 1);
    } else {
        m.setSize({0, 0});
    }
    const int r = m.left() + m.width();
    const int b = m.top() + m.height();
    m.translate((face.W - r) / 2, (face.H - b) / 2);
    *captionRect = m;
}

FaceSnapshot Snapshot(const Options &o)
{
    FaceSnapshot face;
    face.W = o.size.width();
    face.H = o.size.height();
    face.ButtonType = o.type;
    face.ColorScheme = o.scheme;
    face.SoftBevel = o.soft;
    face.SpecialEffect = o.effect;
    face.Caption = o.caption;
    face.font = QApplication::font();
    face.down = o.look == "down";
    face.Enabled = o.look != "disabled";
    face.IsMouseOver = o.look == "hovered";
    face.HasFocus = o.look == "focused" || o.look == "default";
    face.isDefault = o.look == "default";

    ColorInputs in;
    in.ColorScheme = o.scheme;
    in.ButtonType = o.type;
    in.SoftBevel = o.soft;
    in.BackColor = o.back;
    in.ForeColor = 0x000000;
    in.ForeOver = 0x800000;
    in.palette = QApplication::palette();
    in.parentBackground = FromQColor(in.palette.color(QPalette::Window));
    in.parentText = FromQColor(in.palette.color(QPalette::WindowText));
    face.colors = DeriveColors(in);

    if (o.picture) {
        face.PictureNormal = TestPicture();
        face.PictureWidth = 16;
        face.PictureHeight = 16;
        face.PicturePosition = o.picturePosition == 4 ? 4 : 0;
    }
    face.FocusRect = FocusRectFor(o.type, face.W, face.H);
    LayOut(face, face.font, &face.CaptionRect);
    face.CaptionWidth = face.CaptionRect.width();
    face.CaptionHeight = face.CaptionRect.height();
    face.PressedCaptionRect = face.CaptionRect.translated(1, 1);
    if (face.PictureNormal) {
        const bool centred = face.Caption.trimmed().isEmpty() || face.PicturePosition == 4;
        face.PictureLeft = centred ? (face.W - 16) / 2 : face.CaptionRect.left() - 16 - 4;
        face.PictureTop = (face.H - 16) / 2;
    }
    if (o.type == 14 && face.isDefault) {
        BoldCaptionLayout bold;
        bold.font = face.font;
        bold.font.setBold(true);
        LayOut(face, bold.font, &bold.CaptionRect);
        face.boldCaption = bold;
    }
    if (o.type == 11) {
        // Stands in for the parent's pixels: a diagonal stripe pattern.
        face.BackgroundImage = QImage(face.W, face.H, QImage::Format_RGB32);
        for (int y = 0; y < face.H; ++y)
            for (int x = 0; x < face.W; ++x)
                face.BackgroundImage.setPixel(x, y, ((x + y) / 4) % 2 ? qRgb(150, 190, 230)
                                                                      : qRgb(230, 230, 210));
    }
    return face;
}

QImage Render(const Options &o)
{
    QImage surface(o.size, QImage::Format_RGB32);
    surface.fill(Qt::white);
    DrawFace(surface, Snapshot(o));
    return surface;
}

QImage Sheet(Options o)
{
    constexpr int cellW = 100;
    constexpr int cellH = 34;
    constexpr int labelW = 60;
    constexpr int headerH = 22;
    const int blockH = headerH + 14 * cellH + 10;
    QImage sheet(labelW + int(Looks.size()) * cellW, 4 * blockH, QImage::Format_RGB32);
    sheet.fill(qRgb(236, 236, 236));
    QPainter painter(&sheet);
    painter.setPen(Qt::black);
    for (int scheme = 1; scheme <= 4; ++scheme) {
        const int top = (scheme - 1) * blockH;
        painter.drawText(QRect(4, top, labelW, headerH), Qt::AlignVCenter,
                         QStringLiteral("scheme %1").arg(scheme));
        for (int l = 0; l < Looks.size(); ++l)
            painter.drawText(QRect(labelW + l * cellW, top, cellW, headerH), Qt::AlignCenter,
                             Looks[l]);
        for (int type = 1; type <= 14; ++type) {
            const int y = top + headerH + (type - 1) * cellH;
            painter.drawText(QRect(4, y, labelW, o.size.height()), Qt::AlignVCenter,
                             QStringLiteral("type %1").arg(type));
            for (int l = 0; l < Looks.size(); ++l) {
                o.type = type;
                o.scheme = scheme;
                o.look = Looks[l];
                painter.drawImage(labelW + l * cellW + (cellW - o.size.width()) / 2, y, Render(o));
            }
        }
    }
    return sheet;
}

bool ParseColor(const QString &text, ColorRef *out)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 0);
    if (ok)
        *out = value;
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Draws button faces into a PNG for review.");
    parser.addHelpOption();
    parser.addOptions({
        {"type", "Button type 1 to 14.", "N"},
        {"look", "up, hovered, down, disabled, focused or default.", "LOOK"},
        {"scheme", "Colour scheme 1 to 4.", "S"},
        {"size", "Button size, WxH.", "WxH"},
        {"caption", "Caption text.", "TEXT"},
        {"back", "Back colour of scheme 2, 0xBBGGRR.", "COLOR"},
        {"soft", "Soft bevel."},
        {"effect", "Special effect 0 to 3.", "N"},
        {"picture", "Draw a 16 by 16 test picture."},
        {"picpos", "Picture position 0 or 4.", "N"},
    });
    parser.addPositionalArgument("OUT.png", "Where to write the image.");
    parser.process(app);

    QTextStream err(stderr);
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        err << "button-gallery: give exactly one output file\n";
        return 2;
    }
    Options o;
    o.soft = parser.isSet("soft");
    o.picture = parser.isSet("picture");
    if (parser.isSet("caption"))
        o.caption = parser.value("caption");
    if (parser.isSet("effect"))
        o.effect = parser.value("effect").toInt();
    if (parser.isSet("picpos"))
        o.picturePosition = parser.value("picpos").toInt();
    if (parser.isSet("back") && !ParseColor(parser.value("back"), &o.back)) {
        err << "button-gallery: --back wants a colour such as 0xC8D0D4\n";
        return 2;
    }
    if (parser.isSet("size")) {
        const QStringList parts = parser.value("size").split('x');
        const int w = parts.size() == 2 ? parts[0].toInt() : 0;
        const int h = parts.size() == 2 ? parts[1].toInt() : 0;
        if (w <= 0 || h <= 0) {
            err << "button-gallery: --size wants WxH, such as 89x25\n";
            return 2;
        }
        o.size = {w, h};
    }

    const bool single = parser.isSet("type") || parser.isSet("look") || parser.isSet("scheme");
    QImage image;
    if (single) {
        o.type = parser.value("type").isEmpty() ? 2 : parser.value("type").toInt();
        o.scheme = parser.value("scheme").isEmpty() ? 1 : parser.value("scheme").toInt();
        if (parser.isSet("look"))
            o.look = parser.value("look");
        if (!Looks.contains(o.look)) {
            err << "button-gallery: --look is one of " << Looks.join(", ") << "\n";
            return 2;
        }
        image = Render(o);
    } else {
        image = Sheet(o);
    }
    if (!image.save(positional.first(), "PNG")) {
        err << "button-gallery: cannot write " << positional.first() << "\n";
        return 1;
    }
    return 0;
}
