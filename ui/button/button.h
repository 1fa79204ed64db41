#pragma once

#include "buttonhost.h"
#include "buttonmodel.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

class QTimer;

namespace velmora {

class PropertyBag;

/// The window's styled push button: a custom-drawn control with fourteen face
/// types, four colour schemes, pictures and a check-box mode.
///
/// The widget is the ButtonModel's host: it hands Qt's mouse, key, focus and
/// window events to the model, shows the model's retained face and passes the
/// model's signals on as its own. Every setter
/// stores its value, recomputes what depends on it and repaints at once;
/// DisableRefresh() holds painting back until Refresh(). Changes to the saved
/// form are announced through PropertyChanged().
class Button : public QWidget, private ButtonHost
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

    // Properties: see ButtonModel.
    ColorRef BackColor() const { return m_model.BackColor(); }
    void SetBackColor(ColorRef value) { m_model.SetBackColor(value); }
    ColorRef BackOver() const { return m_model.BackOver(); }
    void SetBackOver(ColorRef value) { m_model.SetBackOver(value); }
    ColorRef ForeColor() const { return m_model.ForeColor(); }
    void SetForeColor(ColorRef value) { m_model.SetForeColor(value); }
    ColorRef ForeOver() const { return m_model.ForeOver(); }
    void SetForeOver(ColorRef value) { m_model.SetForeOver(value); }
    ColorRef MaskColor() const { return m_model.MaskColor(); }
    void SetMaskColor(ColorRef value) { m_model.SetMaskColor(value); }
    int ButtonType() const { return m_model.ButtonType(); }
    void SetButtonType(int value) { m_model.SetButtonType(value); }
    QString Caption() const { return m_model.Caption(); }
    void SetCaption(const QString &value) { m_model.SetCaption(value); }
    bool Enabled() const { return m_model.Enabled(); }
    void SetEnabled(bool value) { m_model.SetEnabled(value); }
    QFont Font() const { return m_model.Font(); }
    void SetFont(const QFont &value) { m_model.SetFont(value); }
    bool FontBold() const { return m_model.FontBold(); }
    void SetFontBold(bool value) { m_model.SetFontBold(value); }
    bool FontItalic() const { return m_model.FontItalic(); }
    void SetFontItalic(bool value) { m_model.SetFontItalic(value); }
    bool FontUnderline() const { return m_model.FontUnderline(); }
    void SetFontUnderline(bool value) { m_model.SetFontUnderline(value); }
    qint16 FontSize() const { return m_model.FontSize(); }
    void SetFontSize(qint16 value) { m_model.SetFontSize(value); }
    QString FontName() const { return m_model.FontName(); }
    void SetFontName(const QString &value) { m_model.SetFontName(value); }
    int ColorScheme() const { return m_model.ColorScheme(); }
    void SetColorScheme(int value) { m_model.SetColorScheme(value); }
    bool ShowFocusRect() const { return m_model.ShowFocusRect(); }
    void SetShowFocusRect(bool value) { m_model.SetShowFocusRect(value); }
    qint16 MousePointer() const { return m_model.MousePointer(); }
    void SetMousePointer(qint16 value) { m_model.SetMousePointer(value); }
    QImage MouseIcon() const { return m_model.MouseIcon(); }
    void SetMouseIcon(const QImage &value) { m_model.SetMouseIcon(value); }
    bool HandPointer() const { return m_model.HandPointer(); }
    void SetHandPointer(bool value) { m_model.SetHandPointer(value); }
    /// The native window id; 0 while the button has no native window of its
    /// own (reading it never creates one).
    quintptr hwnd() const { return quintptr(internalWinId()); }
    bool SoftBevel() const { return m_model.SoftBevel(); }
    void SetSoftBevel(bool value) { m_model.SetSoftBevel(value); }
    QImage PictureNormal() const { return m_model.PictureNormal(); }
    void SetPictureNormal(const QImage &value) { m_model.SetPictureNormal(value); }
    QImage PictureOver() const { return m_model.PictureOver(); }
    void SetPictureOver(const QImage &value) { m_model.SetPictureOver(value); }
    int PicturePosition() const { return m_model.PicturePosition(); }
    void SetPicturePosition(int value) { m_model.SetPicturePosition(value); }
    bool UseMaskColor() const { return m_model.UseMaskColor(); }
    void SetUseMaskColor(bool value) { m_model.SetUseMaskColor(value); }
    bool UseGreyscale() const { return m_model.UseGreyscale(); }
    void SetUseGreyscale(bool value) { m_model.SetUseGreyscale(value); }
    int SpecialEffect() const { return m_model.SpecialEffect(); }
    void SetSpecialEffect(int value) { m_model.SetSpecialEffect(value); }
    bool CheckBoxBehaviour() const { return m_model.CheckBoxBehaviour(); }
    void SetCheckBoxBehaviour(bool value) { m_model.SetCheckBoxBehaviour(value); }
    bool Value() const { return m_model.Value(); }
    void SetValue(bool value) { m_model.SetValue(value); }
    QString Version() const { return ButtonModel::Version(); }

    void DisableRefresh() { m_model.DisableRefresh(); }
    void Refresh() { m_model.Refresh(); }
    void WriteProperties(PropertyBag &bag) const { m_model.WriteProperties(bag); }
    void ReadProperties(const PropertyBag &bag) { m_model.ReadProperties(bag); }

    // The container's ambient values.
    bool DesignMode() const override { return m_designMode; }
    /// For a window that lays out its buttons in a designer of its own.
    void SetDesignMode(bool designMode) { m_designMode = designMode; }
    bool DefaultButton() const override { return m_defaultButton; }
    /// Changing the flag is an ambient change: the button repaints.
    void SetDefaultButton(bool defaultButton);

    /// The model behind the widget: its state, its face and its operations.
    const ButtonModel &Model() const { return m_model; }
    ButtonModel &Model() { return m_model; }

    /// True when the window under the pointer's current screen position is
    /// this button: not its parent (a cut corner), not a window on top of it,
    /// and never while the button is hidden or disabled.
    bool IsCursorOverControl() const override;
    /// True from the moment the pointer is first seen over the button until a
    /// tick of the hover timer finds it gone.
    bool OverTimerRunning() const;
    /// Where IsCursorOverControl() reads the pointer's screen position:
    /// QCursor::pos() unless replaced (by a pointer of a test's own, say).
    using CursorPositionSource = std::function<QPoint()>;
    void SetCursorPositionSource(CursorPositionSource source);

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
    // to 40) and, for keys without one, a code of the key's own
    // (EventKeyCode); x and y are pixels in the button.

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
    // ButtonHost.
    QString InstanceName() const override;
    QFont ContainerFont() const override;
    ColorRef ParentBackground() const override;
    ColorRef ParentText() const override;
    qreal DevicePixelRatio() const override;
    void CaptureParent(QImage &image) override;
    void ShowSurfaceNow() override;
    void SetWindowEnabled(bool enabled) override;
    void SetWindowShape(const QRegion &shape) override;
    void SetSurfaceFont(const QFont &font) override;
    void SetPointer(qint16 pointerNumber, const QImage &icon, bool hand) override;
    void SetAccessKey(QChar key) override;
    void MoveFocus(bool next) override;
    void StartOverTimer() override;
    void StopOverTimer() override;

    void InitWidget();
    void ConnectModel();
    /// Tells assistive technology of a change it reports itself.
    void AnnouncePropertyChange(const QString &name);
    void AnnounceValueToggled();
    bool IsOverControlAt(QPoint globalPos) const;
    void OverTimerTick();

    ButtonModel m_model{*this};
    QTimer *m_overTimer = nullptr;
    CursorPositionSource m_cursorPositionSource;
    bool m_designMode = false;
    bool m_defaultButton = false;
    int m_accessKeyId = 0;
    /// The button whose release over the control completes a click.
    Qt::MouseButton m_clickButton = Qt::NoButton;
};

} // namespace velmora
