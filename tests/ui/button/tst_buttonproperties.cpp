/*
 * Drives a push button through its property setters and checks four things against each other: the
 * values read back, the change signals, the number of faces drawn and the pixels on the model's
 * surface. Most tests that look at painting take a shown button from Form, start a Paints counter
 * and then act, so the first paint on show is not counted. Expected faces come from TwinFace,
 * which builds a second button step by step while it paints. The bag tests write a button's state
 * to keys, or feed keys in, and check the defaults and the links between properties. Tests without
 * a visible window cover values that need no surface.
 */
#include "button.h"
#include "shownlayout.h"
#include "propertybag.h"

#include <QApplication>
#include <QMetaProperty>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;

namespace {

// The keys in the order WriteProperties must hand them over. The lists are compared element by
// element, so a moved key fails just as a missing one does.
const QStringList BagKeys{
    "BTYPE", "TX",   "ENAB",  "FONT", "COLTYPE", "FOCUSR", "BCOL",   "BCOLO",
    "FCOL",  "FCOLO", "MCOL", "MPTR", "MICON",   "PICN",   "PICH",   "UMCOL",
    "SOFT",  "PICPOS", "NGREY", "FX",  "HAND",    "CHECK",  "VALUE"};

// Fills the image with one colour and sets the top left pixel to 192, 192, 192, which is 0xC0C0C0,
// the default MaskColor. Tests that look for the picture on a face therefore sample another
// corner. Both sides must be at least 1, or that pixel lies outside the image.
QImage Picture(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    image.setPixel(0, 0, qRgb(192, 192, 192));
    return image;
}

// Asks the application palette on each call, so the result is the default that holds at that
// moment and not a fixed grey.
ColorRef SystemFace()
{
    return SystemColor(COLOR_BTNFACE, QApplication::palette());
}

// Counterpart of SystemFace for the caption colour, with the same dependence on the current
// palette.
ColorRef SystemText()
{
    return SystemColor(COLOR_BTNTEXT, QApplication::palette());
}

/// A window with one button on it, shown, so that the button has its size
/// and paints.
struct Form
{
    QWidget window;
    // Owned by window as its child, so it lives as long as the Form and must not be deleted by a
    // test.
    Button *button = nullptr;

    // With show set to false the button keeps its geometry but has not been shown, which lets a
    // test load a bag before the first paint.
    explicit Form(const QString &name = QStringLiteral("Command1"), bool show = true)
    {
        window.resize(200, 100);
        button = new Button(name, &window);
        // Shown last, the window would give its only focusable control the
        // focus, and a focus change is a paint of its own.
        button->setFocusPolicy(Qt::NoFocus);
        // The size is fixed before the first show. TwinFace and the tests that call ShapeFor(3,
        // 89, 25) count on exactly 89 by 25, so a change here has to be made there too.
        button->setGeometry(10, 5, 89, 25);
        if (show) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
    }
};

/// A pixel of the plain face: left of the caption, inside the bevels and the
/// focus mark of the flat-faced types.
QRgb FacePixel(const Button &button)
{
    // On the usual height of 25 this is the pixel (6, 12). The surface is read and not the screen,
    // so nothing has to be composed by the window system first.
    return button.Model().Surface().pixel(6, button.height() / 2);
}

/// Counts the faces the button's model draws from now on.
struct Paints : QSignalSpy
{
    // A spy records only signals sent after it is made. Create it after the setup whose paints
    // should not count, or call clear() to start again from zero.
    explicit Paints(Button &button)
        : QSignalSpy(&button.Model(), &ButtonModel::faceChanged)
    {
    }
};

/// The face of a shown 89 by 25 button of the given type, caption and colours
/// in scheme 2, set one by one on a button that paints all along.
QImage TwinFace(int type, const QString &caption, ColorRef back, bool checked = false)
{
    // The twin gets no Refresh and no hold on painting: each setter leaves the surface up to date.
    // A test that reaches the same state by another path, such as a held back refresh or a bag,
    // can then compare whole images.
    Form twin;
    twin.button->SetButtonType(type);
    twin.button->SetCaption(caption);
    twin.button->SetColorScheme(2);
    twin.button->SetBackColor(back);
    // Check-box mode comes before the value, because a value draws nothing outside that mode. With
    // checked false both calls pass the defaults.
    twin.button->SetCheckBoxBehaviour(checked);
    twin.button->SetValue(checked);
    // The twin and its surface end with this function, so the caller gets pixels of its own.
    return twin.button->Model().Surface().copy();
}

/// Rows of face that hold a pixel of another colour than the pixel at the
/// left end of the row, inside a margin of 3 pixels: the caption's rows on a
/// flat face.
int InkRows(const QImage &face)
{
    // Each row is compared with its own pixel at x = 3, so a face whose colour changes from row to
    // row still counts as empty. On a face 25 high the rows 3 to 21 are looked at, which limits
    // the result to 19.
    int rows = 0;
    for (int y = 3; y < face.height() - 3; ++y)
        for (int x = 3; x < face.width() - 3; ++x)
            if (face.pixel(x, y) != face.pixel(3, y)) {
                ++rows;
                // One differing pixel is enough. Going on would count the same row again for each
                // further pixel of ink.
                break;
            }
    return rows;
}

/// The run-time host of the button's model: the widget itself.
Button &RunTimeHost(Button &button)
{
    // Tests reach SetDesignMode, SetDefaultButton and DefaultButton through this reference. It is
    // the same object, so what is set here shows on the button at once.
    return button;
}

/// Paints a parent in three colour blocks, so a capture can be checked for
/// where it read from.
class PatternWidget : public QWidget
{
public:
    // Public and not constant, so that a test can recolour a block after the capture and see
    // whether the button still shows the old one.
    QColor left{200, 40, 40};
    QColor right{40, 40, 200};
    QColor below{40, 160, 40};

protected:
    // The order of the fills matters: the last one covers both upper blocks from y = 12 down. What
    // stays is left for x below 30 and right from x = 30 on, both only in rows 0 to 11.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(0, 0, 30, height(), left);
        p.fillRect(30, 0, width() - 30, height(), right);
        p.fillRect(0, 12, width(), height() - 12, below);
    }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending. Tests build their own buttons, so the one
// state they could pass on is the application's, such as its palette.
class tst_ButtonProperties : public QObject
{
    Q_OBJECT

private slots:
    void propertiesHaveTheirNamesAndTypes_data();
    void propertiesHaveTheirNamesAndTypes();
    void newInstance();
    void newInstanceTakesContainerFont();
    void settersMarkAndRepaint_data();
    void settersMarkAndRepaint();
    void pictureSettersRepaintWithPicture();
    void designModeCopiesColours_data();
    void designModeCopiesColours();
    void buttonType5BoldOnlyInDesignMode_data();
    void buttonType5BoldOnlyInDesignMode();
    void backColorIsBlueGreenRed();
    void fontSizeRoundsHalfToEven_data();
    void fontSizeRoundsHalfToEven();
    void fontFacetsChangeTheFont();
    void disableRefreshThenRefreshPaintsOnce();
    void valueDrawsOnlyInCheckBoxMode();
    void paintFaceSkipsUnchangedFace();
    void zeroHeightPaintsNothing();
    void hideStopsPaintingUntilShown();
    void resizeShapesAndLaysOut_data();
    void resizeShapesAndLaysOut();
    void resizeCentresCaption_data();
    void resizeCentresCaption();
    void typeElevenCapturesParent();
    void systemSchemeFollowsApplicationPalette();
    void parentSchemeFollowsParentPalette();
    void defaultButtonFlagRepaints();
    void accessKeyReachesButton();
    void pointer_data();
    void pointer();
    void enabledSetsWindowFlag();
    void readOnlyValues();
    void writeHandsAllKeysInOrder();
    void bagRoundTrip_data();
    void bagRoundTrip();
    void bagWrongValuesTakeDefaults_data();
    void bagWrongValuesTakeDefaults();
    void bagWithOnlyButtonType();
    void bagPointerFollowsHand_data();
    void bagPointerFollowsHand();
    void bagKeysInLowerCase();
    void bagReadPaintsNothing();
    void bagTextDescribesButton();
};

// The types are compared exactly, so the width of an integer counts: FontSize and MousePointer are
// 16 bits wide, ButtonType and its group 32. The last two rows are the read-only properties.
void tst_ButtonProperties::propertiesHaveTheirNamesAndTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QMetaType>("type");
    QTest::addColumn<bool>("writable");

    const QMetaType colour = QMetaType::fromType<ColorRef>();
    for (const char *name : {"BackColor", "BackOver", "ForeColor", "ForeOver", "MaskColor"})
        QTest::newRow(name) << name << colour << true;
    for (const char *name : {"ButtonType", "ColorScheme", "PicturePosition", "SpecialEffect"})
        QTest::newRow(name) << name << QMetaType::fromType<qint32>() << true;
    for (const char *name : {"Enabled", "FontBold", "FontItalic", "FontUnderline", "ShowFocusRect",
                             "HandPointer", "SoftBevel", "UseMaskColor", "UseGreyscale",
                             "CheckBoxBehaviour", "Value"})
        QTest::newRow(name) << name << QMetaType::fromType<bool>() << true;
    QTest::newRow("Caption") << "Caption" << QMetaType::fromType<QString>() << true;
    QTest::newRow("FontName") << "FontName" << QMetaType::fromType<QString>() << true;
    QTest::newRow("Font") << "Font" << QMetaType::fromType<QFont>() << true;
    QTest::newRow("FontSize") << "FontSize" << QMetaType::fromType<qint16>() << true;
    QTest::newRow("MousePointer") << "MousePointer" << QMetaType::fromType<qint16>() << true;
    QTest::newRow("MouseIcon") << "MouseIcon" << QMetaType::fromType<QImage>() << true;
    QTest::newRow("PictureNormal") << "PictureNormal" << QMetaType::fromType<QImage>() << true;
    QTest::newRow("PictureOver") << "PictureOver" << QMetaType::fromType<QImage>() << true;
    QTest::newRow("hwnd") << "hwnd" << QMetaType::fromType<WId>() << false;
    QTest::newRow("Version") << "Version" << QMetaType::fromType<QString>() << false;
}

void tst_ButtonProperties::propertiesHaveTheirNamesAndTypes()
{
    QFETCH(QString, name);
    QFETCH(QMetaType, type);
    QFETCH(bool, writable);

    const QMetaObject &meta = Button::staticMetaObject;
    const int index = meta.indexOfProperty(name.toLatin1().constData());
    // The lookup also finds inherited properties, whose indexes lie below the superclass's count,
    // and gives -1 for an unknown name. One comparison therefore rejects both a missing property
    // and one that only a base class declares. Names are case sensitive, so QWidget's own
    // "enabled" does not pass for "Enabled".
    QVERIFY2(index >= meta.superClass()->propertyCount(), "declared by Button itself");
    const QMetaProperty property = meta.property(index);
    QCOMPARE(property.metaType(), type);
    QCOMPARE(property.isWritable(), writable);
}

// States the defaults that other tests build on, read from a button that was never shown. The
// caption starts as the name given to the constructor, and the colours are those of the system
// palette.
void tst_ButtonProperties::newInstance()
{
    QWidget window;
    Button button(QStringLiteral("Button3"), &window);

    QCOMPARE(button.Caption(), QStringLiteral("Button3"));
    QCOMPARE(button.ButtonType(), 2);
    QCOMPARE(button.ColorScheme(), 1);
    QCOMPARE(button.BackColor(), SystemFace());
    QCOMPARE(button.BackOver(), SystemFace());
    QCOMPARE(button.ForeColor(), SystemText());
    QCOMPARE(button.ForeOver(), SystemText());
    // Equal red, green and blue, so this value reads the same in either byte order.
    // backColorIsBlueGreenRed is the test that settles the order.
    QCOMPARE(button.MaskColor(), ColorRef(0xC0C0C0));
    QVERIFY(button.Enabled());
    QVERIFY(button.isEnabled());
    QVERIFY(button.ShowFocusRect());
    QVERIFY(button.UseMaskColor());
    QVERIFY(!button.HandPointer());
    QVERIFY(!button.SoftBevel());
    QVERIFY(!button.UseGreyscale());
    QVERIFY(!button.CheckBoxBehaviour());
    QVERIFY(!button.Value());
    QCOMPARE(button.MousePointer(), qint16(0));
    QVERIFY(button.MouseIcon().isNull());
    QVERIFY(button.PictureNormal().isNull());
    QVERIFY(button.PictureOver().isNull());
    QCOMPARE(button.PicturePosition(), 0);
    QCOMPARE(button.SpecialEffect(), 0);
    QCOMPARE(button.Model().AccessKey(), QChar());

    // Without a name there is nothing to take a caption from, so it stays empty.
    Button unnamed(&window);
    QCOMPARE(unnamed.Caption(), QString());
}

void tst_ButtonProperties::newInstanceTakesContainerFont()
{
    QWidget window;
    QFont font(QStringLiteral("Serif"));
    font.setPointSize(13);
    font.setItalic(true);
    // The font is set on the container before the button exists, because the test is about what a
    // new button takes over and not about later changes.
    window.setFont(font);
    Button button(QStringLiteral("Command2"), &window);
    QCOMPARE(button.Font().pointSize(), 13);
    QVERIFY(button.FontItalic());
    // Compared with the family the window reports and not with the literal, so both sides come
    // from the same font.
    QCOMPARE(button.FontName(), window.font().family());
}

// The column marks tells whether PropertyChanged is expected, and paints how many faces the setter
// may draw. The two are independent: the font facets draw without marking, the pointer properties
// mark without drawing. A new property needs a row here that fixes both answers.
void tst_ButtonProperties::settersMarkAndRepaint_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("marks");
    QTest::addColumn<int>("paints");

    QFont font(QStringLiteral("Serif"));
    font.setPointSize(14);
    QTest::newRow("BackColor") << "BackColor" << QVariant(quint32(0x123456)) << true << 1;
    QTest::newRow("BackOver") << "BackOver" << QVariant(quint32(0x123456)) << true << 1;
    QTest::newRow("ForeColor") << "ForeColor" << QVariant(quint32(0x123456)) << true << 1;
    QTest::newRow("ForeOver") << "ForeOver" << QVariant(quint32(0x123456)) << true << 1;
    QTest::newRow("MaskColor") << "MaskColor" << QVariant(quint32(0xFF00FF)) << true << 1;
    QTest::newRow("ButtonType") << "ButtonType" << QVariant(3) << true << 1;
    QTest::newRow("Caption") << "Caption" << QVariant(QStringLiteral("Salir")) << true << 1;
    QTest::newRow("Enabled") << "Enabled" << QVariant(false) << true << 1;
    QTest::newRow("Font") << "Font" << QVariant(font) << true << 1;
    // From here to FontName the rows change one facet of the font. They repaint like Font itself,
    // but PropertyChanged stays silent for them.
    QTest::newRow("FontBold") << "FontBold" << QVariant(true) << false << 1;
    QTest::newRow("FontItalic") << "FontItalic" << QVariant(true) << false << 1;
    QTest::newRow("FontUnderline") << "FontUnderline" << QVariant(true) << false << 1;
    QTest::newRow("FontSize") << "FontSize" << QVariant::fromValue(qint16(15)) << false << 1;
    QTest::newRow("FontName") << "FontName" << QVariant(QStringLiteral("Serif")) << false << 1;
    QTest::newRow("ColorScheme") << "ColorScheme" << QVariant(3) << true << 1;
    QTest::newRow("ShowFocusRect") << "ShowFocusRect" << QVariant(false) << true << 1;
    // The pointer, its image and the hand setting concern the cursor and not the face, hence no
    // paint.
    QTest::newRow("MousePointer") << "MousePointer" << QVariant::fromValue(qint16(2)) << true << 0;
    QTest::newRow("MouseIcon") << "MouseIcon" << QVariant(Picture(16, 16, qRgb(1, 2, 3))) << true << 0;
    QTest::newRow("HandPointer") << "HandPointer" << QVariant(true) << true << 0;
    QTest::newRow("SoftBevel") << "SoftBevel" << QVariant(true) << true << 1;
    QTest::newRow("PictureNormal") << "PictureNormal" << QVariant(Picture(16, 16, qRgb(1, 2, 3))) << true << 1;
    // The picture for the hovered state is not on the face while the mouse is elsewhere, so
    // setting it marks the property but draws nothing.
    QTest::newRow("PictureOver while not hovered")
        << "PictureOver" << QVariant(Picture(16, 16, qRgb(1, 2, 3))) << true << 0;
    QTest::newRow("PicturePosition") << "PicturePosition" << QVariant(2) << true << 1;
    // Mask colour and greyscale only alter how a picture is drawn. With no picture set there is
    // nothing to redraw; pictureSettersRepaintWithPicture covers the other case.
    QTest::newRow("UseMaskColor without picture") << "UseMaskColor" << QVariant(false) << true << 0;
    QTest::newRow("UseGreyscale without picture") << "UseGreyscale" << QVariant(true) << true << 0;
    QTest::newRow("SpecialEffect") << "SpecialEffect" << QVariant(1) << true << 1;
    QTest::newRow("CheckBoxBehaviour") << "CheckBoxBehaviour" << QVariant(true) << true << 1;
    // Stored and marked, but the face does not show a value until check-box mode is on.
    QTest::newRow("Value without check-box mode") << "Value" << QVariant(true) << true << 0;
}

void tst_ButtonProperties::settersMarkAndRepaint()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(bool, marks);
    QFETCH(int, paints);

    Form form;
    Button &button = *form.button;
    QSignalSpy spy(&button, &Button::PropertyChanged);
    // Made after Form has shown the button, so only the setter under test is counted.
    const Paints painted(button);

    // Setting by name goes through the meta-object, as a form loader would do it. It returns false
    // for an unknown name, which matters because that would otherwise create a dynamic property
    // and still read back correctly.
    QVERIFY(button.setProperty(property.toLatin1().constData(), value));

    // An exact count and not a minimum: a setter that drew twice for one change would fail here as
    // well.
    QCOMPARE(painted.count(), paints);
    if (marks) {
        QCOMPARE(spy.count(), 1);
        // The signal carries the property's name as its first argument, spelled as in the
        // declaration.
        QCOMPARE(spy.at(0).at(0).toString(), property);
    } else {
        QCOMPARE(spy.count(), 0);
    }
    if (value.metaType().id() != QMetaType::QFont)
        QCOMPARE(button.property(property.toLatin1().constData()), value);
}

void tst_ButtonProperties::pictureSettersRepaintWithPicture()
{
    Form form;
    Button &button = *form.button;
    button.SetPictureNormal(Picture(16, 16, qRgb(9, 9, 9)));
    // The picture stands left of the caption, where the layout puts it.
    const CaptionLayout layout = ShownLayout(button);
    // Ties the picture to the caption: the caption rectangle begins 4 pixels after the right edge
    // of the 16 pixel wide picture.
    QCOMPARE(RightOf(QRect(layout.PicturePos, QSize(16, 16))) + 4, layout.CaptionRect.x());
    // Offset (15, 15) is the last pixel of the 16 by 16 picture and (16, 15) the first one beside
    // it, so the pair pins both position and width. The top left pixel would not do, since Picture
    // gives it the mask colour.
    QCOMPARE(button.Model().Surface().pixel(layout.PicturePos + QPoint(15, 15)), qRgb(9, 9, 9));
    QVERIFY(button.Model().Surface().pixel(layout.PicturePos + QPoint(16, 15)) != qRgb(9, 9, 9));

    const Paints painted(button);
    // The same two setters draw nothing on a button without a picture. Here each of them costs one
    // paint.
    button.SetUseMaskColor(false);
    QCOMPARE(painted.count(), 1);
    button.SetUseGreyscale(true);
    QCOMPARE(painted.count(), 2);
}

void tst_ButtonProperties::designModeCopiesColours_data()
{
    QTest::addColumn<bool>("designMode");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("over");

    QTest::newRow("run time, BackColor") << false << "BackColor" << "BackOver";
    QTest::newRow("run time, ForeColor") << false << "ForeColor" << "ForeOver";
    QTest::newRow("design mode, BackColor") << true << "BackColor" << "BackOver";
    QTest::newRow("design mode, ForeColor") << true << "ForeColor" << "ForeOver";
}

// In design mode, setting a base colour also sets its hover colour; at run time the hover colour
// keeps its value. A host that wants both changed at run time has to set both.
void tst_ButtonProperties::designModeCopiesColours()
{
    QFETCH(bool, designMode);
    QFETCH(QString, property);
    QFETCH(QString, over);

    QWidget window;
    Button button(QStringLiteral("Command1"), &window);
    RunTimeHost(button).SetDesignMode(designMode);
    // Read after the mode is set, so that a difference later on can only come from the colour
    // setter.
    const QVariant overBefore = button.property(over.toLatin1().constData());

    button.setProperty(property.toLatin1().constData(), QVariant(quint32(0x336699)));

    QCOMPARE(button.property(property.toLatin1().constData()).toUInt(), 0x336699u);
    const quint32 overAfter = button.property(over.toLatin1().constData()).toUInt();
    QCOMPARE(overAfter, designMode ? 0x336699u : overBefore.toUInt());
}

void tst_ButtonProperties::buttonType5BoldOnlyInDesignMode_data()
{
    QTest::addColumn<bool>("designMode");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("bold");
    QTest::newRow("design mode, type 5") << true << 5 << true;
    QTest::newRow("design mode, type 4") << true << 4 << false;
    QTest::newRow("run time, type 5") << false << 5 << false;
}

// Choosing type 5 in design mode turns the font bold as a side effect. The other rows show that it
// takes both the type and the mode.
void tst_ButtonProperties::buttonType5BoldOnlyInDesignMode()
{
    QFETCH(bool, designMode);
    QFETCH(int, type);
    QFETCH(bool, bold);

    QWidget window;
    Button button(QStringLiteral("Command1"), &window);
    // Cleared first, so that a bold font at the end can only come from SetButtonType.
    button.SetFontBold(false);
    RunTimeHost(button).SetDesignMode(designMode);
    button.SetButtonType(type);
    QCOMPARE(button.FontBold(), bold);
}

// 13160660 is 0xC8D0D4. Its lowest byte, 0xD4 or 212, is red, then comes 0xD0 or 208 for green and
// 0xC8 or 200 for blue, the reverse of a QRgb.
void tst_ButtonProperties::backColorIsBlueGreenRed()
{
    Form form;
    Button &button = *form.button;
    // Scheme 2 makes the face use the button's own colours. In the default scheme 1 the face
    // follows the system palette and the colour set below would not be seen.
    button.SetColorScheme(2);
    button.SetBackColor(13160660);
    QCOMPARE(FacePixel(button), qRgb(212, 208, 200));
}

// FontSize is a whole number although the font may have a fraction. The two halves show the rule:
// 8.5 goes down to 8 and 9.5 up to 10, each to the even neighbour, where plain rounding would give
// 9 for the first.
void tst_ButtonProperties::fontSizeRoundsHalfToEven_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("reads");
    QTest::newRow("8.25 reads 8") << 8.25 << 8;
    QTest::newRow("8.5 reads 8") << 8.5 << 8;
    QTest::newRow("9.5 reads 10") << 9.5 << 10;
    QTest::newRow("8.75 reads 9") << 8.75 << 9;
    QTest::newRow("12 reads 12") << 12.0 << 12;
}

void tst_ButtonProperties::fontSizeRoundsHalfToEven()
{
    QFETCH(double, points);
    QFETCH(int, reads);

    QWidget window;
    Button button(QStringLiteral("Command1"), &window);
    QFont font = button.Font();
    font.setPointSizeF(points);
    button.SetFont(font);
    QCOMPARE(int(button.FontSize()), reads);

    // Writing goes the other way without loss: the whole number becomes the exact size of the font
    // and replaces the fraction.
    button.SetFontSize(12);
    QCOMPARE(button.Font().pointSizeF(), 12.0);
    QCOMPARE(int(button.FontSize()), 12);
}

void tst_ButtonProperties::fontFacetsChangeTheFont()
{
    Form form;
    Button &button = *form.button;
    button.SetButtonType(7);
    button.SetCaption(QStringLiteral("Convertir"));
    // Measured before the facets are touched, as the base for the comparison at the end.
    const int plainRows = InkRows(button.Model().Surface());

    button.SetFontBold(true);
    button.SetFontItalic(true);
    button.SetFontUnderline(true);
    button.SetFontName(QStringLiteral("Serif"));
    QVERIFY(button.Font().bold());
    QVERIFY(button.Font().italic());
    QVERIFY(button.Font().underline());
    QCOMPARE(button.FontName(), button.Font().family());

    // A facet change lays the caption out again in the new font.
    button.SetFontSize(qint16(button.FontSize() * 3));
    // Guards the next check: with no ink counted at first, any drawn pixel at all would pass as
    // growth.
    QVERIFY(plainRows > 0);
    QVERIFY(InkRows(button.Model().Surface()) > plainRows);
}

// Between DisableRefresh and Refresh the setters store their values but leave the surface alone.
// Refresh ends the hold and draws once, however many setters ran.
void tst_ButtonProperties::disableRefreshThenRefreshPaintsOnce()
{
    Form form;
    Button &button = *form.button;
    const Paints painted(button);
    const QImage faceBefore = button.Model().Surface();

    button.DisableRefresh();
    button.SetColorScheme(2);
    button.SetBackColor(MakeColorRef(10, 120, 230));
    button.SetCaption(QStringLiteral("Con&vertir"));
    button.SetButtonType(3);
    button.SetSoftBevel(true);
    // The forced flag does not break the hold either. The pressed state asked for here is also
    // gone later, since the final face equals a twin that was never pressed.
    button.Model().PaintFace(FaceState::Down, true);
    QCOMPARE(painted.count(), 0);
    QCOMPARE(button.Model().Surface(), faceBefore);

    button.Refresh();
    QCOMPARE(painted.count(), 1);
    // Shows that painting is live again after Refresh, as this setter draws at once. It also
    // undoes the soft bevel, which TwinFace never sets, so the images can match.
    button.SetSoftBevel(false);
    QCOMPARE(painted.count(), 2);
    QCOMPARE(button.Model().Surface(),
             TwinFace(3, QStringLiteral("Con&vertir"), MakeColorRef(10, 120, 230)));
    // The window shape must follow the type that was set during the hold, not only the pixels.
    QCOMPARE(button.mask(), ShapeFor(3, 89, 25));
}

// Value and the drawn state are kept apart. A true value is stored in any mode, and it turns into
// a pressed face only while check-box mode is on.
void tst_ButtonProperties::valueDrawsOnlyInCheckBoxMode()
{
    Form form;
    Button &button = *form.button;
    const Paints painted(button);

    button.SetValue(true);
    QCOMPARE(painted.count(), 0);
    QCOMPARE(button.Model().PaintedState(), FaceState::Up);

    // The value set earlier takes effect now: switching the mode on with Value true draws the
    // pressed face in one paint.
    button.SetCheckBoxBehaviour(true);
    QCOMPARE(painted.count(), 1);
    QCOMPARE(button.Model().PaintedState(), FaceState::Down);

    // Checked: an up paint draws down.
    button.Model().PaintFace(FaceState::Up, true);
    QCOMPARE(button.Model().PaintedState(), FaceState::Down);
    // Unchecking draws by itself, without a further PaintFace call.
    button.SetValue(false);
    QCOMPARE(button.Model().PaintedState(), FaceState::Up);
}

// The second argument of PaintFace forces a paint. Without it a face is drawn only if something
// differs from the last one, so the counts run 0 for the same state, 1 when forced, 2 for a new
// state and still 2 when that state is asked for again.
void tst_ButtonProperties::paintFaceSkipsUnchangedFace()
{
    Form form;
    Button &button = *form.button;
    // A forced paint first puts the button in a known state, so that the unforced call below
    // really asks for what is already drawn.
    button.Model().PaintFace(FaceState::Up, true);
    Paints painted(button);

    button.Model().PaintFace(FaceState::Up, false);
    QCOMPARE(painted.count(), 0);
    button.Model().PaintFace(FaceState::Up, true);
    QCOMPARE(painted.count(), 1);
    button.Model().PaintFace(FaceState::Down, false);
    QCOMPARE(painted.count(), 2);
    QCOMPARE(button.Model().PaintedState(), FaceState::Down);
    button.Model().PaintFace(FaceState::Down, false);
    QCOMPARE(painted.count(), 2);

    // A caption change set while painting was held back counts as a change.
    button.DisableRefresh();
    button.SetCaption(QStringLiteral("Otro"));
    button.Refresh();
    painted.clear();
    // Refresh has already drawn the new caption, so nothing is left to do for an unforced paint of
    // the same state.
    button.Model().PaintFace(button.Model().PaintedState(), false);
    QCOMPARE(painted.count(), 0);
}

// With no height there is no surface to draw on. Even a forced paint is dropped, and the painted
// state stays what it was when a face was last drawn.
void tst_ButtonProperties::zeroHeightPaintsNothing()
{
    Form form;
    Button &button = *form.button;
    // The state is made Down first. If the Up paint further on got through, PaintedState would
    // give it away.
    button.Model().PaintFace(FaceState::Down, true);
    button.resize(89, 0);
    QCOMPARE(button.Model().Surface().height(), 0);
    const Paints painted(button);

    button.Model().PaintFace(FaceState::Up, true);
    button.SetBackColor(0x010203);
    QCOMPARE(painted.count(), 0);
    QCOMPARE(button.Model().PaintedState(), FaceState::Down);
}

// A hidden button stores changes without drawing. The next show draws one face that has them all,
// so no Refresh is needed.
void tst_ButtonProperties::hideStopsPaintingUntilShown()
{
    Form form;
    Button &button = *form.button;
    button.hide();
    const Paints painted(button);
    button.SetColorScheme(2);
    button.SetBackColor(MakeColorRef(90, 80, 70));
    QCOMPARE(painted.count(), 0);

    button.show();
    QCOMPARE(painted.count(), 1);
    QCOMPARE(button.Model().Surface().pixel(5, 5), qRgb(90, 80, 70));
}

// The sizes all differ from Form's 89 by 25, so each resize is a real change. The last column says
// whether the row goes on to the check of the focus mark; false only skips that part.
void tst_ButtonProperties::resizeShapesAndLaysOut_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("marksFocus");
    QTest::newRow("type 3, 91 x 27") << 3 << QSize(91, 27) << false;
    QTest::newRow("type 13, 120 x 40") << 13 << QSize(120, 40) << false;
    QTest::newRow("type 14, 100 x 30") << 14 << QSize(100, 30) << true;
    QTest::newRow("type 2, 60 x 20") << 2 << QSize(60, 20) << false;
    QTest::newRow("type 1, 70 x 24") << 1 << QSize(70, 24) << true;
    QTest::newRow("type 9, 80 x 26") << 9 << QSize(80, 26) << true;
}

void tst_ButtonProperties::resizeShapesAndLaysOut()
{
    QFETCH(int, type);
    QFETCH(QSize, size);
    QFETCH(bool, marksFocus);

    Form form;
    Button &button = *form.button;
    button.SetButtonType(type);
    button.SetCaption(QStringLiteral("Ok"));
    Paints painted(button);
    button.resize(size);

    // A rectangular button may have no mask at all or one that covers the whole widget. Both give
    // the same outline, so both are accepted.
    if (type == 2)
        QVERIFY(button.mask().isEmpty() || button.mask() == QRegion(QRect(QPoint(), size)));
    else
        QCOMPARE(button.mask(), ShapeFor(type, size.width(), size.height()));
    QCOMPARE(button.Model().Surface().size(), size);
    // Reshaping, laying out and drawing for a new size must end in a single paint.
    QCOMPARE(painted.count(), 1);

    // The focus mark lies on the focus rectangle of the new size, and
    // nowhere else.
    if (!marksFocus)
        return;
    const QImage unfocused = button.Model().Surface().copy();
    // Form gives the button no focus policy, so the model is told about the focus directly.
    // Surfaces are copied because each of these calls may draw over the last one.
    button.Model().GotFocus();
    const QImage focused = button.Model().Surface().copy();
    button.Model().LostFocus();
    const QRect focus = FocusRectFor(type, size.width(), size.height());
    // The rectangle less the same rectangle drawn in by one pixel leaves its border, one pixel
    // wide. For a 10 by 6 rectangle that is 60 less 8 times 4, so 28 pixels.
    const QRegion outline = QRegion(focus) - QRegion(focus.adjusted(1, 1, -1, -1));
    int marked = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (focused.pixel(x, y) != unfocused.pixel(x, y)) {
                QVERIFY2(outline.contains(QPoint(x, y)), qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
                ++marked;
            }
    // Without this the loop would also pass for a button that draws no focus mark at all.
    QVERIFY(marked > 0);
}

// Uses the same types and sizes. The column for the focus mark comes along and is not fetched by
// this test.
void tst_ButtonProperties::resizeCentresCaption_data()
{
    resizeShapesAndLaysOut_data();
}

// What the caption adds to an empty face is centred in the new size.
void tst_ButtonProperties::resizeCentresCaption()
{
    QFETCH(int, type);
    QFETCH(QSize, size);

    Form form;
    Button &button = *form.button;
    button.SetButtonType(type);
    button.resize(size);
    button.SetCaption(QString());
    // Taken with the final type and size but no caption, so that every pixel that differs later
    // belongs to the text.
    const QImage empty = button.Model().Surface().copy();
    button.SetCaption(QStringLiteral("Ok"));
    // Starts as a null rectangle, which uniting with the first pixel replaces, and grows to the
    // box around all the ink.
    QRect ink;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (button.Model().Surface().pixel(x, y) != empty.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    // Compares the gap on the left with the gap on the right. In a width of 60, ink from 22 up to
    // 38 leaves 22 on both sides and gives 0. The slack of 3 across and 4 down is for letters that
    // do not fill their text box evenly.
    QVERIFY(qAbs(ink.x() - (size.width() - RightOf(ink))) <= 3);
    QVERIFY(qAbs(ink.y() - (size.height() - BottomOf(ink))) <= 4);
}

void tst_ButtonProperties::typeElevenCapturesParent()
{
    PatternWidget window;
    window.resize(120, 60);
    auto *button = new Button(QStringLiteral("Command1"), &window);
    // Without caption and focus mark, the face is the captured pixels alone.
    button->setFocusPolicy(Qt::NoFocus);
    button->SetCaption(QString());
    // With the button at (10, 5), the parent's colour borders at x = 30 and y = 12 fall on the
    // button's x = 20 and y = 7. That is why the pixels on either side of those two lines are
    // checked below.
    button->setGeometry(10, 5, 40, 20);
    // Type and geometry are set before the window is shown, so the first show is what takes the
    // picture of the parent.
    button->SetButtonType(11);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage captured = button->Model().Surface().copy();
    QCOMPARE(captured.size(), QSize(40, 20));
    // The button's (x, y) lies over the parent's (10 + x, 5 + y).
    QCOMPARE(captured.pixel(0, 0), window.left.rgb());
    QCOMPARE(captured.pixel(19, 6), window.left.rgb());
    QCOMPARE(captured.pixel(20, 6), window.right.rgb());
    QCOMPARE(captured.pixel(39, 0), window.right.rgb());
    QCOMPARE(captured.pixel(19, 7), window.below.rgb());
    QCOMPARE(captured.pixel(39, 19), window.below.rgb());
    // The flag is only up during a capture and must be down again once the show is over.
    QVERIFY(!button->Model().CapturingBackground());

    // Later changes of the parent show only after the next Refresh.
    window.left = QColor(250, 250, 0);
    window.update();
    // Even a forced paint reuses the stored picture. Only Refresh takes a new one, and no event
    // loop runs in between, so the capture itself has to draw the parent with its new colour.
    button->Model().PaintFace(FaceState::Up, true);
    QCOMPARE(button->Model().Surface().pixel(0, 0), QColor(200, 40, 40).rgb());
    button->Refresh();
    QCOMPARE(button->Model().Surface().pixel(0, 0), window.left.rgb());

    // The image keeps the size of the first show: beyond it the face shows
    // its own colour.
    button->resize(60, 30);
    button->Refresh();
    QCOMPARE(button->Model().Surface().size(), QSize(60, 30));
    QCOMPARE(button->Model().Surface().pixel(39, 19), window.below.rgb());
    QCOMPARE(FromQRgb(button->Model().Surface().pixel(40, 19)), SystemFace());
    QCOMPARE(FromQRgb(button->Model().Surface().pixel(39, 20)), SystemFace());
}

void tst_ButtonProperties::systemSchemeFollowsApplicationPalette()
{
    Form form;
    Button &button = *form.button;
    // The palette belongs to the whole application. It is put back before the first comparison,
    // because a failed comparison leaves the function and later tests would then run with the
    // changed colours.
    const QPalette saved = QApplication::palette();
    QPalette changed = saved;
    changed.setColor(QPalette::Button, QColor(11, 22, 33));
    changed.setColor(QPalette::ButtonText, QColor(44, 55, 66));
    const Paints painted(button);

    // The palette change reaches the widgets as a posted event.
    QApplication::setPalette(changed);
    QCoreApplication::sendPostedEvents();
    // Read while the changed palette is in force; after the restore the face has its old colour
    // again.
    const QRgb face = FacePixel(button);
    QApplication::setPalette(saved);
    QCoreApplication::sendPostedEvents();

    QCOMPARE(face, qRgb(11, 22, 33));
    // Only a lower bound, as both the change and the restore may draw.
    QVERIFY(painted.count() > 0);
}

// Scheme 4 takes its colours from the parent widget. They are set through the roles the parent
// itself uses, so the test does not depend on which roles those are. A widget's own palette change
// is delivered at once, so no posted events have to be sent first.
void tst_ButtonProperties::parentSchemeFollowsParentPalette()
{
    Form form;
    Button &button = *form.button;
    button.SetColorScheme(4);
    QPalette palette = form.window.palette();
    palette.setColor(form.window.backgroundRole(), QColor(212, 208, 200));
    palette.setColor(form.window.foregroundRole(), QColor(0, 0, 128));
    form.window.setPalette(palette);

    QCOMPARE(FacePixel(button), qRgb(212, 208, 200));
    // The inner edge of the bevel is the shadow below the parent's colour.
    QCOMPARE(FromQRgb(button.Model().Surface().pixel(87, 12)), MakeColorRef(148, 144, 136));
}

void tst_ButtonProperties::defaultButtonFlagRepaints()
{
    Form form;
    Button &button = *form.button;
    Button &host = RunTimeHost(button);
    QVERIFY(!host.DefaultButton());
    const Paints painted(button);
    host.SetDefaultButton(true);
    QVERIFY(button.DefaultButton());
    QCOMPARE(painted.count(), 1);
    // Setting the flag to the value it already has must not draw again, so the count stays at 1.
    host.SetDefaultButton(true);
    QCOMPARE(painted.count(), 1);
}

// The key follows the caption: each new caption replaces the old key, and a caption without one
// removes it.
void tst_ButtonProperties::accessKeyReachesButton()
{
    Form form;
    Button &button = *form.button;
    // Shortcuts only work in the active window, so the test waits for that before it sends any
    // key.
    form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    QSignalSpy spy(&button, &Button::AccessKeyPressed);

    button.SetCaption(QStringLiteral("Con&vertir"));
    // The key is the letter after the ampersand. It is kept in lower case, which
    // bagKeysInLowerCase shows with a capital letter.
    QCOMPARE(button.Model().AccessKey(), QChar(u'v'));
    QTest::keyClick(&form.window, Qt::Key_V, Qt::AltModifier);
    QCOMPARE(spy.count(), 1);

    // A doubled ampersand is a literal one, so there is no key. V is tried to prove that the old
    // key is gone, and B because it follows an ampersand.
    button.SetCaption(QStringLiteral("A&&B"));
    QCOMPARE(button.Model().AccessKey(), QChar());
    QTest::keyClick(&form.window, Qt::Key_V, Qt::AltModifier);
    QTest::keyClick(&form.window, Qt::Key_B, Qt::AltModifier);
    QCOMPARE(spy.count(), 1);

    button.SetCaption(QStringLiteral("&Salir"));
    QTest::keyClick(&form.window, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(spy.count(), 2);
}

// Where useHand is true, number is only the value expected afterwards; in the other rows it is
// also the value set. The shape is compared only in rows with cursorSet, since the others leave
// the button without a cursor of its own.
void tst_ButtonProperties::pointer_data()
{
    QTest::addColumn<bool>("useHand");
    QTest::addColumn<bool>("hand");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("cursorSet");

    QTest::newRow("hand pointer on") << true << true << 99 << int(Qt::PointingHandCursor) << true;
    QTest::newRow("hand pointer off") << true << false << 1 << int(Qt::ArrowCursor) << true;
    QTest::newRow("pointer 0 is the default") << false << false << 0 << int(Qt::ArrowCursor) << false;
    QTest::newRow("pointer 1 is the arrow") << false << false << 1 << int(Qt::ArrowCursor) << true;
    QTest::newRow("pointer 11 is the hourglass") << false << false << 11 << int(Qt::WaitCursor) << true;
    // The number 99 calls for an image. It is stored as given, but with no image the button keeps
    // the cursor of its surroundings.
    QTest::newRow("pointer 99 without image is the default")
        << false << false << 99 << int(Qt::ArrowCursor) << false;
}

void tst_ButtonProperties::pointer()
{
    QFETCH(bool, useHand);
    QFETCH(bool, hand);
    QFETCH(int, number);
    QFETCH(int, shape);
    QFETCH(bool, cursorSet);

    QWidget window;
    Button button(QStringLiteral("Command1"), &window);
    // Starting from pointer 11 makes each row replace something. It shows above all that switching
    // the hand off gives pointer 1 and does not bring back the earlier one.
    button.SetMousePointer(11);
    if (useHand) {
        button.SetHandPointer(hand);
        QCOMPARE(button.HandPointer(), hand);
        QVERIFY(button.MouseIcon().isNull());
    } else {
        button.SetMousePointer(qint16(number));
    }
    QCOMPARE(int(button.MousePointer()), number);
    // The attribute tells a cursor set on the widget from one taken over from the parent, which
    // the shape alone could not do: pointers 0 and 1 may both look like an arrow.
    QCOMPARE(button.testAttribute(Qt::WA_SetCursor), cursorSet);
    if (cursorSet)
        QCOMPARE(int(button.cursor().shape()), shape);
}

// The property and QWidget's own enabled state are one switch seen from two sides, so the setter
// has to move both in both directions.
void tst_ButtonProperties::enabledSetsWindowFlag()
{
    Form form;
    Button &button = *form.button;
    button.SetEnabled(false);
    QVERIFY(!button.Enabled());
    QVERIFY(!button.isEnabled());
    button.SetEnabled(true);
    QVERIFY(button.isEnabled());
}

void tst_ButtonProperties::readOnlyValues()
{
    Form form;
    Button &button = *form.button;
    QCOMPARE(button.Version(), QStringLiteral("2.0.6 B"));
    QCOMPARE(button.property("Version").toString(), QStringLiteral("2.0.6 B"));
    // For a declared property without a setter this returns false and leaves the value as it is.
    QVERIFY(!button.setProperty("Version", QStringLiteral("x")));
    // Reading the handle leaves an alien widget alien; once the button has a
    // native window, the handle is that window's.
    QCOMPARE(button.hwnd(), quintptr(0));
    QCOMPARE(button.property("hwnd").value<quintptr>(), quintptr(0));
    QVERIFY(!button.testAttribute(Qt::WA_NativeWindow));
    // Asking for winId() creates the native window, so this has to come after the checks that
    // expect a handle of 0.
    const quintptr native = quintptr(button.winId());
    QVERIFY(native != 0);
    QCOMPARE(button.hwnd(), native);
}

// Uses an untouched button, so keys whose values are defaults or empty pictures must be written as
// well.
void tst_ButtonProperties::writeHandsAllKeysInOrder()
{
    QWidget window;
    Button button(QStringLiteral("Command1"), &window);
    PropertyBag bag;
    button.WriteProperties(bag);
    QCOMPARE(bag.Keys(), BagKeys);
}

void tst_ButtonProperties::bagRoundTrip_data()
{
    QTest::addColumn<bool>("hand");
    QTest::newRow("hand pointer off") << false;
    QTest::newRow("hand pointer on") << true;
}

// Sends nearly every property through the bag's text form into a second button with another
// caption. The source values differ from the defaults where possible, so a key that was lost on
// the way would show up as a default.
void tst_ButtonProperties::bagRoundTrip()
{
    QFETCH(bool, hand);

    QWidget window;
    Button source(QStringLiteral("Command1"), &window);
    source.SetButtonType(14);
    source.SetCaption(QStringLiteral("Con&vertir"));
    source.SetEnabled(false);
    QFont font(QStringLiteral("Serif"));
    // The fraction must survive the text. FontSize cannot show that, since it reads 8 for 8.25, so
    // the copy's font is checked too.
    font.setPointSizeF(8.25);
    font.setBold(true);
    font.setUnderline(true);
    source.SetFont(font);
    source.SetColorScheme(2);
    source.SetShowFocusRect(false);
    source.SetBackColor(0xC8D0D4);
    // A reference to a system colour and not a fixed one. It has to come back with its flag, not
    // resolved to the colour it stands for today.
    source.SetBackOver(SystemColorFlag | COLOR_HIGHLIGHT);
    source.SetForeColor(0x800000);
    source.SetForeOver(0x0000FF);
    source.SetMaskColor(0xFF00FF);
    source.SetMousePointer(11);
    source.SetMouseIcon(Picture(8, 8, qRgb(1, 2, 3)));
    source.SetPictureNormal(Picture(16, 12, qRgb(10, 20, 30)));
    source.SetPictureOver(Picture(16, 12, qRgb(40, 50, 60)));
    source.SetUseMaskColor(false);
    source.SetSoftBevel(true);
    source.SetPicturePosition(3);
    source.SetUseGreyscale(true);
    source.SetSpecialEffect(2);
    // Set after the pointer and its image because it replaces both: 99 with the hand on, 1 with it
    // off, and no image in either case. The 11 set above therefore does not reach the copy.
    source.SetHandPointer(hand);
    source.SetCheckBoxBehaviour(true);
    source.SetValue(true);

    PropertyBag bag;
    source.WriteProperties(bag);
    // Going through text and back covers the encoding of each value, which handing the bag over
    // directly would skip.
    const PropertyBag stored = PropertyBag::FromText(bag.ToText());
    Button copy(QStringLiteral("Other"), &window);
    copy.ReadProperties(stored);

    QCOMPARE(copy.ButtonType(), 14);
    QCOMPARE(copy.Caption(), QStringLiteral("Con&vertir"));
    QCOMPARE(copy.Model().AccessKey(), QChar(u'v'));
    QVERIFY(!copy.Enabled());
    QVERIFY(!copy.isEnabled());
    QCOMPARE(copy.FontName(), source.FontName());
    QCOMPARE(copy.Font().pointSizeF(), 8.25);
    QCOMPARE(int(copy.FontSize()), 8);
    QVERIFY(copy.FontBold());
    QVERIFY(copy.FontUnderline());
    QVERIFY(!copy.FontItalic());
    QCOMPARE(copy.ColorScheme(), 2);
    QVERIFY(!copy.ShowFocusRect());
    QCOMPARE(copy.BackColor(), ColorRef(0xC8D0D4));
    QCOMPARE(copy.BackOver(), SystemColorFlag | COLOR_HIGHLIGHT);
    QCOMPARE(copy.ForeColor(), ColorRef(0x800000));
    QCOMPARE(copy.ForeOver(), ColorRef(0x0000FF));
    QCOMPARE(copy.MaskColor(), ColorRef(0xFF00FF));
    QCOMPARE(int(copy.MousePointer()), hand ? 99 : 1);
    QVERIFY(copy.MouseIcon().isNull());
    // A picture read back may have another pixel format, so it is brought to the source's format
    // before the pixels are compared.
    QCOMPARE(copy.PictureNormal().convertToFormat(QImage::Format_ARGB32),
             source.PictureNormal());
    QCOMPARE(copy.PictureOver().convertToFormat(QImage::Format_ARGB32), source.PictureOver());
    QCOMPARE(PictureSizeOf(copy.PictureNormal()), QSize(16, 12));
    QVERIFY(!copy.UseMaskColor());
    QVERIFY(copy.SoftBevel());
    QCOMPARE(copy.PicturePosition(), 3);
    QVERIFY(copy.UseGreyscale());
    QCOMPARE(copy.SpecialEffect(), 2);
    QCOMPARE(copy.HandPointer(), hand);
    QVERIFY(copy.CheckBoxBehaviour());
    QVERIFY(copy.Value());
}

// In the text form a letter before the colon gives the type: s for text, i for a number, b for a
// boolean, p for a picture. The type has to fit the key, so even s:2 is refused for COLTYPE and
// the scheme becomes 1, not 2.
void tst_ButtonProperties::bagWrongValuesTakeDefaults_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("reported");

    QTest::newRow("type as text") << "BTYPE=s:tres" << "ButtonType" << QVariant(2) << "BTYPE";
    QTest::newRow("type unreadable") << "BTYPE=i:tres" << "ButtonType" << QVariant(2) << "BTYPE";
    QTest::newRow("caption as number") << "TX=i:5" << "Caption" << QVariant(QString()) << "TX";
    QTest::newRow("enabled as text") << "ENAB=s:no" << "Enabled" << QVariant(true) << "ENAB";
    QTest::newRow("focus rectangle as number") << "FOCUSR=i:0" << "ShowFocusRect" << QVariant(true)
                                              << "FOCUSR";
    QTest::newRow("scheme as text") << "COLTYPE=s:2" << "ColorScheme" << QVariant(1) << "COLTYPE";
    QTest::newRow("face colour as text") << "BCOL=s:rojo" << "BackColor" << QVariant(SystemFace())
                                         << "BCOL";
    // The bag has no entry for the hover colour, whose default is the face colour. As that one is
    // refused, both end at the system face.
    QTest::newRow("hover colour follows the face's default")
        << "BCOL=s:rojo" << "BackOver" << QVariant(SystemFace()) << "BCOL";
    QTest::newRow("mask colour unreadable") << "MCOL=i:gris" << "MaskColor" << QVariant(ColorRef(0xC0C0C0))
                                            << "MCOL";
    QTest::newRow("picture unreadable") << "PICN=p:bm90IGEgcG5n" << "PictureNormal" << QVariant(QImage())
                                        << "PICN";
    QTest::newRow("effect as boolean") << "FX=b:1" << "SpecialEffect" << QVariant(0) << "FX";
    QTest::newRow("only the first bad key is told")
        << "BTYPE=s:x\nENAB=s:no" << "Enabled" << QVariant(true) << "BTYPE";
}

// A wrongly typed or unreadable value takes its key's own default (never 0
// or black), the other keys are still read, and the first bad key is named
// once on standard error.
void tst_ButtonProperties::bagWrongValuesTakeDefaults()
{
    QFETCH(QString, lines);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);
    QFETCH(QString, reported);

    QWidget window;
    Button button(QStringLiteral("Command1"), &window);
    // The bad line stands between two good ones. PICPOS and CHECK are checked at the end to show
    // that reading neither stops at the error nor drops what came before it.
    const PropertyBag bag = PropertyBag::FromText(
        QStringLiteral("PICPOS=i:3\n") + lines + QStringLiteral("\nCHECK=b:1\n"));
    // Set up after the text was parsed and before the properties are read, so the message has to
    // come from ReadProperties. The test fails if it does not appear.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Command1: .*\"%1\"").arg(reported)));
    // Any further warning fails the test. This is what holds the row with two bad keys to one
    // message.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    button.ReadProperties(bag);

    const QVariant actual = button.property(qPrintable(property));
    if (expected.metaType().id() == QMetaType::QImage)
        QVERIFY(actual.value<QImage>().isNull());
    else
        QCOMPARE(actual, expected);
    QCOMPARE(button.PicturePosition(), 3);
    QVERIFY(button.CheckBoxBehaviour());
}

// A key that is not in the bag resets its property to the default; it does not leave the old
// value. The properties are changed beforehand to make that visible. The font is the exception and
// stays, and the caption becomes empty, not the button's name.
void tst_ButtonProperties::bagWithOnlyButtonType()
{
    QWidget window;
    Button button(QStringLiteral("Command1"), &window);
    button.SetCaption(QStringLiteral("antes"));
    button.SetColorScheme(3);
    button.SetBackOver(0x010101);
    button.SetPicturePosition(2);
    const QFont fontBefore = button.Font();

    PropertyBag bag;
    bag.Write(QStringLiteral("BTYPE"), 7);
    button.ReadProperties(bag);

    QCOMPARE(button.ButtonType(), 7);
    QCOMPARE(button.Caption(), QString());
    QVERIFY(button.Enabled());
    QCOMPARE(button.Font(), fontBefore);
    QCOMPARE(button.ColorScheme(), 1);
    QVERIFY(button.ShowFocusRect());
    QCOMPARE(button.BackColor(), SystemFace());
    QCOMPARE(button.BackOver(), SystemFace());
    QCOMPARE(button.ForeColor(), SystemText());
    QCOMPARE(button.ForeOver(), SystemText());
    QCOMPARE(button.MaskColor(), ColorRef(0xC0C0C0));
    // A new button has pointer 0, but after a read the pointer comes from HAND, and a missing HAND
    // counts as false and gives 1.
    QCOMPARE(int(button.MousePointer()), 1);
    QVERIFY(button.PictureNormal().isNull());
    QVERIFY(button.UseMaskColor());
    QCOMPARE(button.PicturePosition(), 0);
    QVERIFY(!button.HandPointer());
    QVERIFY(!button.Value());
}

void tst_ButtonProperties::bagPointerFollowsHand_data()
{
    QTest::addColumn<QVariant>("hand");
    QTest::addColumn<int>("pointer");
    QTest::newRow("HAND false") << QVariant(false) << 1;
    QTest::newRow("HAND missing") << QVariant() << 1;
    QTest::newRow("HAND true") << QVariant(true) << 99;
}

// The stored pointer and image are passed over on reading. With MPTR at 11 and an image in the
// bag, HAND alone still decides between 1 and 99.
void tst_ButtonProperties::bagPointerFollowsHand()
{
    QFETCH(QVariant, hand);
    QFETCH(int, pointer);

    QWidget window;
    Button button(QStringLiteral("Command1"), &window);
    PropertyBag bag;
    bag.Write(QStringLiteral("MPTR"), 11);
    bag.Write(QStringLiteral("MICON"), Picture(8, 8, qRgb(1, 2, 3)));
    // An invalid variant stands for the row in which the key is left out of the bag.
    if (hand.isValid())
        bag.Write(QStringLiteral("HAND"), hand);
    button.ReadProperties(bag);

    QCOMPARE(int(button.MousePointer()), pointer);
    QVERIFY(button.MouseIcon().isNull());
    QCOMPARE(int(button.cursor().shape()),
             int(pointer == 99 ? Qt::PointingHandCursor : Qt::ArrowCursor));
}

// Keys are found whatever their case, so values written in lower case must reach the same
// properties.
void tst_ButtonProperties::bagKeysInLowerCase()
{
    QWidget window;
    Button button(QStringLiteral("Command1"), &window);
    PropertyBag bag;
    bag.Write(QStringLiteral("btype"), 5);
    bag.Write(QStringLiteral("tx"), QStringLiteral("&Salir"));
    bag.Write(QStringLiteral("coltype"), 2);
    bag.Write(QStringLiteral("bcol"), 0x123456);
    bag.Write(QStringLiteral("value"), true);
    button.ReadProperties(bag);

    QCOMPARE(button.ButtonType(), 5);
    QCOMPARE(button.Caption(), QStringLiteral("&Salir"));
    QCOMPARE(button.Model().AccessKey(), QChar(u's'));
    QCOMPARE(button.ColorScheme(), 2);
    QCOMPARE(button.BackColor(), ColorRef(0x123456));
    // There is no entry for the hover colour, so it takes the face colour just read and not the
    // system colour.
    QCOMPARE(button.BackOver(), ColorRef(0x123456));
    QVERIFY(button.Value());
}

// ReadProperties leaves the surface of a shown button alone. The caller decides when to draw by
// calling Refresh, or by showing the button as bagTextDescribesButton does.
void tst_ButtonProperties::bagReadPaintsNothing()
{
    Form form;
    Button &button = *form.button;
    const Paints painted(button);
    const QImage before = button.Model().Surface().copy();

    PropertyBag bag;
    bag.Write(QStringLiteral("BTYPE"), 3);
    bag.Write(QStringLiteral("TX"), QStringLiteral("Cancelar"));
    bag.Write(QStringLiteral("COLTYPE"), 2);
    bag.Write(QStringLiteral("BCOL"), 0x0000FF);
    bag.Write(QStringLiteral("CHECK"), true);
    bag.Write(QStringLiteral("VALUE"), true);
    button.ReadProperties(bag);

    QCOMPARE(painted.count(), 0);
    QCOMPARE(button.Model().Surface(), before);
    button.Refresh();
    // The twin gets the same state through setters that paint as they go, so equal images show
    // that reading the bag has lost nothing on the way to the face.
    QCOMPARE(button.Model().Surface(), TwinFace(3, QStringLiteral("Cancelar"), 0x0000FF, true));
    QCOMPARE(button.Model().PaintedState(), FaceState::Down);
}

// Goes from text to a finished face. The line with # carries no value, and %26 is the encoded
// ampersand that marks the access key.
void tst_ButtonProperties::bagTextDescribesButton()
{
    const auto bag = PropertyBag::FromText(QStringLiteral(
        "# Command1\n"
        "BTYPE=i:3\n"
        "TX=s:Con%26vertir\n"
        "COLTYPE=i:2\n"
        "BCOL=i:13160660\n"
        "HAND=b:1\n"));
    // Not shown yet, so the bag is read first and the first paint already has its values. No
    // Refresh is called.
    Form form(QStringLiteral("Command1"), false);
    Button &button = *form.button;
    button.ReadProperties(bag);
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));

    QCOMPARE(button.ButtonType(), 3);
    QCOMPARE(button.Caption(), QStringLiteral("Con&vertir"));
    QCOMPARE(button.Model().AccessKey(), QChar(u'v'));
    QCOMPARE(button.BackOver(), ColorRef(13160660));
    QCOMPARE(int(button.MousePointer()), 99);
    QCOMPARE(button.mask(), ShapeFor(3, 89, 25));
    // The twin knows nothing of the hand pointer, so this also shows that HAND does not touch the
    // face.
    QCOMPARE(button.Model().Surface(), TwinFace(3, QStringLiteral("Con&vertir"), 13160660));
}

// Creates the QApplication that widgets and palettes need, and then runs the tests.
QTEST_MAIN(tst_ButtonProperties)
#include "tst_buttonproperties.moc"

