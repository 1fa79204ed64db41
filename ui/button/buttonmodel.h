#pragma once

#include "buttoncolors.h"
#include "buttongeometry.h"
#include "facesnapshot.h"

#include <QFont>
#include <QImage>
#include <QObject>
#include <QRegion>
#include <QString>

namespace velmora {

class ButtonHost;
class PropertyBag;

/// The two looks a face is asked for: up (normal or hovered) and down
/// (pressed, or checked in check-box mode).
enum class FaceState { Up, Down };

/// The styled button without a window: its properties, derived colours and
/// geometry, its retained face, and the state machine that turns pointer,
/// key and focus facts into face changes and the nine events. It asks its
/// ButtonHost for what only a window knows or does, and reports the rest
/// through its signals, which the widget passes on as its own.
///
/// Every setter stores its value, recomputes what depends on it and repaints
/// at once; DisableRefresh() holds painting back until Refresh(). A paint
/// reads the model and changes nothing but the retained face: the colours
/// and layouts a look needs are made for that paint alone.
class ButtonModel : public QObject
{
    Q_OBJECT

public:
    /// A model whose host is host (which must outlive it). It has no values
    /// yet: InitProperties() or ReadProperties() gives it some.
    explicit ButtonModel(ButtonHost &host, QObject *parent = nullptr);
    ~ButtonModel() override;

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
    /// A ButtonType value, 1 to 14; any other value is stored and draws like
    /// ButtonType::Plain.
    int ButtonType() const { return m_buttonType; }
    void SetButtonType(int value);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &value);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    QFont Font() const { return m_font; }
    void SetFont(const QFont &value);
    bool FontBold() const { return m_font.bold(); }
    void SetFontBold(bool value);
    bool FontItalic() const { return m_font.italic(); }
    void SetFontItalic(bool value);
    bool FontUnderline() const { return m_font.underline(); }
    void SetFontUnderline(bool value);
    /// The font's point size rounded to the nearest whole number, halves to
    /// the even neighbour.
    qint16 FontSize() const;
    void SetFontSize(qint16 value);
    QString FontName() const { return m_font.family(); }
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
    static QString Version() { return QStringLiteral("2.0.6 B"); }

    /// Holds every paint back until Refresh().
    void DisableRefresh();
    /// Recolours, lays out again and paints once with every change applied.
    void Refresh();

    // The saved form.
    /// The values a new instance starts with.
    void InitProperties();
    /// Writes the 23 keys from "BTYPE" to "VALUE" in order.
    void WriteProperties(PropertyBag &bag) const;
    /// Reads a saved instance; paints nothing (colours come at the next show).
    /// A missing key takes its default; so does a value of the wrong type,
    /// and the first such key is reported once on standard error.
    void ReadProperties(const PropertyBag &bag);

    // The host's notifications.
    /// The client area is now width by height.
    void Resize(int width, int height);
    void Show();
    void Hide();
    /// The container's ambient values changed: recolour and repaint.
    void AmbientChanged();

    // Pointer, keyboard and focus, in the host's terms: button masks 1 left,
    // 2 right, 4 middle; shift masks 1 Shift, 2 Ctrl, 4 Alt; key codes as
    // EventKeyCode gives them.
    void MouseDown(qint16 button, qint16 shift, float x, float y);
    /// overControl: whether the pointer of this move is over the control.
    void MouseMove(qint16 button, qint16 shift, float x, float y, bool overControl);
    void MouseUp(qint16 button, qint16 shift, float x, float y);
    /// A press and release of a mouse button over the control.
    void Click();
    /// The second press of a double click, reported instead of a press.
    void DoubleClick();
    /// True when the model acted on the key (the space bar, Return and the
    /// arrows); other keys are the window's. Return presses the button as
    /// the space bar does, as people expect of a focused push button.
    bool KeyDown(qint16 keyCode, qint16 shift);
    void KeyPress(qint16 keyAscii);
    /// True when the key-up completed a click of the space bar or Return.
    bool KeyUp(qint16 keyCode, qint16 shift);
    /// The access key arrived: a left click without the pointer (nothing
    /// while Enabled is false).
    void AccessKeyArrived();
    void GotFocus();
    void LostFocus();
    void OverTimerTick();

    // The state the window shows.
    /// The look of the face drawn last.
    FaceState PaintedState() const { return m_paintedState; }
    /// True while the parent's pixels are being captured: the window then
    /// draws nothing, so that they come through.
    bool CapturingBackground() const { return m_capturingBackground; }
    bool IsMouseOver() const { return m_isMouseOver; }
    bool HasFocus() const { return m_hasFocus; }
    /// The access key "&" marks in Caption, lower case; null for none.
    QChar AccessKey() const { return m_accessKey; }
    /// The retained face, one pixel per logical pixel.
    const QImage &Surface() const { return m_surface; }
    /// The face as the screen shows it: at a device pixel ratio other than 1,
    /// the face's pixels enlarged with the caption drawn at the device's
    /// resolution (its devicePixelRatio() says which); Surface() otherwise.
    const QImage &ScreenSurface() const { return m_deviceSurface.isNull() ? m_surface : m_deviceSurface; }

    // The specified operations.
    void DeriveColors();
    void BuildShape();
    void UpdateAccessKey();
    void MeasurePicture();
    void LayoutCaption();
    void PlacePicture();
    void CaptureBackground();
    /// Draws the face in state; unless force, only when the state or the
    /// caption differs from the last paint. True when a face was drawn.
    bool PaintFace(FaceState state, bool force);

signals:
    /// The saved form is out of date: name is the property that changed.
    void propertyChanged(const QString &name);
    /// A click, a key or the access key turned Value over in check-box mode
    /// (SetValue reports through propertyChanged instead).
    void valueToggled();
    /// The retained face changed: a face was drawn on it, or it was made
    /// anew at a new size with no face drawn yet. Once per change.
    void faceChanged();

    // The control's events, raised before the model acts; what a handler
    // connected directly writes into the arguments is what the model then
    // uses. A handler may destroy the model: the steps after the event are
    // then left out.
    void click();
    void mouseDown(qint16 &button, qint16 &shift, float &x, float &y);
    void mouseMove(qint16 &button, qint16 &shift, float &x, float &y);
    void mouseUp(qint16 &button, qint16 &shift, float &x, float &y);
    void keyPress(qint16 &keyAscii);
    void keyDown(qint16 &keyCode, qint16 &shift);
    void keyUp(qint16 &keyCode, qint16 &shift);
    void mouseOver();
    void mouseOut();
    void accessKeyPressed();

private:
    void Mark(const char *name);
    void ApplySize();
    void ApplyFontOnly(const QFont &value);
    void ApplySurfaceFont(const QFont &value);
    void ApplyPointer();
    void MouseDownSteps(qint16 button, qint16 shift, float x, float y);
    void ClickSteps();
    /// Inverts Value for a click in check-box mode and tells the host.
    void ToggleValue();
    LayoutInputs CurrentLayoutInputs() const;
    ColorInputs CurrentColorInputs(ColorRef backColor) const;
    FaceSnapshot Snapshot(FaceState state) const;
    BoldCaptionLayout BoldLayout() const;

    ButtonHost &m_host;

    ColorRef m_backColor = 0;
    ColorRef m_backOver = 0;
    ColorRef m_foreColor = 0;
    ColorRef m_foreOver = 0;
    ColorRef m_maskColor = 0;
    int m_buttonType = 0;
    QString m_caption;
    bool m_enabled = false;
    QFont m_font;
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
    QImage m_surface;
    QImage m_deviceSurface;
    /// How the caption was last drawn; a picture behind the caption draws it
    /// again in this mode.
    int m_captionMode = 0;
    quint8 m_lastMouseButton = 0;
    // Kept whole: a key coded by its Unicode value (U+0120, say) must not
    // pass for the space bar at the key-up.
    qint16 m_lastKeyCode = 0;
};

} // namespace velmora
