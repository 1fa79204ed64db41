// The window's four push buttons as styled buttons: their design-time values
// from the stored forms, and "Convertir" and "Cancelar" driven by the mouse
// and the keyboard against fake converters, as the push buttons were.

#include "choices.h"
#include "converterlock.h"
#include "fakeconverters.h"
#include "fakedialogs.h"
#include "form1.h"
#include "formbutton.h"
#include "namedchild.h"
#include "propertybag.h"

#include "engine/avc.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Sends real mouse and key events to the window's buttons and compares their properties, painted
// faces and effects with fixed values. initTestCase makes one scratch source file and output
// folder for the whole run, while each test that shows a window builds its own Form1 on the shared
// m_dialogs, which init resets first. Conversion tests go through prepare, click Command1, and
// then let the event loop run the fake converter until the job's signals arrive. The helpers
// converting and idle each judge a whole window state, buttons and Timer1 together.
class TestForm1Buttons : public QObject
{
    Q_OBJECT

private:
    // Held from before the first test until the end: see ConverterProcessesLock.
    ConverterProcessesLock m_converterLock;
    // Deleted from disk with all it holds when the test object goes.
    QTemporaryDir m_work;
    // Each form keeps being served by this object's address, so it has to outlive them; the forms
    // are locals of the tests and go first.
    FakeDialogs m_dialogs;
    QString m_source;
    QString m_outFolder;

    /// Shows the window and picks the source and the folder with the mouse,
    /// so that "Convertir" starts at once.
    bool prepare(Form1 &form)
    {
        form.show();
        form.activateWindow();
        // Keyboard focus needs an active window: hasFocus() stays false in an inactive one. The
        // result is returned because QVERIFY cannot be used in a function that returns a value;
        // callers wrap prepare in QVERIFY instead.
        if (!QTest::qWaitForWindowActive(&form))
            return false;
        // The answers are queued before the clicks, since each picker asks for its answer while
        // its click is still being handled.
        m_dialogs.files = {{m_source, QStringLiteral("source.avi")}};
        m_dialogs.folders = {m_outFolder};
        QTest::mouseClick(child<FormButton>(form, "Command2"), Qt::LeftButton);
        QTest::mouseClick(child<FormButton>(form, "folder"), Qt::LeftButton);
        // An exact match, so a picker that did not open, one out of order or an extra dialog makes
        // prepare fail. It counts on init having emptied the record, and so works once per test.
        return m_dialogs.kinds() == QStringList({QStringLiteral("open"), QStringLiteral("folder")});
    }

    static bool converting(Form1 &form)
    {
        return !child<FormButton>(form, "Command1")->Enabled() && !child<FormButton>(form, "Command2")->Enabled()
            && child<FormButton>(form, "Command3")->isVisibleTo(&form) && child<QTimer>(form, "Timer1")->isActive();
    }

    // Not the plain opposite of converting: a window caught halfway between the two states
    // satisfies neither. Tests therefore ask for the state they expect rather than negate the
    // other.
    static bool idle(Form1 &form)
    {
        // Command1 is asked twice, through the styled button's Enabled() and the widget's
        // isEnabled(), so that the two cannot disagree unnoticed.
        return child<FormButton>(form, "Command1")->Enabled() && child<FormButton>(form, "Command1")->isEnabled()
            && child<FormButton>(form, "Command2")->Enabled() && child<FormButton>(form, "Command3")->isHidden()
            && !child<QTimer>(form, "Timer1")->isActive();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        m_source = m_work.filePath(QStringLiteral("source.avi"));
        QFile source(m_source);
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("not really a clip");
        m_outFolder = m_work.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(m_outFolder));
        // Choices stored by an earlier run would otherwise be there for the windows built here.
        OpenChoicesStore()->clear();
    }

    void init()
    {
        // Assigning keeps the object's address and drops the calls and unused answers of the
        // previous test.
        m_dialogs = FakeDialogs();
    }

    void designTimeValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("fontName");
        QTest::addColumn<bool>("visible");
        QTest::newRow("Command2") << "Command2" << "..." << "Arial Black" << true;
        QTest::newRow("folder") << "folder" << "..." << "Arial Black" << true;
        QTest::newRow("Command1") << "Command1" << "Convertir" << "Arial" << true;
        // The one row that expects a hidden button: "Cancelar" shows only during a conversion.
        QTest::newRow("Command3") << "Command3" << "Cancelar" << "Arial" << false;
    }

    void designTimeValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, fontName);
        QFETCH(bool, visible);

        Form1 form(&m_dialogs, fakeFolder("talk"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The cast gives null when the button does not derive from Button, so the next check also
        // proves the styled class is in use.
        auto *button = qobject_cast<Button *>(child<FormButton>(form, qPrintable(name)));
        QVERIFY(button);
        QCOMPARE(button->Caption(), caption);
        QCOMPARE(button->FontName(), fontName);
        // pointSizeF is read because pointSize() gives a whole number and would lose the quarter
        // point.
        QCOMPARE(button->Font().pointSizeF(), 8.25);
        QVERIFY(button->FontBold());
        QCOMPARE(button->isVisibleTo(&form), visible);
        QCOMPARE(button->ButtonType(), 3);
        QVERIFY(button->Enabled());
        QCOMPARE(button->ColorScheme(), 1);
        QVERIFY(button->ShowFocusRect());
        QCOMPARE(button->BackColor(), ColorRef(13160660));
        QCOMPARE(button->BackOver(), ColorRef(13160660));
        QCOMPARE(button->ForeColor(), ColorRef(0));
        QCOMPARE(button->ForeOver(), ColorRef(0));
        QCOMPARE(button->MaskColor(), ColorRef(12632256));
        QCOMPARE(button->MousePointer(), qint16(1));
        QVERIFY(button->UseMaskColor());
        QVERIFY(!button->SoftBevel());
        QCOMPARE(button->PicturePosition(), 0);
        QVERIFY(!button->UseGreyscale());
        QCOMPARE(button->SpecialEffect(), 0);
        QVERIFY(!button->HandPointer());
        QVERIFY(!button->CheckBoxBehaviour());
        QVERIFY(!button->Value());
        QVERIFY(button->PictureNormal().isNull());
        QVERIFY(button->PictureOver().isNull());
        QVERIFY(button->MouseIcon().isNull());
        // The type-3 shape, three pixels cut at each corner, once shown.
        button->setVisible(true);
        // With three pixels cut, (0,0), (1,0) and (0,1) go and (2,0) is the first one left on the
        // top row. Testing both sides of the cut catches a mask that is missing as well as one
        // that takes too much.
        QVERIFY(!button->mask().contains(QPoint(0, 0)));
        QVERIFY(button->mask().contains(QPoint(2, 0)));
    }

    // The stored forms hold every key, so nothing falls back to a default.
    void storedFormsAreComplete()
    {
        // A plain button writes its properties to show which keys a complete form must have; its
        // values are not compared.
        Button reference;
        PropertyBag written;
        reference.WriteProperties(written);
        for (const char *name : {"Command1", "Command2", "Command3", "folder"}) {
            QString error;
            const auto bag = PropertyBag::FromText(StoredButtonForm(QLatin1String(name)), &error);
            QVERIFY2(bag, qPrintable(error));
            for (const QString &key : written.Keys())
                QVERIFY2(bag->Contains(key), qPrintable(QLatin1String(name) + u' ' + key));
            // The loop above proves that no key is lacking; with that known, an equal count proves
            // there is no extra one either.
            QCOMPARE(bag->Count(), written.Count());
        }
        // A name with no stored form gives an empty text, not another button's form.
        QVERIFY(StoredButtonForm(QStringLiteral("Command4")).isEmpty());
    }

    void startsConversion_data()
    {
        // The text selects the branch in startsConversion. "space then tab" has no branch of its
        // own and takes the last one, so a new kind of input needs its branch added before that.
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("starts");
        QTest::newRow("left click") << "left click" << true;
        QTest::newRow("space bar") << "space" << true;
        QTest::newRow("right click") << "right click" << false;
        QTest::newRow("middle click") << "middle click" << false;
        QTest::newRow("left press released off the button") << "drag off" << false;
        QTest::newRow("space released after Tab took the focus") << "space then tab" << false;
    }

    // With a converter that talks until it is killed, the styled "Cancelar"
    // ends the conversion in "Listo".
    void startsConversion()
    {
        QFETCH(QString, input);
        QFETCH(bool, starts);

        Form1 form(&m_dialogs, fakeFolder("hang"));
        QVERIFY(prepare(form));
        auto *convert = child<FormButton>(form, "Command1");
        auto *cancel = child<FormButton>(form, "Command3");
        AVC *job = child<AVC>(form, "AVC1");
        // Both spies are connected before the input, because a click is signalled while the event
        // is still being delivered.
        QSignalSpy clicks(convert, &Button::Click);
        QSignalSpy turns(job, &AVC::Converting);
        const QPoint middle = convert->rect().center();

        if (input == QLatin1String("left click")) {
            QTest::mouseClick(convert, Qt::LeftButton, {}, middle);
        } else if (input == QLatin1String("right click")) {
            QTest::mouseClick(convert, Qt::RightButton, {}, middle);
        } else if (input == QLatin1String("middle click")) {
            QTest::mouseClick(convert, Qt::MiddleButton, {}, middle);
        } else if (input == QLatin1String("drag off")) {
            // All three events go to the same button, as they would to the one holding the mouse.
            // At y = -40 the release falls forty pixels above its top edge, so it must not count
            // as a click.
            QTest::mousePress(convert, Qt::LeftButton, {}, middle);
            QTest::mouseMove(convert, QPoint(middle.x(), -40));
            QTest::mouseRelease(convert, Qt::LeftButton, {}, QPoint(middle.x(), -40));
        } else if (input == QLatin1String("space")) {
            convert->setFocus();
            QTest::keyClick(convert, Qt::Key_Space);
        } else {
            // The space bar's release goes to the control that has the focus
            // by then.
            convert->setFocus();
            QTest::keyPress(convert, Qt::Key_Space);
            QTest::keyClick(convert, Qt::Key_Tab);
            QVERIFY(!convert->hasFocus());
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
        }

        QCOMPARE(clicks.count(), starts ? 1 : 0);
        if (!starts) {
            QVERIFY(idle(form));
            // Only the mouse rows check the painted face; "space then tab" matches neither
            // condition.
            if (input.contains(QLatin1String("click")) || input == QLatin1String("drag off"))
                QCOMPARE(convert->PaintedState(), FaceState::Up);
            // The text left by picking the source is still there, so the input did not reach the
            // status line.
            QVERIFY(child<QLabel>(form, "Label9")->text().startsWith(QLatin1String("Loaded ")));
            return;
        }
        QVERIFY(converting(form));
        // Waiting for a turn makes sure the process is running before it is cancelled, and the
        // first turn always shows the hyphen.
        QVERIFY(turns.wait(Patience));
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Por favor Espere...-"));
        // A second click on the disabled "Convertir" does nothing.
        QTest::mouseClick(convert, Qt::LeftButton, {}, middle);
        QCOMPARE(clicks.count(), 1);

        // wait() counts only signals that come after it is called. The cancel click must therefore
        // return first, with the button already disabled, and the job end later from the event
        // loop.
        QSignalSpy done(job, &AVC::Complete);
        QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
        QVERIFY(!cancel->Enabled());
        QVERIFY(done.wait(Patience));
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Cancelado"));
        QVERIFY(idle(form));
    }

    // The face follows the window's state: disabled while converting, and
    // up and enabled again when the job ends.
    void convertirFaceFollowsTheJob()
    {
        Form1 form(&m_dialogs, fakeFolder("talk"));
        QVERIFY(prepare(form));
        auto *convert = child<FormButton>(form, "Command1");
        // One row above the last: in a button 25 pixels high the last row is 24 and this is 23.
        const QPoint onBottomLine(convert->width() / 2, convert->height() - 2);
        // A deep copy, so later painting cannot change the image kept for comparison.
        const QImage normal = convert->Surface().copy();
        QSignalSpy done(child<AVC>(form, "AVC1"), &AVC::Complete);

        QTest::mouseClick(convert, Qt::LeftButton, {}, convert->rect().center());
        QVERIFY(!convert->Enabled());
        const QImage disabled = convert->Surface().copy();
        QVERIFY(disabled != normal);
        // The images could differ by the caption alone; this pixel shows that the bottom edge
        // changes too.
        QVERIFY(disabled.pixelColor(onBottomLine) != normal.pixelColor(onBottomLine));

        QVERIFY(done.wait(Patience));
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Listo"));
        QVERIFY(convert->Enabled());
        QCOMPARE(convert->PaintedState(), FaceState::Up);
        // Compared with the disabled face, not with the first one: the test asks only that the
        // disabled look is gone.
        QVERIFY(convert->Surface().pixelColor(onBottomLine) != disabled.pixelColor(onBottomLine));
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestForm1Buttons)
#include "tst_form1_buttons.moc"
