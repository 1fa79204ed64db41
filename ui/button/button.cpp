#include "button.h"

#include "propertybag.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <QShortcutEvent>

#include <cmath>
#include <optional>

namespace {

constexpr ColorRef DefaultMaskColor = 0xC0C0C0;
constexpr qint16 ArrowPointer = 1;
constexpr qint16 CustomPointer = 99;

/// Standard pointer shapes for the host's pointer numbers; nullopt means the
/// default pointer.
std::optional<Qt::CursorShape> PointerShape(int number)
{
    switch (number) {
    case 1: return Qt::ArrowCursor;
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    case 15: return Qt::SizeAllCursor;
    default: return std::nullopt;
    }
}

} // namespace

Button::Button(QWidget *parent)
    : QWidget(parent)
    , m_host(std::make_unique<WidgetButtonHost>(this))
{
    InitInput();
    InitProperties();
}

Button::Button(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_host(std::make_unique<WidgetButtonHost>(this))
{
    setObjectName(name);
    InitInput();
    InitProperties();
}

Button::~Button()
{
    m_redrawEnabled = false;
    m_shapeRegion = QRegion();
    m_backgroundImage = QImage();
}

void Button::SetHost(std::unique_ptr<ButtonHost> host)
{
    if (host)
        m_host = std::move(host);
}

void Button::Mark(const char *name)
{
    emit PropertyChanged(QString::fromLatin1(name));
}

// --- properties -------------------------------------------------------------

void Button::SetBackColor(ColorRef value)
{
    m_backColor = value;
    if (m_host->DesignMode())
        m_backOver = value;
    DeriveColors();
    PaintFace(m_paintedState, true);
    Mark("BackColor");
}

void Button::SetBackOver(ColorRef value)
{
    m_backOver = value;
    DeriveColors();
    PaintFace(m_paintedState, true);
    Mark("BackOver");
}

void Button::SetForeColor(ColorRef value)
{
    m_foreColor = value;
    if (m_host->DesignMode())
        m_foreOver = value;
    DeriveColors();
    PaintFace(m_paintedState, true);
    Mark("ForeColor");
}

void Button::SetForeOver(ColorRef value)
{
    m_foreOver = value;
    DeriveColors();
    PaintFace(m_paintedState, true);
    Mark("ForeOver");
}

void Button::SetMaskColor(ColorRef value)
{
    m_maskColor = value;
    DeriveColors();
    PaintFace(m_paintedState, true);
    Mark("MaskColor");
}

void Button::SetButtonType(int value)
{
    m_buttonType = value;
    if (value == 5 && m_host->DesignMode()) {
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
    } else if (value == 11 && m_redrawEnabled) {
        CaptureBackground();
    }
    ApplySize();
    Mark("ButtonType");
}

void Button::SetCaption(const QString &value)
{
    m_caption = value;
    UpdateAccessKey();
    LayoutCaption();
    PaintFace(FaceState::Up, true);
    Mark("Caption");
}

void Button::SetEnabled(bool value)
{
    m_enabled = value;
    PaintFace(FaceState::Up, true);
    QWidget::setEnabled(value);
    Mark("Enabled");
}

// The facet setters come here too but do not mark: the saved form holds the
// font as a whole, and PaintFace toggles FontBold within a paint.
void Button::ApplySurfaceFont(const QFont &value)
{
    setFont(value);
    LayoutCaption();
    PaintFace(FaceState::Up, true);
}

void Button::SetFont(const QFont &value)
{
    ApplySurfaceFont(value);
    Mark("Font");
}

void Button::SetFontBold(bool value)
{
    QFont f = font();
    f.setBold(value);
    ApplySurfaceFont(f);
}

void Button::SetFontItalic(bool value)
{
    QFont f = font();
    f.setItalic(value);
    ApplySurfaceFont(f);
}

void Button::SetFontUnderline(bool value)
{
    QFont f = font();
    f.setUnderline(value);
    ApplySurfaceFont(f);
}

qint16 Button::FontSize() const
{
    // lrint rounds in the default mode: to nearest, ties to even (8.5 -> 8).
    return qint16(std::lrint(font().pointSizeF()));
}

void Button::SetFontSize(qint16 value)
{
    QFont f = font();
    if (value > 0)
        f.setPointSize(value);
    ApplySurfaceFont(f);
}

void Button::SetFontName(const QString &value)
{
    QFont f = font();
    f.setFamily(value);
    ApplySurfaceFont(f);
}

void Button::SetColorScheme(int value)
{
    m_colorScheme = value;
    DeriveColors();
    PaintFace(FaceState::Up, true);
    Mark("ColorScheme");
}

void Button::SetShowFocusRect(bool value)
{
    m_showFocusRect = value;
    PaintFace(m_paintedState, true);
    Mark("ShowFocusRect");
}

void Button::ApplyPointer()
{
    if (m_mousePointer == CustomPointer) {
        if (m_handPointer && m_mouseIcon.isNull())
            setCursor(Qt::PointingHandCursor);
        else if (!m_mouseIcon.isNull())
            setCursor(QCursor(QPixmap::fromImage(m_mouseIcon)));
        else
            unsetCursor();
        return;
    }
    if (const auto shape = PointerShape(m_mousePointer))
        setCursor(*shape);
    else
        unsetCursor();
}

void Button::SetMousePointer(qint16 value)
{
    m_mousePointer = value;
    ApplyPointer();
    Mark("MousePointer");
}

void Button::SetMouseIcon(const QImage &value)
{
    m_mouseIcon = value;
    ApplyPointer();
    Mark("MouseIcon");
}

void Button::SetHandPointer(bool value)
{
    m_handPointer = value;
    // The hand is the toolkit's own pointer shape, so no image stands for it.
    m_mouseIcon = QImage();
    m_mousePointer = value ? CustomPointer : ArrowPointer;
    ApplyPointer();
    Mark("HandPointer");
}

quintptr Button::hwnd() const
{
    // winId() would make the button a native window just for being asked.
    return quintptr(internalWinId());
}

void Button::SetSoftBevel(bool value)
{
    m_softBevel = value;
    DeriveColors();
    PaintFace(m_paintedState, true);
    Mark("SoftBevel");
}

void Button::SetPictureNormal(const QImage &value)
{
    m_pictureNormal = value;
    MeasurePicture();
    LayoutCaption();
    PaintFace(m_paintedState, true);
    Mark("PictureNormal");
}

void Button::SetPictureOver(const QImage &value)
{
    m_pictureOver = value;
    if (m_isMouseOver)
        PaintFace(m_paintedState, true);
    Mark("PictureOver");
}

void Button::SetPicturePosition(int value)
{
    m_picturePosition = value;
    Mark("PicturePosition");
    LayoutCaption();
    PaintFace(m_paintedState, true);
}

void Button::SetUseMaskColor(bool value)
{
    m_useMaskColor = value;
    if (!m_pictureNormal.isNull())
        PaintFace(m_paintedState, true);
    Mark("UseMaskColor");
}

void Button::SetUseGreyscale(bool value)
{
    m_useGreyscale = value;
    if (!m_pictureNormal.isNull())
        PaintFace(m_paintedState, true);
    Mark("UseGreyscale");
}

void Button::SetSpecialEffect(int value)
{
    m_specialEffect = value;
    PaintFace(m_paintedState, true);
    Mark("SpecialEffect");
}

void Button::SetCheckBoxBehaviour(bool value)
{
    m_checkBoxBehaviour = value;
    PaintFace(m_paintedState, true);
    Mark("CheckBoxBehaviour");
}

void Button::SetValue(bool value)
{
    m_value = value;
    if (m_checkBoxBehaviour)
        PaintFace(FaceState::Up, true);
    Mark("Value");
}

// --- methods ----------------------------------------------------------------

void Button::DisableRefresh()
{
    m_redrawEnabled = false;
}

void Button::Refresh()
{
    if (m_buttonType == 11)
        CaptureBackground();
    DeriveColors();
    LayoutCaption();
    m_redrawEnabled = true;
    PaintFace(m_paintedState, true);
}

// --- saved form -------------------------------------------------------------

void Button::InitProperties()
{
    m_enabled = true;
    QWidget::setEnabled(true);
    m_showFocusRect = true;
    m_useMaskColor = true;
    m_caption = m_host->InstanceName();
    setFont(m_host->ContainerFont());
    m_buttonType = 2;
    m_colorScheme = 1;
    DeriveColors();
    m_backColor = m_backOver = m_colors.FaceColor;
    m_foreColor = m_foreOver = m_colors.TextColor;
    m_maskColor = DefaultMaskColor;
    LayoutCaption();
}

void Button::WriteProperties(PropertyBag &bag) const
{
    bag.Write(QStringLiteral("BTYPE"), m_buttonType);
    bag.Write(QStringLiteral("TX"), m_caption);
    bag.Write(QStringLiteral("ENAB"), m_enabled);
    bag.Write(QStringLiteral("FONT"), font());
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
        const QVariant value = Value(key);
        if (!value.isValid() && !m_bag.Contains(QLatin1String(key)))
            return fallback;
        if (!IsInteger(value))
            return Bad(key, "an integer", fallback);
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
    template<typename T>
    T Bad(const char *key, const char *expected, const T &fallback)
    {
        if (!m_reported)
            qWarning("%s: the stored value of \"%s\" is not %s; it takes its default",
                     qPrintable(m_instance), key, expected);
        m_reported = true;
        return fallback;
    }

    const PropertyBag &m_bag;
    QString m_instance;
    bool m_reported = false;
};

} // namespace

void Button::ReadProperties(const PropertyBag &bag)
{
    const QPalette palette = QApplication::palette();
    BagReader read(bag, m_host->InstanceName());

    m_buttonType = read.Integer("BTYPE", 2);
    m_caption = read.Text("TX", QString());
    m_enabled = read.Boolean("ENAB", true);
    setFont(read.Font("FONT", font()));
    m_colorScheme = read.Integer("COLTYPE", 1);
    m_showFocusRect = read.Boolean("FOCUSR", true);
    m_backColor = read.Color("BCOL", SystemColor(COLOR_BTNFACE, palette));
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

    QWidget::setEnabled(m_enabled);
    MeasurePicture();
    LayoutCaption();
    UpdateAccessKey();
}

// --- geometry and colours ---------------------------------------------------

void Button::DeriveColors()
{
    ColorInputs in;
    in.ColorScheme = m_colorScheme;
    in.ButtonType = m_buttonType;
    in.SoftBevel = m_softBevel;
    in.BackColor = m_backColor;
    in.ForeColor = m_foreColor;
    in.ForeOver = m_foreOver;
    in.MaskColor = m_maskColor;
    in.palette = QApplication::palette();
    const QWidget *parent = parentWidget();
    const QPalette parentPalette = parent ? parent->palette() : in.palette;
    in.parentBackground =
        FromQColor(parentPalette.color(parent ? parent->backgroundRole() : QPalette::Window));
    in.parentText =
        FromQColor(parentPalette.color(parent ? parent->foregroundRole() : QPalette::WindowText));
    m_colors = ::DeriveColors(in);
}

void Button::BuildShape()
{
    m_shapeRegion = ::BuildShape(m_buttonType, m_faceWidth, m_faceHeight);
}

void Button::UpdateAccessKey()
{
    if (m_accessKeyId != 0) {
        releaseShortcut(m_accessKeyId);
        m_accessKeyId = 0;
    }
    m_accessKey = AccessKeyOf(m_caption);
    if (!m_accessKey.isNull())
        m_accessKeyId = grabShortcut(QKeySequence::mnemonic(QStringLiteral("&") + m_accessKey));
}

void Button::MeasurePicture()
{
    m_pictureSize = ::MeasurePicture(m_pictureNormal);
}

LayoutInputs Button::CurrentLayoutInputs() const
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

void Button::LayoutCaption()
{
    const QFont surfaceFont = font();
    m_layout = ::LayoutCaption(CurrentLayoutInputs(), m_layout,
                               [&surfaceFont](const QString &caption, int width) {
                                   return MeasureCaptionText(surfaceFont, caption, width);
                               });
}

void Button::PlacePicture()
{
    m_layout.PicturePos =
        ::PlacePicture(CurrentLayoutInputs(), m_layout.CaptionRect, m_layout.PicturePos);
}

void Button::CaptureBackground()
{
    QWidget *parent = parentWidget();
    if (m_capturingBackground)
        return;
    m_capturingBackground = true;
    // The parent is rendered with this button in it; paintEvent draws nothing
    // while capturing, so the pixels under the button come through.
    if (parent && !m_backgroundImage.isNull()) {
        const QRect source(pos(), QSize(m_faceWidth, m_faceHeight));
        parent->render(&m_backgroundImage, QPoint(0, 0), QRegion(source),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    m_capturingBackground = false;
}

void Button::ApplySize()
{
    if (m_capturingBackground)
        return;
    m_faceWidth = width();
    m_faceHeight = height();
    m_focusRect = FocusRectFor(m_buttonType, m_faceWidth, m_faceHeight);
    LayoutCaption();
    BuildShape();
    if (m_shapeRegion.isEmpty())
        clearMask();
    else
        setMask(m_shapeRegion);
    if (m_surface.size() != size())
        m_surface = QImage(size(), QImage::Format_RGB32);
    update();
    if (m_faceHeight != 0)
        PaintFace(FaceState::Up, true);
}

void Button::AmbientChanged()
{
    DeriveColors();
    PaintFace(m_paintedState, true);
}

// --- painting ---------------------------------------------------------------

void Button::PaintFace(FaceState state, bool force)
{
    if (m_checkBoxBehaviour && m_value)
        state = FaceState::Down;
    if (!force && m_caption == m_paintedCaption && state == m_paintedState)
        return;
    if (m_faceHeight == 0 || !m_redrawEnabled)
        return;
    m_paintedState = state;
    m_paintedCaption = m_caption;

    // Scheme 2 shows BackOver while hovered by deriving this paint's colours
    // from it; BackColor and the colours are back as they were afterwards.
    const bool hoverColours = m_isMouseOver && m_colorScheme == 2;
    const ColorRef backColor = m_backColor;
    if (hoverColours) {
        m_backColor = m_backOver;
        DeriveColors();
    }

    FaceSnapshot face = Snapshot(state);
    if (m_buttonType == 14 && m_enabled && state == FaceState::Up && face.isDefault)
        face.boldCaption = BorrowBoldLayout();
    const FacePaintOutcome outcome = DrawFace(m_surface, face);
    m_captionMode = outcome.CaptionMode;
    m_colors.TintColor = outcome.TintColor;

    if (hoverColours) {
        m_backColor = backColor;
        DeriveColors();
    }
    ++m_paintCount;
    update();
}

FaceSnapshot Button::Snapshot(FaceState state) const
{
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
    f.isDefault = Host().DefaultButton();
    f.SoftBevel = m_softBevel;
    f.SpecialEffect = m_specialEffect;
    f.colors = m_colors;
    f.FocusRect = m_focusRect;
    f.CaptionRect = m_layout.CaptionRect;
    f.PressedCaptionRect = m_layout.PressedCaptionRect;
    f.CaptionWidth = m_layout.CaptionWidth;
    f.CaptionHeight = m_layout.CaptionHeight;
    f.Caption = m_caption;
    f.font = font();
    f.CaptionWrapWidth = m_layout.WrapWidth;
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

// The default type-14 button draws its caption bold, laid out in the bold
// font. The bold layout is made through the public FontBold property, with
// painting held back so that the repaint the setter asks for returns at once,
// and FontBold is set back before the face is drawn.
std::optional<BoldCaptionLayout> Button::BorrowBoldLayout()
{
    const bool redrawEnabled = m_redrawEnabled;
    const bool wasBold = FontBold();
    m_redrawEnabled = false;
    SetFontBold(true);
    BoldCaptionLayout bold{font(), m_layout.CaptionRect, m_layout.WrapWidth};
    // Restored whatever the default-button flag says by now: leaving the
    // font bold and painting disabled would freeze the button.
    SetFontBold(wasBold);
    m_redrawEnabled = redrawEnabled;
    return bold;
}

void Button::paintEvent(QPaintEvent *)
{
    if (m_capturingBackground)
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_surface);
}

// --- host notifications -----------------------------------------------------

bool Button::event(QEvent *event)
{
    if (event->type() == QEvent::Shortcut
        && static_cast<QShortcutEvent *>(event)->shortcutId() == m_accessKeyId
        && m_accessKeyId != 0) {
        AccessKeyArrived();
        return true;
    }
    return QWidget::event(event);
}

void Button::resizeEvent(QResizeEvent *)
{
    ApplySize();
}

void Button::showEvent(QShowEvent *)
{
    if (m_buttonType == 11) {
        if (m_backgroundImage.isNull() && m_faceWidth > 0 && m_faceHeight > 0)
            m_backgroundImage = QImage(m_faceWidth, m_faceHeight, QImage::Format_RGB32);
        CaptureBackground();
    }
    m_redrawEnabled = true;
    DeriveColors();
    PaintFace(FaceState::Up, true);
}

void Button::hideEvent(QHideEvent *)
{
    m_redrawEnabled = false;
}

void Button::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        AmbientChanged();
    QWidget::changeEvent(event);
}
