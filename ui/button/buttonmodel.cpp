/*
 * Holds the state of a push button and turns it into a painted image, with a ButtonHost standing
 * for the window it lives in. Setters store a value, refresh what depends on it (colours, caption
 * layout, shape), call PaintFace and announce the change through Mark. PaintFace copies the state
 * into a FaceSnapshot, draws it into m_surface and emits faceChanged; it draws nothing until Show
 * or Refresh has turned redrawing on. Pointer and key handlers emit their signal first and then
 * choose the Up or Down face, and a timer started by the first hovering move ends the hover. The
 * saved form is written and read through a PropertyBag under short keys.
 */
#include "buttonmodel.h"

#include "buttonhost.h"
#include "buttonmetrics.h"
#include "captionpainter.h"
#include "facepainter.h"
#include "hostinput.h"
#include "propertybag.h"

#include <QGuiApplication>
#include <QPointer>

#include <cmath>

namespace velmora {

namespace {

// ButtonModel's ButtonType() hides the enum's name inside its members.
using Type = ButtonType;
using Metrics::ArrowPointer;
using Metrics::CustomPointer;
using Metrics::DefaultMaskColor;

/// What one paint leaves: the face per logical pixel, and the face at the
/// screen's resolution when that differs.
struct RenderedFace
{
    FacePaintOutcome outcome;
    QImage deviceSurface;
};

// Reads nothing but face: the model's state stays as it was.
RenderedFace RenderFace(QImage &surface, FaceSnapshot face, qreal devicePixelRatio)
{
    // The first DrawFace runs before deviceDraws is set, so surface receives the complete face and
    // the outcome comes from that pass.
    RenderedFace rendered{DrawFace(surface, face), QImage()};
    // At a ratio of 1 the device surface stays null. PaintFace assigns it all the same, which
    // drops the image left from a screen with another ratio.
    if (devicePixelRatio != 1.0) {
        // The same face once more without its caption and pictures, whose
        // drawings are then made again at the screen's resolution.
        std::vector<DeviceDraw> deviceDraws;
        // The pointer goes into this function's own copy of the face, and the vector lives until
        // DeviceFace has read it.
        face.deviceDraws = &deviceDraws;
        // A separate image of the same logical size keeps the caption and pictures already drawn
        // in surface from being overwritten.
        QImage base(surface.size(), QImage::Format_RGB32);
        DrawFace(base, face);
        rendered.deviceSurface = DeviceFace(base, deviceDraws, devicePixelRatio);
    }
    return rendered;
}

} // namespace

ButtonModel::ButtonModel(ButtonHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

ButtonModel::~ButtonModel()
{
    // From here on PaintFace returns before it asks the host for anything or emits faceChanged.
    m_redrawEnabled = false;
}

// The setters store the new value before they call this, so a handler that reads the property back
// gets the new value. The name is decoded as Latin-1.
void ButtonModel::Mark(const char *name)
{
    emit propertyChanged(QString::fromLatin1(name));
}

// --- properties -------------------------------------------------------------

void ButtonModel::SetBackColor(ColorRef value)
{
    m_backColor = value;
    // While the form is being designed the hover colour follows the normal one; at run time the
    // two are set separately. The change is announced as BackColor alone.
    if (m_host.DesignMode())
        m_backOver = value;
    DeriveColors();
    // Painting is forced because the state and caption are the same as before, and an unforced
    // call would take the face for current.
    PaintFace(m_paintedState, true);
    Mark("BackColor");
}

void ButtonModel::SetBackOver(ColorRef value)
{
    m_backOver = value;
    DeriveColors();
    PaintFace(m_paintedState, true);
    Mark("BackOver");
}

void ButtonModel::SetForeColor(ColorRef value)
{
    m_foreColor = value;
    if (m_host.DesignMode())
        m_foreOver = value;
    DeriveColors();
    PaintFace(m_paintedState, true);
    Mark("ForeColor");
}

void ButtonModel::SetForeOver(ColorRef value)
{
    m_foreOver = value;
    DeriveColors();
    PaintFace(m_paintedState, true);
    Mark("ForeOver");
}

void ButtonModel::SetMaskColor(ColorRef value)
{
    m_maskColor = value;
    DeriveColors();
    PaintFace(m_paintedState, true);
    Mark("MaskColor");
}

void ButtonModel::SetButtonType(int value)
{
    m_buttonType = value;
    // The CaptionFrame type turns the caption bold at design time. ApplyFontOnly neither lays out
    // nor paints, as ApplySize below does both.
    if (isType(value, Type::CaptionFrame) && m_host.DesignMode()) {
        QFont bold = m_font;
        bold.setBold(true);
        ApplyFontOnly(bold);
    } else if (isType(value, Type::Transparent) && m_redrawEnabled) {
        // The parent's pixels have to be in hand before ApplySize paints. While redrawing is off
        // the capture is left to Show or Refresh, which make it themselves.
        CaptureBackground();
    }
    // The focus rectangle and the window shape depend on the type, so a change of type takes the
    // same path as a change of size, repaint included.
    ApplySize();
    Mark("ButtonType");
}

void ButtonModel::SetCaption(const QString &value)
{
    m_caption = value;
    // The access key is derived from the caption text, so it has to be renewed whenever that text
    // changes.
    UpdateAccessKey();
    LayoutCaption();
    PaintFace(FaceState::Up, true);
    Mark("Caption");
}

void ButtonModel::SetEnabled(bool value)
{
    m_enabled = value;
    PaintFace(FaceState::Up, true);
    m_host.SetWindowEnabled(value);
    Mark("Enabled");
}

void ButtonModel::ApplyFontOnly(const QFont &value)
{
    // The font is kept here and handed to the host as well; layout and painting are left to the
    // caller, so that loading or initialising can set it without drawing.
    m_font = value;
    m_host.SetSurfaceFont(value);
}

// The facet setters come here too but do not mark: the saved form holds the
// font as a whole.
void ButtonModel::ApplySurfaceFont(const QFont &value)
{
    ApplyFontOnly(value);
    LayoutCaption();
    PaintFace(FaceState::Up, true);
}

void ButtonModel::SetFont(const QFont &value)
{
    ApplySurfaceFont(value);
    Mark("Font");
}

// Like the other facet setters, this changes one attribute on a copy of the font and hands the
// whole font on, so the remaining attributes survive.
void ButtonModel::SetFontBold(bool value)
{
    QFont f = m_font;
    f.setBold(value);
    ApplySurfaceFont(f);
}

void ButtonModel::SetFontItalic(bool value)
{
    QFont f = m_font;
    f.setItalic(value);
    ApplySurfaceFont(f);
}

void ButtonModel::SetFontUnderline(bool value)
{
    QFont f = m_font;
    f.setUnderline(value);
    ApplySurfaceFont(f);
}

qint16 ButtonModel::FontSize() const
{
    // lrint rounds in the default mode: to nearest, ties to even (8.5 -> 8).
    return qint16(std::lrint(m_font.pointSizeF()));
}

// Zero and negative sizes leave the font's size as it is, since Qt requires a point size above
// zero. That covers the -1 FontSize gives for a font sized in pixels.
void ButtonModel::SetFontSize(qint16 value)
{
    QFont f = m_font;
    if (value > 0)
        f.setPointSize(value);
    ApplySurfaceFont(f);
}

void ButtonModel::SetFontName(const QString &value)
{
    QFont f = m_font;
    f.setFamily(value);
    ApplySurfaceFont(f);
}

void ButtonModel::SetColorScheme(int value)
{
    m_colorScheme = value;
    DeriveColors();
    PaintFace(FaceState::Up, true);
    Mark("ColorScheme");
}

void ButtonModel::SetShowFocusRect(bool value)
{
    m_showFocusRect = value;
    PaintFace(m_paintedState, true);
    Mark("ShowFocusRect");
}

void ButtonModel::ApplyPointer()
{
    // The hand is shown when HandPointer is on and MousePointer is 99 as well. Setting
    // MousePointer to 1 hides the hand without clearing the HandPointer flag, and setting 99 again
    // brings it back.
    m_host.SetPointer(m_mousePointer, m_mouseIcon, m_handPointer && m_mousePointer == CustomPointer);
}

void ButtonModel::SetMousePointer(qint16 value)
{
    m_mousePointer = value;
    ApplyPointer();
    Mark("MousePointer");
}

void ButtonModel::SetMouseIcon(const QImage &value)
{
    m_mouseIcon = value;
    ApplyPointer();
    Mark("MouseIcon");
}

void ButtonModel::SetHandPointer(bool value)
{
    m_handPointer = value;
    // The hand is the toolkit's own pointer shape, so no image stands for it.
    m_mouseIcon = QImage();
    // Both fields change together because ApplyPointer needs 99 for the hand. Switching the hand
    // off gives the arrow, not the pointer that was set before it.
    m_mousePointer = value ? CustomPointer : ArrowPointer;
    ApplyPointer();
    Mark("HandPointer");
}

void ButtonModel::SetSoftBevel(bool value)
{
    m_softBevel = value;
    DeriveColors();
    PaintFace(m_paintedState, true);
    Mark("SoftBevel");
}

void ButtonModel::SetPictureNormal(const QImage &value)
{
    m_pictureNormal = value;
    // The order matters: the layout reads the measured picture size, and the paint reads the
    // layout.
    MeasurePicture();
    LayoutCaption();
    PaintFace(m_paintedState, true);
    Mark("PictureNormal");
}

void ButtonModel::SetPictureOver(const QImage &value)
{
    m_pictureOver = value;
    // The hover picture matters to the face while the pointer is over the button; otherwise the
    // next hover paint picks it up.
    if (m_isMouseOver)
        PaintFace(m_paintedState, true);
    Mark("PictureOver");
}

void ButtonModel::SetPicturePosition(int value)
{
    m_picturePosition = value;
    Mark("PicturePosition");
    LayoutCaption();
    PaintFace(m_paintedState, true);
}

void ButtonModel::SetUseMaskColor(bool value)
{
    m_useMaskColor = value;
    if (!m_pictureNormal.isNull())
        PaintFace(m_paintedState, true);
    Mark("UseMaskColor");
}

void ButtonModel::SetUseGreyscale(bool value)
{
    m_useGreyscale = value;
    if (!m_pictureNormal.isNull())
        PaintFace(m_paintedState, true);
    Mark("UseGreyscale");
}

void ButtonModel::SetSpecialEffect(int value)
{
    m_specialEffect = value;
    PaintFace(m_paintedState, true);
    Mark("SpecialEffect");
}

void ButtonModel::SetCheckBoxBehaviour(bool value)
{
    m_checkBoxBehaviour = value;
    PaintFace(m_paintedState, true);
    Mark("CheckBoxBehaviour");
}

void ButtonModel::SetValue(bool value)
{
    m_value = value;
    // The value shows on the face in check-box mode alone. PaintFace turns the Up asked for here
    // into Down while the value is true, so one call serves both values.
    if (m_checkBoxBehaviour)
        PaintFace(FaceState::Up, true);
    Mark("Value");
}

// --- methods ----------------------------------------------------------------

void ButtonModel::DisableRefresh()
{
    // Setters still store, derive and lay out after this, but PaintFace refuses to draw. A caller
    // can change many properties and then call Refresh for a single paint.
    m_redrawEnabled = false;
}

void ButtonModel::Refresh()
{
    if (isType(m_buttonType, Type::Transparent))
        CaptureBackground();
    DeriveColors();
    LayoutCaption();
    // This has to precede PaintFace, which returns without drawing while the flag is off, even
    // when forced.
    m_redrawEnabled = true;
    PaintFace(m_paintedState, true);
}

// --- saved form -------------------------------------------------------------

void ButtonModel::InitProperties()
{
    m_enabled = true;
    m_host.SetWindowEnabled(true);
    m_showFocusRect = true;
    m_useMaskColor = true;
    m_caption = m_host.InstanceName();
    ApplyFontOnly(m_host.ContainerFont());
    m_buttonType = 2;
    m_colorScheme = 1;
    // The scheme and type are set first because the derivation reads them; the four stored colours
    // below are then taken from its result.
    DeriveColors();
    m_backColor = m_backOver = m_colors.FaceColor;
    m_foreColor = m_foreOver = m_colors.TextColor;
    m_maskColor = DefaultMaskColor;
    LayoutCaption();
}

void ButtonModel::WriteProperties(PropertyBag &bag) const
{
    // These keys are the contract with ReadProperties. A key renamed on one side counts as missing
    // on the other and quietly gives the default. Layout, shape and derived colours are not
    // stored, as they can be computed again.
    bag.Write(QStringLiteral("BTYPE"), m_buttonType);
    bag.Write(QStringLiteral("TX"), m_caption);
    bag.Write(QStringLiteral("ENAB"), m_enabled);
    bag.Write(QStringLiteral("FONT"), m_font);
    bag.Write(QStringLiteral("COLTYPE"), m_colorScheme);
    bag.Write(QStringLiteral("FOCUSR"), m_showFocusRect);
    bag.Write(QStringLiteral("BCOL"), m_backColor);
    bag.Write(QStringLiteral("BCOLO"), m_backOver);
    bag.Write(QStringLiteral("FCOL"), m_foreColor);
    bag.Write(QStringLiteral("FCOLO"), m_foreOver);
    bag.Write(QStringLiteral("MCOL"), m_maskColor);
    bag.Write(QStringLiteral("MPTR"), int(m_mousePointer));
    bag.Write(QStringLiteral("MICON"), m_mouseIcon);
    bag.Write(QStringLiteral("PICN"), m_pictureNormal);
    bag.Write(QStringLiteral("PICH"), m_pictureOver);
    bag.Write(QStringLiteral("UMCOL"), m_useMaskColor);
    bag.Write(QStringLiteral("SOFT"), m_softBevel);
    bag.Write(QStringLiteral("PICPOS"), m_picturePosition);
    bag.Write(QStringLiteral("NGREY"), m_useGreyscale);
    bag.Write(QStringLiteral("FX"), m_specialEffect);
    bag.Write(QStringLiteral("HAND"), m_handPointer);
    bag.Write(QStringLiteral("CHECK"), m_checkBoxBehaviour);
    bag.Write(QStringLiteral("VALUE"), m_value);
}

namespace {

/// Reads typed values from a saved form. A missing key gives its default
/// quietly; a value of the wrong type gives the default too, and the first
/// such key is reported once on standard error.
class BagReader
{
public:
    BagReader(const PropertyBag &bag, const QString &instance)
        : m_bag(bag)
        , m_instance(instance)
    {
    }

    int Integer(const char *key, int fallback)
    {
        // An invalid value whose key is missing gives the fallback silently. An invalid value
        // under a key that is present goes on to the type check and is reported.
        const QVariant value = Value(key);
        if (!value.isValid() && !m_bag.Contains(QLatin1String(key)))
            return fallback;
        if (!IsInteger(value))
            return Bad(key, "an integer", fallback);
        // The value passes through 64 bits and keeps its low 32. An unsigned 0x8000000F is
        // 2147483663, becomes -2147483633 here, and Color turns it back into 0x8000000F.
        return int(value.toLongLong());
    }
    ColorRef Color(const char *key, ColorRef fallback)
    {
        // Colours travel as 32-bit integers; a system colour may arrive signed.
        return ColorRef(quint32(Integer(key, int(fallback))));
    }
    bool Boolean(const char *key, bool fallback)
    {
        const QVariant value = Value(key);
        if (!value.isValid() && !m_bag.Contains(QLatin1String(key)))
            return fallback;
        // The stored type must be boolean: an integer 1 is refused, though QVariant could convert
        // it.
        if (value.metaType().id() != QMetaType::Bool)
            return Bad(key, "a boolean", fallback);
        return value.toBool();
    }
    QString Text(const char *key, const QString &fallback)
    {
        return Typed<QString>(key, QMetaType::QString, "a text", fallback);
    }
    QFont Font(const char *key, const QFont &fallback)
    {
        return Typed<QFont>(key, QMetaType::QFont, "a font", fallback);
    }
    QImage Picture(const char *key)
    {
        return Typed<QImage>(key, QMetaType::QImage, "a picture", QImage());
    }

private:
    // Tests the stored type, not whether a conversion exists. A text "2", a floating-point 2.0 or
    // a boolean would convert to an integer, yet each counts as a value of the wrong type.
    static bool IsInteger(const QVariant &value)
    {
        switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return true;
        default:
            return false;
        }
    }
    QVariant Value(const char *key) const { return m_bag.Read(QLatin1String(key)); }
    // The shared path for texts, fonts and pictures: a missing key gives the fallback quietly,
    // another type goes through Bad, and a matching type is unpacked.
    template<typename T>
    T Typed(const char *key, QMetaType::Type type, const char *expected, const T &fallback)
    {
        const QVariant value = Value(key);
        if (!value.isValid() && !m_bag.Contains(QLatin1String(key)))
            return fallback;
        if (value.metaType().id() != type)
            return Bad(key, expected, fallback);
        return value.value<T>();
    }
    // Returns the fallback itself, so a reader can warn and leave in one statement.
    template<typename T>
    T Bad(const char *key, const char *expected, const T &fallback)
    {
        if (!m_reported)
            qWarning("%s: the stored value of \"%s\" is not %s; it takes its default",
                     qPrintable(m_instance), key, expected);
        m_reported = true;
        return fallback;
    }

    // Held by reference, so the bag has to outlive the reader; ReadProperties keeps its reader as
    // a local.
    const PropertyBag &m_bag;
    QString m_instance;
    // Not reset once set, which gives one warning per reader and therefore per load, however many
    // values are bad.
    bool m_reported = false;
};

} // namespace

void ButtonModel::ReadProperties(const PropertyBag &bag)
{
    // Forms without stored face and text colours take them from the palette in force at loading.
    const QPalette palette = QGuiApplication::palette();
    BagReader read(bag, m_host.InstanceName());

    // The fields are filled without the setters' layout and paint steps; one layout at the end
    // serves all of them. Colours are not derived here: Show does that before it paints.
    m_buttonType = read.Integer("BTYPE", 2);
    m_caption = read.Text("TX", QString());
    m_enabled = read.Boolean("ENAB", true);
    // Without a stored font the button keeps the one it already has.
    ApplyFontOnly(read.Font("FONT", m_font));
    m_colorScheme = read.Integer("COLTYPE", 1);
    m_showFocusRect = read.Boolean("FOCUSR", true);
    m_backColor = read.Color("BCOL", SystemColor(COLOR_BTNFACE, palette));
    // BackColor must be read before this line, as it is the default of the hover colour. ForeOver
    // depends on ForeColor in the same way.
    m_backOver = read.Color("BCOLO", m_backColor);
    m_foreColor = read.Color("FCOL", SystemColor(COLOR_BTNTEXT, palette));
    m_foreOver = read.Color("FCOLO", m_foreColor);
    m_maskColor = read.Color("MCOL", DefaultMaskColor);
    m_mousePointer = qint16(read.Integer("MPTR", 0));
    m_mouseIcon = read.Picture("MICON");
    ApplyPointer();
    m_pictureNormal = read.Picture("PICN");
    m_pictureOver = read.Picture("PICH");
    m_useMaskColor = read.Boolean("UMCOL", true);
    m_softBevel = read.Boolean("SOFT", false);
    m_picturePosition = read.Integer("PICPOS", 0);
    m_useGreyscale = read.Boolean("NGREY", false);
    m_specialEffect = read.Integer("FX", 0);
    SetHandPointer(read.Boolean("HAND", false));
    m_checkBoxBehaviour = read.Boolean("CHECK", false);
    m_value = read.Boolean("VALUE", false);

    m_host.SetWindowEnabled(m_enabled);
    // Measured before the layout, which takes the picture's width and height from the result.
    MeasurePicture();
    LayoutCaption();
    UpdateAccessKey();
}

// --- geometry and colours ---------------------------------------------------

ColorInputs ButtonModel::CurrentColorInputs(ColorRef backColor) const
{
    // The back colour is a parameter so that Snapshot can derive a hover palette from BackOver
    // without touching BackColor. The rest comes from the fields, the application palette and the
    // parent's colours.
    ColorInputs in;
    in.ColorScheme = m_colorScheme;
    in.ButtonType = m_buttonType;
    in.SoftBevel = m_softBevel;
    in.BackColor = backColor;
    in.ForeColor = m_foreColor;
    in.ForeOver = m_foreOver;
    in.MaskColor = m_maskColor;
    in.palette = QGuiApplication::palette();
    in.parentBackground = m_host.ParentBackground();
    in.parentText = m_host.ParentText();
    return in;
}

void ButtonModel::DeriveColors()
{
    m_colors = DeriveColorsFrom(CurrentColorInputs(m_backColor));
}

void ButtonModel::BuildShape()
{
    m_shapeRegion = ShapeFor(m_buttonType, m_faceWidth, m_faceHeight);
}

void ButtonModel::UpdateAccessKey()
{
    m_accessKey = AccessKeyOf(m_caption);
    m_host.SetAccessKey(m_accessKey);
}

void ButtonModel::MeasurePicture()
{
    // The size comes from PictureNormal alone, and Snapshot passes it on as the one picture size
    // of the face.
    m_pictureSize = PictureSizeOf(m_pictureNormal);
}

LayoutInputs ButtonModel::CurrentLayoutInputs() const
{
    LayoutInputs in;
    in.FaceWidth = m_faceWidth;
    in.FaceHeight = m_faceHeight;
    in.PictureWidth = m_pictureSize.width();
    in.PictureHeight = m_pictureSize.height();
    in.PicturePosition = m_picturePosition;
    in.Caption = m_caption;
    in.HasPicture = !m_pictureNormal.isNull() || !m_pictureOver.isNull();
    return in;
}

// Has to run again after a change to the caption, font, face size, picture or picture position,
// because painting uses the stored result and does not lay out the normal caption itself.
void ButtonModel::LayoutCaption()
{
    const QFont font = m_font;
    m_layout = CaptionLayoutFor(CurrentLayoutInputs(), m_layout,
                                [&font](const QString &caption, int width) {
                                    return MeasureCaptionText(font, caption, width);
                                });
}

void ButtonModel::PlacePicture()
{
    m_layout.PicturePos = PicturePlaceFor(CurrentLayoutInputs(), m_layout.CaptionRect, m_layout.PicturePos);
}

void ButtonModel::CaptureBackground()
{
    // The flag also makes Resize and ApplySize return at once, so a size change that arrives while
    // the parent is being captured is dropped and cannot replace the surface midway.
    if (m_capturingBackground)
        return;
    m_capturingBackground = true;
    // Without an image there is nothing to capture into; Show is what allocates it.
    if (!m_backgroundImage.isNull())
        m_host.CaptureParent(m_backgroundImage);
    m_capturingBackground = false;
}

void ButtonModel::Resize(int width, int height)
{
    if (m_capturingBackground)
        return;
    m_faceWidth = width;
    m_faceHeight = height;
    ApplySize();
}

void ButtonModel::ApplySize()
{
    if (m_capturingBackground)
        return;
    // Everything that depends on the size is renewed before the paint, since Snapshot copies these
    // results and does not compute them.
    m_focusRect = FocusRectFor(m_buttonType, m_faceWidth, m_faceHeight);
    LayoutCaption();
    BuildShape();
    m_host.SetWindowShape(m_shapeRegion);
    const bool resized = m_surface.size() != QSize(m_faceWidth, m_faceHeight);
    // A new QImage holds undefined pixels until the paint below fills it.
    if (resized)
        m_surface = QImage(m_faceWidth, m_faceHeight, QImage::Format_RGB32);
    const bool painted = m_faceHeight != 0 && PaintFace(FaceState::Up, true);
    // PaintFace emits faceChanged itself when it draws. If it refuses, as it does while the button
    // is hidden, the signal is sent here so that listeners still learn the surface was replaced.
    if (resized && !painted)
        emit faceChanged();
}

void ButtonModel::Show()
{
    if (isType(m_buttonType, Type::Transparent)) {
        // The image needs a real size, so a button with no width or height yet gets none here.
        if (m_backgroundImage.isNull() && m_faceWidth > 0 && m_faceHeight > 0)
            m_backgroundImage = QImage(m_faceWidth, m_faceHeight, QImage::Format_RGB32);
        // Captured before the paint, because the snapshot takes the background image along.
        CaptureBackground();
    }
    m_redrawEnabled = true;
    DeriveColors();
    PaintFace(FaceState::Up, true);
}

void ButtonModel::Hide()
{
    m_redrawEnabled = false;
}

void ButtonModel::AmbientChanged()
{
    // The palette and the parent's colours are inputs of the derivation, so the stored colours are
    // stale after such a change.
    DeriveColors();
    PaintFace(m_paintedState, true);
}

// --- painting ---------------------------------------------------------------

bool ButtonModel::PaintFace(FaceState state, bool force)
{
    // A checked box looks pressed whatever face was asked for. The override comes before the
    // comparison below, so asking for Up on a checked box already drawn Down costs no repaint.
    if (m_checkBoxBehaviour && m_value)
        state = FaceState::Down;
    // Unforced calls compare just caption and state. A change of colour, focus, hover or picture
    // is invisible to this test, so callers that make one pass force.
    if (!force && m_caption == m_paintedCaption && state == m_paintedState)
        return false;
    // Force does not override this: without height or with redrawing off nothing is drawn, and the
    // asked-for state is not remembered either.
    if (m_faceHeight == 0 || !m_redrawEnabled)
        return false;
    // Recorded before faceChanged goes out, so a handler that asks for the same face unforced
    // finds it current and does not paint again.
    m_paintedState = state;
    m_paintedCaption = m_caption;
    RenderedFace rendered = RenderFace(m_surface, Snapshot(state), m_host.DevicePixelRatio());
    m_deviceSurface = std::move(rendered.deviceSurface);
    // The caption mode left by this paint is handed to the next one through Snapshot.
    m_captionMode = rendered.outcome.CaptionMode;
    emit faceChanged();
    return true;
}

FaceSnapshot ButtonModel::Snapshot(FaceState state) const
{
    // Gathers what drawing needs by value, so the painter works on a copy and cannot change the
    // model. Images are implicitly shared by Qt, which keeps the copies cheap.
    FaceSnapshot f;
    f.W = m_faceWidth;
    f.H = m_faceHeight;
    f.ButtonType = m_buttonType;
    f.ColorScheme = m_colorScheme;
    f.down = state == FaceState::Down;
    f.Enabled = m_enabled;
    f.ShowFocusRect = m_showFocusRect;
    f.IsMouseOver = m_isMouseOver;
    f.HasFocus = m_hasFocus;
    f.isDefault = m_host.DefaultButton();
    f.SoftBevel = m_softBevel;
    f.SpecialEffect = m_specialEffect;
    // Scheme 2 shows BackOver while hovered: this paint's colours come from
    // it, and BackColor and the stored colours stay as they are.
    f.colors = m_isMouseOver && m_colorScheme == 2
                   ? DeriveColorsFrom(CurrentColorInputs(m_backOver))
                   : m_colors;
    f.FocusRect = m_focusRect;
    f.CaptionRect = m_layout.CaptionRect;
    f.PressedCaptionRect = m_layout.PressedCaptionRect;
    f.CaptionWidth = m_layout.CaptionWidth;
    f.CaptionHeight = m_layout.CaptionHeight;
    f.Caption = m_caption;
    f.font = m_font;
    f.CaptionWrapWidth = m_layout.WrapWidth;
    // The bold layout is measured just for the case that uses it: an enabled, default Gradient
    // button in its Up state.
    if (isType(m_buttonType, Type::Gradient) && m_enabled && state == FaceState::Up && f.isDefault)
        f.boldCaption = BoldLayout();
    // A picture with an alpha channel has transparent parts of its own, as an
    // icon does; one without is a bitmap.
    if (!m_pictureNormal.isNull())
        f.PictureNormal = ButtonPicture{m_pictureNormal, m_pictureNormal.hasAlphaChannel()};
    if (!m_pictureOver.isNull())
        f.PictureOver = ButtonPicture{m_pictureOver, m_pictureOver.hasAlphaChannel()};
    f.PicturePosition = m_picturePosition;
    f.PictureLeft = m_layout.PicturePos.x();
    f.PictureTop = m_layout.PicturePos.y();
    f.PictureWidth = m_pictureSize.width();
    f.PictureHeight = m_pictureSize.height();
    f.UseMaskColor = m_useMaskColor;
    f.UseGreyscale = m_useGreyscale;
    f.BackgroundImage = m_backgroundImage;
    f.CaptionMode = m_captionMode;
    return f;
}

// The default Gradient button draws its caption bold, laid out as the bold
// font would lay it out; the button's own font and layout stay as they are.
BoldCaptionLayout ButtonModel::BoldLayout() const
{
    QFont bold = m_font;
    bold.setBold(true);
    // The stored layout goes in as a starting value and the result is returned, leaving m_layout
    // laid out for the normal font.
    const CaptionLayout layout =
        CaptionLayoutFor(CurrentLayoutInputs(), m_layout, [&bold](const QString &caption, int width) {
            return MeasureCaptionText(bold, caption, width);
        });
    return {bold, layout.CaptionRect, layout.WrapWidth};
}

// --- pointer, keyboard and focus ----------------------------------------------

void ButtonModel::MouseDown(qint16 button, qint16 shift, float x, float y)
{
    MouseDownSteps(button, shift, x, y);
}

void ButtonModel::MouseDownSteps(qint16 button, qint16 shift, float x, float y)
{
    // A handler of the signal may delete this object. The guarded pointer turns null then, and the
    // method leaves without touching a field.
    const QPointer<ButtonModel> alive(this);
    emit mouseDown(button, shift, x, y);
    if (!alive)
        return;
    // Remembered for Click and DoubleClick, which get no button of their own. The host masks 1, 2
    // and 4 fit the narrower type.
    m_lastMouseButton = quint8(button);
    if (button != HostMouse::Right)
        PaintFace(FaceState::Down, false);
}

void ButtonModel::MouseMove(qint16 button, qint16 shift, float x, float y, bool overControl)
{
    const QPointer<ButtonModel> alive(this);
    emit mouseMove(button, shift, x, y);
    // Masks are sums, so this lets through 0 (no button) and 1 (left alone), and stops right (2),
    // left with right (3) and middle (4).
    if (!alive || button >= HostMouse::Right)
        return;
    if (!overControl) {
        // A held button keeps sending moves from outside: the face comes up.
        PaintFace(FaceState::Up, false);
        return;
    }
    // Runs on the first move over the button, not on later ones. The hover flag is set before the
    // paint, which reads it for the colours, and the paint is forced because the state may already
    // be Up.
    if (button == 0 && !m_isMouseOver) {
        m_host.StartOverTimer();
        m_isMouseOver = true;
        PaintFace(FaceState::Up, true);
        emit mouseOver();
    } else if (button == HostMouse::Left) {
        // The pressed face is drawn in the hover colours, and the button then
        // counts as not hovered until the next move without a button.
        m_isMouseOver = true;
        PaintFace(FaceState::Down, false);
        m_isMouseOver = false;
    }
}

void ButtonModel::MouseUp(qint16 button, qint16 shift, float x, float y)
{
    const QPointer<ButtonModel> alive(this);
    emit mouseUp(button, shift, x, y);
    if (!alive)
        return;
    if (button != HostMouse::Right)
        PaintFace(FaceState::Up, false);
}

void ButtonModel::Click()
{
    ClickSteps();
}

void ButtonModel::ClickSteps()
{
    // A click counts when the last press was the left button and the button is enabled, so a right
    // press followed by Click does nothing.
    if (m_lastMouseButton != HostMouse::Left || !m_enabled)
        return;
    if (m_checkBoxBehaviour)
        ToggleValue();
    // With check-box behaviour the value has just been toggled: from false to true this draws the
    // Down face, from true to false the Up face.
    PaintFace(FaceState::Up, true);
    // On the screen before the handlers run: a handler may keep the event
    // loop busy for a while.
    m_host.ShowSurfaceNow();
    emit click();
}

void ButtonModel::ToggleValue()
{
    m_value = !m_value;
    emit valueToggled();
}

void ButtonModel::DoubleClick()
{
    if (m_lastMouseButton != HostMouse::Left)
        return;
    // The second press of a double click is treated as an ordinary press, so the face goes down
    // and mouseDown is emitted, with no shift keys and position 0, 0.
    MouseDownSteps(HostMouse::Left, 0, 0.0f, 0.0f);
}

void ButtonModel::AccessKeyArrived()
{
    const QPointer<ButtonModel> alive(this);
    emit accessKeyPressed();
    if (!alive)
        return;
    // ClickSteps accepts nothing but a left press, so the access key poses as one; without this a
    // previous right press would block it.
    m_lastMouseButton = HostMouse::Left;
    ClickSteps();
}

// Returns true when the key has been dealt with here, and also when a handler deleted the model.
// False leaves the key to the caller.
bool ButtonModel::KeyDown(qint16 keyCode, qint16 shift)
{
    const QPointer<ButtonModel> alive(this);
    emit keyDown(keyCode, shift);
    if (!alive)
        return true;
    // KeyUp compares the released key with this one before it clicks.
    m_lastKeyCode = keyCode;
    switch (keyCode) {
    case HostKey::Space:
    case HostKey::Return:
        PaintFace(FaceState::Down, false);
        return true;
    case HostKey::Left:
    case HostKey::Up:
        m_host.MoveFocus(false);
        return true;
    case HostKey::Right:
    case HostKey::Down:
        m_host.MoveFocus(true);
        return true;
    default:
        return false;
    }
}

void ButtonModel::KeyPress(qint16 keyAscii)
{
    emit keyPress(keyAscii);
}

bool ButtonModel::KeyUp(qint16 keyCode, qint16 shift)
{
    const QPointer<ButtonModel> alive(this);
    emit keyUp(keyCode, shift);
    if (!alive)
        return true;
    // The key that pressed the button is the one whose release clicks it:
    // Space held down and Return released does nothing.
    if (m_lastKeyCode != keyCode || !PressesButton(keyCode))
        return false;
    if (m_checkBoxBehaviour)
        ToggleValue();
    // Unforced is enough here. When Space checks the box, the face is already Down and stays so
    // without a repaint; when Space unchecks it, Down changes to Up and is drawn.
    PaintFace(FaceState::Up, false);
    m_host.ShowSurfaceNow();
    emit click();
    return true;
}

void ButtonModel::GotFocus()
{
    m_hasFocus = true;
    // Focus does not change the state, so the paint is forced to show or remove what the focus
    // draws.
    PaintFace(m_paintedState, true);
}

void ButtonModel::LostFocus()
{
    m_hasFocus = false;
    PaintFace(m_paintedState, true);
}

void ButtonModel::OverTimerTick()
{
    // The timer polls for the pointer leaving; while it is still over the button there is nothing
    // to do.
    if (m_host.IsCursorOverControl())
        return;
    m_host.StopOverTimer();
    // Cleared before the paint so that the snapshot takes the normal colours again. The signal
    // comes last, when no field is needed any more.
    m_isMouseOver = false;
    PaintFace(FaceState::Up, true);
    emit mouseOut();
}

} // namespace velmora
