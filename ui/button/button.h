#pragma once

#include "buttoncolors.h"
#include "buttongeometry.h"
#include "buttonhost.h"
#include "buttonpainter.h"

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

class QTimer;

#include <functional>
#include <memory>
#include <optional>

class PropertyBag;

/// The two looks a face is asked for: up (normal or hovered) and down
/// (pressed, or checked in check-box mode).
enum class FaceState { Up, Down };

/// The window's styled push button: a custom-drawn control with fourteen face
/// types, four colour schemes, pictures and a check-box mode.
///
/// Every setter stores its value, recomputes what depends on it and repaints
/// at once; DisableRefresh() holds painting back until Refresh(). Changes to
/// the saved form are announced through PropertyChanged().
class Button : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(quint32 BackOver READ BackOver WRITE SetBackOver)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE SetForeColor)
    Q_PROPERTY(quint32 ForeOver READ ForeOver WRITE SetForeOver)
    Q_PROPERTY(quint32 MaskColor READ MaskColor WRITE SetMaskColor)
    Q_PROPERTY(int ButtonType READ ButtonType WRITE SetButtonType)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(bool FontBold READ FontBold WRITE SetFontBold)
    Q_PROPERTY(bool FontItalic READ FontItalic WRITE SetFontItalic)
    Q_PROPERTY(bool FontUnderline READ FontUnderline WRITE SetFontUnderline)
    Q_PROPERTY(qint16 FontSize READ FontSize WRITE SetFontSize)
    Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
    Q_PROPERTY(int ColorScheme READ ColorScheme WRITE SetColorScheme)
    Q_PROPERTY(bool ShowFocusRect READ ShowFocusRect WRITE SetShowFocusRect)
    Q_PROPERTY(qint16 MousePointer READ MousePointer WRITE SetMousePointer)
    Q_PROPERTY(QImage MouseIcon READ MouseIcon WRITE SetMouseIcon)
    Q_PROPERTY(bool HandPointer READ HandPointer WRITE SetHandPointer)
    Q_PROPERTY(quintptr hwnd READ hwnd)
    Q_PROPERTY(bool SoftBevel READ SoftBevel WRITE SetSoftBevel)
    Q_PROPERTY(QImage PictureNormal READ PictureNormal WRITE SetPictureNormal)
    Q_PROPERTY(QImage PictureOver READ PictureOver WRITE SetPictureOver)
    Q_PROPERTY(int PicturePosition READ PicturePosition WRITE SetPicturePosition)
    Q_PROPERTY(bool UseMaskColor READ UseMaskColor WRITE SetUseMaskColor)
    Q_PROPERTY(bool UseGreyscale READ UseGreyscale WRITE SetUseGreyscale)
    Q_PROPERTY(int SpecialEffect READ SpecialEffect WRITE SetSpecialEffect)
    Q_PROPERTY(bool CheckBoxBehaviour READ CheckBoxBehaviour WRITE SetCheckBoxBehaviour)
    Q_PROPERTY(bool Value READ Value WRITE SetValue)
    Q_PROPERTY(QString Version READ Version CONSTANT)

public:
    /// A new instance named by the object name it has (none yet here).
    explicit Button(QWidget *parent = nullptr);
    /// A new instance whose caption is name, which is also its object name.
    Button(const QString &name, QWidget *parent);
    ~Button() override;

    // Properties. Colours are 0xBBGGRR; a value with the top bit set names a
    // system colour.
    ColorRef BackColor() const { return m_backColor; }
    void SetBackColor(ColorRef value);
    ColorRef BackOver() const { return m_backOver; }
    void SetBackOver(ColorRef value);
    ColorRef ForeColor() const { return m_foreColor; }
    void SetForeColor(ColorRef value);
    ColorRef ForeOver() const { return m_foreOver; }
    void SetForeOver(ColorRef value);
    ColorRef MaskColor() const { return m_maskColor; }
    void SetMaskColor(ColorRef value);
    /// 1 to 14; any other value is stored and draws like 10.
    int ButtonType() const { return m_buttonType; }
    void SetButtonType(int value);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &value);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    QFont Font() const { return font(); }
    void SetFont(const QFont &value);
    bool FontBold() const { return font().bold(); }
    void SetFontBold(bool value);
    bool FontItalic() const { return font().italic(); }
    void SetFontItalic(bool value);
    bool FontUnderline() const { return font().underline(); }
    void SetFontUnderline(bool value);
    /// The font's point size rounded to the nearest whole number, halves to
    /// the even neighbour.
    qint16 FontSize() const;
    void SetFontSize(qint16 value);
    QString FontName() const { return font().family(); }
    void SetFontName(const QString &value);
    /// 1 system colours, 2 shades of BackColor, 3 fixed grey, 4 the parent's
    /// colours; any other value behaves as 1.
    int ColorScheme() const { return m_colorScheme; }
    void SetColorScheme(int value);
    bool ShowFocusRect() const { return m_showFocusRect; }
    void SetShowFocusRect(bool value);
    /// 0 the default pointer, 1 the arrow, 99 the image in MouseIcon; other
    /// numbers pick standard pointer shapes.
    qint16 MousePointer() const { return m_mousePointer; }
    void SetMousePointer(qint16 value);
    /// The custom pointer image; none while HandPointer puts the hand in force.
    QImage MouseIcon() const { return m_mouseIcon; }
    void SetMouseIcon(const QImage &value);
    bool HandPointer() const { return m_handPointer; }
    void SetHandPointer(bool value);
    /// The native window id; 0 while the button has no native window of its
    /// own (reading it never creates one).
    quintptr hwnd() const;
    bool SoftBevel() const { return m_softBevel; }
    void SetSoftBevel(bool value);
    QImage PictureNormal() const { return m_pictureNormal; }
    void SetPictureNormal(const QImage &value);
    QImage PictureOver() const { return m_pictureOver; }
    void SetPictureOver(const QImage &value);
    /// 0 picture left of the caption, 1 right, 2 above, 3 below, 4 behind.
    int PicturePosition() const { return m_picturePosition; }
    void SetPicturePosition(int value);
    bool UseMaskColor() const { return m_useMaskColor; }
    void SetUseMaskColor(bool value);
    bool UseGreyscale() const { return m_useGreyscale; }
    void SetUseGreyscale(bool value);
    /// 0 none, 1 raised, 2 sunken, 3 shadow.
    int SpecialEffect() const { return m_specialEffect; }
    void SetSpecialEffect(int value);
    bool CheckBoxBehaviour() const { return m_checkBoxBehaviour; }
    void SetCheckBoxBehaviour(bool value);
    bool Value() const { return m_value; }
    void SetValue(bool value);
    QString Version() const { return QStringLiteral("2.0.6 B"); }

    /// Holds every paint back until Refresh().
    void DisableRefresh();
    /// Recolours, lays out again and paints once with every change applied.
    void Refresh();

    // The saved form.
    /// The values a new instance starts with; the constructors run this.
    void InitProperties();
    /// Writes the 23 keys from "BTYPE" to "VALUE" in order.
    void WriteProperties(PropertyBag &bag) const;
    /// Reads a saved instance; paints nothing (colours come at the next show).
    void ReadProperties(const PropertyBag &bag);

    ButtonHost &Host() const { return *m_host; }
    /// Replaces the host (the run-time host is a WidgetButtonHost).
    void SetHost(std::unique_ptr<ButtonHost> host);
    /// The container's ambient values changed: recolour and repaint.
    void AmbientChanged();

    // State the painters read.
    int FaceWidth() const { return m_faceWidth; }
    int FaceHeight() const { return m_faceHeight; }
    QRect FocusRect() const { return m_focusRect; }
    QRect CaptionRect() const { return m_layout.CaptionRect; }
    QRect PressedCaptionRect() const { return m_layout.PressedCaptionRect; }
    int CaptionWidth() const { return m_layout.CaptionWidth; }
    int CaptionHeight() const { return m_layout.CaptionHeight; }
    int PictureLeft() const { return m_layout.PicturePos.x(); }
    int PictureTop() const { return m_layout.PicturePos.y(); }
    int PictureWidth() const { return m_pictureSize.width(); }
    int PictureHeight() const { return m_pictureSize.height(); }
    QRegion ShapeRegion() const { return m_shapeRegion; }
    const QImage &BackgroundImage() const { return m_backgroundImage; }
    const DerivedColors &Colors() const { return m_colors; }
    FaceState PaintedState() const { return m_paintedState; }
    QString PaintedCaption() const { return m_paintedCaption; }
    bool RedrawEnabled() const { return m_redrawEnabled; }
    bool CapturingBackground() const { return m_capturingBackground; }
    bool IsMouseOver() const { return m_isMouseOver; }
    bool HasFocus() const { return m_hasFocus; }
    /// Set by the pointer and focus handling; they only store, the caller
    /// decides on the paint.
    void SetIsMouseOver(bool value) { m_isMouseOver = value; }
    void SetHasFocus(bool value) { m_hasFocus = value; }
    /// How the caption was last drawn (0 to 7); pictures behind the caption
    /// draw it again in this mode.
    int CaptionMode() const { return m_captionMode; }
    /// The access key "&" marks in Caption, lower case; null for none.
    QChar AccessKey() const { return m_accessKey; }
    /// The retained face; the widget shows it as it is.
    const QImage &Surface() const { return m_surface; }
    /// Faces drawn so far (paints that were not skipped).
    int PaintCount() const { return m_paintCount; }

    // Operations the setters and lifecycle use.
    void DeriveColors();
    void BuildShape();
    void UpdateAccessKey();
    void MeasurePicture();
    void LayoutCaption();
    void PlacePicture();
    void CaptureBackground();
    /// Draws the face in state; unless force, only when the state or the
    /// caption differs from the last paint.
    void PaintFace(FaceState state, bool force);

    // Pointer, keyboard and focus (buttoninput.cpp).
    /// True when the window under the pointer's current screen position is
    /// this button: not its parent (a cut corner), not a window on top of it,
    /// and never while the button is hidden or disabled.
    bool IsCursorOverControl() const;
    /// The button mask of the last press, as the MouseDown handlers left it.
    quint8 LastMouseButton() const { return m_lastMouseButton; }
    /// The key code of the last key-down, as the KeyDown handlers left it.
    quint8 LastKeyCode() const { return quint8(m_lastKeyCode); }
    /// True from the moment the pointer is first seen over the button until a
    /// tick of the hover timer finds it gone.
    bool OverTimerRunning() const;
    /// Where IsCursorOverControl() reads the pointer's screen position:
    /// QCursor::pos() unless replaced (a test moves a pointer of its own).
    using CursorPositionSource = std::function<QPoint()>;
    void SetCursorPositionSource(CursorPositionSource source);
    /// The host reports that the access key was pressed: a left click without
    /// the pointer (nothing while Enabled is false). Alt plus the key in
    /// Caption arrives here; a window may also deliver it by its own means.
    void AccessKeyArrived();

signals:
    /// The saved form is out of date: name is the property that changed.
    void PropertyChanged(const QString &name);
    /// Alt plus the access key was pressed.
    void AccessKeyPressed();

    // The control's events. Each is raised before the control acts, and the
    // arguments are the control's own variables: what a handler (connected
    // directly) writes into them is what the control then uses. Masks are
    // the host's: buttons 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl,
    // 4 Alt. Key codes are the host's virtual-key codes (space 32, arrows 37
    // to 40); x and y are pixels in the button.

    /// A completed left click, the release of the space bar, or the access key.
    void Click();
    void MouseDown(qint16 &button, qint16 &shift, float &x, float &y);
    void MouseMove(qint16 &button, qint16 &shift, float &x, float &y);
    void MouseUp(qint16 &button, qint16 &shift, float &x, float &y);
    /// A character key; keyAscii is the character's UTF-16 code.
    void KeyPress(qint16 &keyAscii);
    void KeyDown(qint16 &keyCode, qint16 &shift);
    void KeyUp(qint16 &keyCode, qint16 &shift);
    /// The pointer came over the button with no mouse button held.
    void MouseOver();
    /// The hover timer found that the pointer has left.
    void MouseOut();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Input state and steps (buttoninput.cpp).
    void InitInput();
    void MousePressSteps(qint16 button, qint16 shift, float x, float y);
    void ClickSteps();
    void OverTimerTick();
    bool IsOverControlAt(QPoint globalPos) const;

    QTimer *m_overTimer = nullptr;
    CursorPositionSource m_cursorPositionSource;
    quint8 m_lastMouseButton = 0;
    // Kept whole: a key coded by its Unicode value (U+0120, say) must not
    // pass for the space bar at the key-up.
    qint16 m_lastKeyCode = 0;
    /// The button whose release over the control completes a click.
    Qt::MouseButton m_clickButton = Qt::NoButton;

private:
    void Mark(const char *name);
    void ApplySize();
    void ApplySurfaceFont(const QFont &value);
    void ApplyPointer();
    LayoutInputs CurrentLayoutInputs() const;
    FaceSnapshot Snapshot(FaceState state) const;
    std::optional<BoldCaptionLayout> BorrowBoldLayout();

    std::unique_ptr<ButtonHost> m_host;

    ColorRef m_backColor = 0;
    ColorRef m_backOver = 0;
    ColorRef m_foreColor = 0;
    ColorRef m_foreOver = 0;
    ColorRef m_maskColor = 0;
    int m_buttonType = 0;
    QString m_caption;
    bool m_enabled = false;
    int m_colorScheme = 0;
    bool m_showFocusRect = false;
    qint16 m_mousePointer = 0;
    QImage m_mouseIcon;
    bool m_handPointer = false;
    bool m_softBevel = false;
    QImage m_pictureNormal;
    QImage m_pictureOver;
    int m_picturePosition = 0;
    bool m_useMaskColor = false;
    bool m_useGreyscale = false;
    int m_specialEffect = 0;
    bool m_checkBoxBehaviour = false;
    bool m_value = false;

    int m_faceWidth = 0;
    int m_faceHeight = 0;
    QRect m_focusRect;
    CaptionLayout m_layout;
    QSize m_pictureSize{0, 0};
    QRegion m_shapeRegion;
    QImage m_backgroundImage;
    DerivedColors m_colors;
    FaceState m_paintedState = FaceState::Up;
    QString m_paintedCaption;
    bool m_redrawEnabled = true;
    bool m_capturingBackground = false;
    bool m_isMouseOver = false;
    bool m_hasFocus = false;
    QChar m_accessKey;
    int m_accessKeyId = 0;
    QImage m_surface;
    int m_paintCount = 0;
    int m_captionMode = 0;
};
