// button-gallery: draws button faces into a PNG so they can be reviewed by eye.
//
//   button-gallery OUT.png
//       one sheet: every type in every look, for each colour scheme
//   button-gallery --type N --look LOOK --scheme S --size WxH [--caption TEXT]
//                  [--back 0xBBGGRR] [--soft] [--effect N] [--picture [--picpos N]]
//                  OUT.png
//       one button at device pixel ratio 1
//
// Either form takes --font FAMILY and --font-size PT, so that a face can be
// looked at in any font (the application's font otherwise), and --scale F to
// draw the faces as a screen of F device pixels per logical pixel shows them.
//
// LOOK is up, hovered, down, disabled, focused or default.

#include "button.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QPainter>
#include <QTextStream>

using namespace velmora;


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
    QFont font = QApplication::font();
};

// A 16 by 16 test bitmap: a dark ring with a red centre on the mask colour,
// so masking, relief silhouettes and the disabled etching all show.
QImage TestPicture()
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
    return image;
}

// Stripes behind the button, so the see-through type shows what it captured;
// the palette stays as it is for the parent's colours of scheme 4.
class StripedWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QImage stripes(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                stripes.setPixel(x, y, ((x + y) / 4) % 2 ? qRgb(150, 190, 230) : qRgb(230, 230, 210));
        QPainter(this).fillRect(rect(), QBrush(stripes));
    }
};

// Paints one button through the real widget and returns its face, with the
// pixels outside its window shape in the sheet's colour. The looks come from
// the model's own input: a move of the pointer over it, the focus, a press.
class Studio
{
public:
    Studio()
    {
        m_window.resize(400, 300);
        m_window.show();
        QCoreApplication::processEvents();
    }

    QImage Render(const Options &o)
    {
        // A fresh button for every face, so no look lingers from the last one.
        Button button(QStringLiteral("Button1"), &m_window);
        button.setFocusPolicy(Qt::NoFocus);
        Button &b = button;
        b.DisableRefresh();
        b.SetEnabled(o.look != "disabled");
        b.SetFont(o.font);
        b.SetCaption(o.caption);
        b.SetColorScheme(o.scheme);
        b.SetBackColor(o.back);
        b.SetBackOver(o.back);
        b.SetForeColor(0x000000);
        b.SetForeOver(0x800000);
        b.SetSoftBevel(o.soft);
        b.SetSpecialEffect(o.effect);
        b.SetPictureNormal(o.picture ? TestPicture() : QImage());
        b.SetPicturePosition(o.picturePosition);
        b.SetButtonType(o.type);
        b.setGeometry(QRect(QPoint(20, 20), o.size));
        // Shown, the see-through face captures the window under it.
        b.show();
        b.SetDefaultButton(o.look == "default");
        b.Refresh();
        ButtonModel &model = b.Model();
        if (o.look == "hovered")
            model.MouseMove(0, 0, 1.0f, 1.0f, true);
        if (o.look == "focused" || o.look == "default")
            model.GotFocus();
        model.PaintFace(o.look == "down" ? FaceState::Down : FaceState::Up, true);

        QImage face = b.Model().ScreenSurface().copy();
        const qreal scale = face.devicePixelRatio();
        const QRegion shape = b.mask();
        if (!shape.isEmpty())
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x)
                    if (!shape.contains(QPoint(int(x / scale), int(y / scale))))
                        face.setPixel(x, y, SheetColor);
        return face;
    }

    static constexpr QRgb SheetColor = 0xFFECECEC;

private:
    StripedWindow m_window;
};

QImage Sheet(Studio &studio, Options o)
{
    constexpr int cellW = 100;
    constexpr int cellH = 34;
    constexpr int labelW = 60;
    constexpr int headerH = 22;
    const int blockH = headerH + 14 * cellH + 10;
    // The sheet has the screen's resolution, so the faces keep theirs.
    const qreal scale = qApp->devicePixelRatio();
    const QSize size(labelW + int(Looks.size()) * cellW, 4 * blockH);
    QImage sheet((QSizeF(size) * scale).toSize(), QImage::Format_RGB32);
    sheet.setDevicePixelRatio(scale);
    sheet.fill(Studio::SheetColor);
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
                painter.drawImage(labelW + l * cellW + (cellW - o.size.width()) / 2, y, studio.Render(o));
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

// The scale has to be in place before the application starts.
void ApplyScaleOption(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--scale") == 0)
            qputenv("QT_SCALE_FACTOR", argv[i + 1]);
}

int main(int argc, char *argv[])
{
    ApplyScaleOption(argc, argv);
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
        {"picpos", "Picture position 0 to 4.", "N"},
        {"font", "Caption font family.", "FAMILY"},
        {"font-size", "Caption font size in points.", "PT"},
        {"scale", "Device pixels per logical pixel, such as 1.25 or 2.", "F"},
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
    if (parser.isSet("scale")) {
        bool ok = false;
        const double scale = parser.value("scale").toDouble(&ok);
        if (!ok || scale < 0.5 || scale > 8) {
            err << "button-gallery: --scale wants a factor such as 1.25 or 2\n";
            return 2;
        }
    }
    if (parser.isSet("font"))
        o.font.setFamily(parser.value("font"));
    if (parser.isSet("font-size")) {
        bool ok = false;
        const double points = parser.value("font-size").toDouble(&ok);
        if (!ok || points <= 0 || points > 200) {
            err << "button-gallery: --font-size wants a size in points, such as 11\n";
            return 2;
        }
        o.font.setPointSizeF(points);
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

    Studio studio;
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
        image = studio.Render(o);
    } else {
        image = Sheet(studio, o);
    }
    if (!image.save(positional.first(), "PNG")) {
        err << "button-gallery: cannot write " << positional.first() << "\n";
        return 1;
    }
    return 0;
}
