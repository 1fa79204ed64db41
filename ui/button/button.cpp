#include "button.h"

#include "buttonaccessible.h"
#include "buttonmetrics.h"
#include "hostinput.h"
#include "propertybag.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QShortcutEvent>
#include <QTimer>

#include <optional>

namespace velmora {

namespace {

using Metrics::CustomPointer;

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

QPoint GlobalPoint(const QMouseEvent *event)
{
    return event->globalPosition().toPoint();
}

} // namespace

Button::Button(QWidget *parent)
    : QWidget(parent)
{
    InitWidget();
}

Button::Button(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    InitWidget();
}

Button::~Button() = default;

void Button::InitWidget()
{
    InstallButtonAccessibility();
    // Moves without a button held are what show the hover look.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_overTimer = new QTimer(this);
    m_overTimer->setInterval(OverTimerInterval);
    m_overTimer->setTimerType(Qt::PreciseTimer);
    connect(m_overTimer, &QTimer::timeout, this, &Button::OverTimerTick);
    ConnectModel();
    m_model.InitProperties();
}

void Button::ConnectModel()
{
    connect(&m_model, &ButtonModel::faceChanged, this, qOverload<>(&QWidget::update));
    // Assistive technology hears of a change before the window's handlers do.
    connect(&m_model, &ButtonModel::propertyChanged, this, &Button::AnnouncePropertyChange);
    connect(&m_model, &ButtonModel::propertyChanged, this, &Button::PropertyChanged);
    connect(&m_model, &ButtonModel::valueToggled, this, &Button::AnnounceValueToggled);
    // Direct connections: what a handler writes into the arguments reaches
    // the model.
    connect(&m_model, &ButtonModel::click, this, &Button::Click);
    connect(&m_model, &ButtonModel::mouseDown, this, &Button::MouseDown);
    connect(&m_model, &ButtonModel::mouseMove, this, &Button::MouseMove);
    connect(&m_model, &ButtonModel::mouseUp, this, &Button::MouseUp);
    connect(&m_model, &ButtonModel::keyPress, this, &Button::KeyPress);
    connect(&m_model, &ButtonModel::keyDown, this, &Button::KeyDown);
    connect(&m_model, &ButtonModel::keyUp, this, &Button::KeyUp);
    connect(&m_model, &ButtonModel::mouseOver, this, &Button::MouseOver);
    connect(&m_model, &ButtonModel::mouseOut, this, &Button::MouseOut);
    connect(&m_model, &ButtonModel::accessKeyPressed, this, &Button::AccessKeyPressed);
}

void Button::SetDefaultButton(bool defaultButton)
{
    if (m_defaultButton == defaultButton)
        return;
    m_defaultButton = defaultButton;
    m_model.AmbientChanged();
}

// --- the host of the model --------------------------------------------------

QString Button::InstanceName() const
{
    return objectName();
}

QFont Button::ContainerFont() const
{
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

ColorRef Button::ParentBackground() const
{
    const QWidget *parent = parentWidget();
    const QPalette palette = parent ? parent->palette() : QApplication::palette();
    return FromQColor(palette.color(parent ? parent->backgroundRole() : QPalette::Window));
}

ColorRef Button::ParentText() const
{
    const QWidget *parent = parentWidget();
    const QPalette palette = parent ? parent->palette() : QApplication::palette();
    return FromQColor(palette.color(parent ? parent->foregroundRole() : QPalette::WindowText));
}

qreal Button::DevicePixelRatio() const
{
    return devicePixelRatioF();
}

void Button::CaptureParent(QImage &image)
{
    // The parent is rendered with this button in it; paintEvent draws nothing
    // while the model captures, so the pixels under the button come through.
    if (QWidget *parent = parentWidget()) {
        const QRect source(pos(), image.size());
        parent->render(&image, QPoint(0, 0), QRegion(source),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
}

void Button::ShowSurfaceNow()
{
    repaint();
}

void Button::SetWindowEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
}

void Button::SetWindowShape(const QRegion &shape)
{
    if (shape.isEmpty())
        clearMask();
    else
        setMask(shape);
}

void Button::SetSurfaceFont(const QFont &font)
{
    setFont(font);
}

void Button::SetPointer(qint16 pointerNumber, const QImage &icon, bool hand)
{
    if (pointerNumber == CustomPointer) {
        if (hand && icon.isNull())
            setCursor(Qt::PointingHandCursor);
        else if (!icon.isNull())
            setCursor(QCursor(QPixmap::fromImage(icon)));
        else
            unsetCursor();
        return;
    }
    if (const auto shape = PointerShape(pointerNumber))
        setCursor(*shape);
    else
        unsetCursor();
}

void Button::SetAccessKey(QChar key)
{
    if (m_accessKeyId != 0) {
        releaseShortcut(m_accessKeyId);
        m_accessKeyId = 0;
    }
    if (!key.isNull())
        m_accessKeyId = grabShortcut(QKeySequence::mnemonic(QStringLiteral("&") + key));
}

void Button::MoveFocus(bool next)
{
    focusNextPrevChild(next);
}

void Button::StartOverTimer()
{
    m_overTimer->start(OverTimerInterval);
}

void Button::StopOverTimer()
{
    m_overTimer->stop();
}

void Button::AnnouncePropertyChange(const QString &name)
{
    if (!QAccessible::isActive())
        return;
    if (name == QLatin1String("Caption")) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    } else if (name == QLatin1String("Value") || name == QLatin1String("Enabled")) {
        QAccessible::State changed;
        changed.checked = name == QLatin1String("Value");
        changed.disabled = name == QLatin1String("Enabled");
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void Button::AnnounceValueToggled()
{
    // A screen reader says "checked" or "not checked" only when told; the
    // user's own toggle is the change it must not miss.
    if (!QAccessible::isActive() || !m_model.CheckBoxBehaviour())
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

// --- the pointer -------------------------------------------------------------

bool Button::OverTimerRunning() const
{
    return m_overTimer->isActive();
}

void Button::SetCursorPositionSource(CursorPositionSource source)
{
    m_cursorPositionSource = std::move(source);
}

bool Button::IsOverControlAt(QPoint globalPos) const
{
    PointerProbe probe;
    probe.ButtonUnderPointer = QApplication::widgetAt(globalPos) == this;
    probe.Visible = isVisible();
    probe.Enabled = isEnabled();
    probe.Size = size();
    probe.Shape = mask();
    probe.Local = mapFromGlobal(globalPos);
    return PointerOverButton(probe);
}

bool Button::IsCursorOverControl() const
{
    // Hidden and disabled buttons never count; deciding that first spares the
    // window-system queries on the timer's ticks.
    if (!isVisible() || !isEnabled())
        return false;
    return IsOverControlAt(m_cursorPositionSource ? m_cursorPositionSource() : QCursor::pos());
}

void Button::OverTimerTick()
{
    m_model.OverTimerTick();
    if (!m_overTimer->isActive())
        return;
    const int interval = OverTimerIntervalFor(underMouse());
    if (m_overTimer->interval() != interval)
        m_overTimer->start(interval);
}

// --- Qt's events ---------------------------------------------------------------

bool Button::event(QEvent *event)
{
    if (event->type() == QEvent::Shortcut && m_accessKeyId != 0
        && static_cast<QShortcutEvent *>(event)->shortcutId() == m_accessKeyId) {
        m_model.AccessKeyArrived();
        return true;
    }
    return QWidget::event(event);
}

void Button::paintEvent(QPaintEvent *)
{
    if (m_model.CapturingBackground())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_model.ScreenSurface());
}

void Button::resizeEvent(QResizeEvent *)
{
    m_model.Resize(width(), height());
}

void Button::showEvent(QShowEvent *)
{
    m_model.Show();
}

void Button::hideEvent(QHideEvent *)
{
    m_model.Hide();
}

void Button::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        m_model.AmbientChanged();
    QWidget::changeEvent(event);
}

void Button::mousePressEvent(QMouseEvent *event)
{
    const qint16 pressed = HostMouseButtons(event->button());
    if (pressed == 0) {
        // The extra buttons have no host mask: the host never reports them.
        event->ignore();
        return;
    }
    // A click is a press and a release of the same button over the control;
    // a second button pressed meanwhile starts none of its own.
    m_clickButton = HostMouseButtons(event->buttons() & ~event->button()) == 0 ? event->button()
                                                                              : Qt::NoButton;
    m_model.MouseDown(pressed, HostShiftMask(event->modifiers()), float(event->position().x()),
                      float(event->position().y()));
}

void Button::mouseMoveEvent(QMouseEvent *event)
{
    const qint16 button = HostMouseButtons(event->buttons());
    // The move carries where the pointer is; only the window under it is
    // asked for.
    const bool over = button < 2 && IsOverControlAt(GlobalPoint(event));
    // Qt reports no leave while a held button drags the pointer outside, so
    // the timer looks closely then.
    if (!over && m_overTimer->isActive() && m_overTimer->interval() != OverTimerInterval)
        m_overTimer->start(OverTimerInterval);
    const QPointer<Button> alive(this);
    m_model.MouseMove(button, HostShiftMask(event->modifiers()), float(event->position().x()),
                      float(event->position().y()), over);
}

void Button::mouseReleaseEvent(QMouseEvent *event)
{
    const qint16 button = HostMouseButtons(event->button());
    if (button == 0) {
        event->ignore();
        return;
    }
    const bool completesClick = event->button() == m_clickButton;
    if (completesClick)
        m_clickButton = Qt::NoButton;
    const QPointer<Button> alive(this);
    m_model.MouseUp(button, HostShiftMask(event->modifiers()), float(event->position().x()),
                    float(event->position().y()));
    if (alive && completesClick && IsOverControlAt(GlobalPoint(event)))
        m_model.Click();
}

void Button::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (HostMouseButtons(event->button()) == 0) {
        event->ignore();
        return;
    }
    // The second click of a double click is reported as this press alone; it
    // does not arm a click, so its release raises MouseUp but no Click. Qt
    // already sends the release that follows to this widget (the press
    // grabbed the mouse implicitly), so no capture is needed here.
    m_model.DoubleClick();
}

void Button::keyPressEvent(QKeyEvent *event)
{
    const qint16 keyCode = EventKeyCode(event->key(), event->modifiers(), event->text());
    const QPointer<Button> alive(this);
    bool handled = false;
    // Held keys repeat their key-down, as the host's do: the face stays down
    // and an arrow moves the focus again.
    if (keyCode != 0) {
        handled = m_model.KeyDown(keyCode, HostShiftMask(event->modifiers()));
        if (!alive)
            return;
    }
    // Alt combinations are menu and access keys, not characters.
    if (!(event->modifiers() & Qt::AltModifier)) {
        for (const QChar c : event->text()) {
            m_model.KeyPress(qint16(c.unicode()));
            if (!alive)
                return;
        }
    }
    // Enter, Esc and the rest go on to the window, which may act on them.
    event->setAccepted(handled);
}

void Button::keyReleaseEvent(QKeyEvent *event)
{
    // The host sends no key-up between the repeats of a held key; only the
    // real release counts, so holding the space bar clicks once.
    if (event->isAutoRepeat())
        return;
    const qint16 keyCode = EventKeyCode(event->key(), event->modifiers(), event->text());
    if (keyCode == 0) {
        event->ignore();
        return;
    }
    const QPointer<Button> alive(this);
    const bool handled = m_model.KeyUp(keyCode, HostShiftMask(event->modifiers()));
    if (alive)
        event->setAccepted(handled);
}

void Button::focusInEvent(QFocusEvent *event)
{
    m_model.GotFocus();
    QWidget::focusInEvent(event);
}

void Button::focusOutEvent(QFocusEvent *event)
{
    m_model.LostFocus();
    QWidget::focusOutEvent(event);
}

void Button::leaveEvent(QEvent *event)
{
    if (m_overTimer->isActive())
        m_overTimer->start(OverTimerInterval);
    QWidget::leaveEvent(event);
}

} // namespace velmora
