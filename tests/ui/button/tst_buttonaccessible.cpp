/*
 * Checks what a screen reader learns about a Button and can do to it: its name, role, states and
 * actions through QAccessibleInterface, and the events that tell of a change. initTestCase runs
 * first and fails the whole run when accessibility is off, as no event would then reach the
 * recording handler. The tests build a Form, take the interface of its button and compare it with
 * the button's properties or its Click signal. An action only queues its click, so the event loop
 * has to turn before a click can be counted.
 */
#include "accessibilityon.h"
#include "button.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace velmora;

namespace {

/// A shown window with one button, so that the button can take the focus.
struct Form
{
    // Owns the button as its child widget, so the raw pointer below needs no delete.
    QWidget window;
    Button *button = nullptr;

    Form()
    {
        window.resize(200, 100);
        button = new Button(QStringLiteral("Command1"), &window);
        button->setGeometry(10, 10, 89, 25);
        // The ampersand makes V the access key, on which the Alt+V of checkedChangeAnnounced and
        // the key binding count of pressActionClicks rely.
        button->SetCaption(QStringLiteral("Con&vertir"));
        window.show();
    }
};

// Qt keeps the interface in a cache of its own, so callers must not delete it.
QAccessibleInterface *Interface(Button *button)
{
    return QAccessible::queryAccessibleInterface(button);
}

/// The "checked" changes assistive technology was told of, by object.
QList<QObject *> CheckedChanges;

// installUpdateHandler takes a plain function pointer with no context, so the results go to a list
// outside the function.
void RecordUpdate(QAccessibleEvent *event)
{
    // Must come before the cast below, which holds only for events of this type.
    if (event->type() != QAccessible::StateChanged)
        return;
    // changedStates() flags what changed, not the new value, so turning on and turning off are
    // both recorded.
    if (static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked)
        CheckedChanges.append(event->object());
}

} // namespace

class tst_ButtonAccessible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nameAndRole_data();
    void nameAndRole();
    void states();
    void pressActionClicks();
    void pressActionReturnsBeforeTheClick();
    void disabledHasNoAction();
    void disabledBeforeTheQueuedClick();
    void checkBoxToggles();
    void checkedChangeAnnounced_data();
    void checkedChangeAnnounced();
};

void tst_ButtonAccessible::initTestCase()
{
    // The events reach the test's update handler as they would a reader.
    QVERIFY2(AccessibilityOn(), "no accessibility bus: run under with-accessibility-bus.sh");
}

// The name is the caption as it is read: a single ampersand disappears, a doubled one becomes one,
// and a line break becomes a space.
void tst_ButtonAccessible::nameAndRole_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("checkBox");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::newRow("access key") << "Con&vertir" << false << "Convertir" << int(QAccessible::Button);
    QTest::newRow("doubled ampersand") << "A&&B" << false << "A&B" << int(QAccessible::Button);
    QTest::newRow("ampersand at the end") << "Fin&" << false << "Fin" << int(QAccessible::Button);
    QTest::newRow("dots") << "..." << false << "..." << int(QAccessible::Button);
    QTest::newRow("two lines") << "Por favor\nEspere" << false << "Por favor Espere"
                               << int(QAccessible::Button);
    QTest::newRow("check box") << "&Mono" << true << "Mono" << int(QAccessible::CheckBox);
}

void tst_ButtonAccessible::nameAndRole()
{
    QFETCH(QString, caption);
    QFETCH(bool, checkBox);
    QFETCH(QString, name);
    QFETCH(int, role);
    Form form;
    form.button->SetCaption(caption);
    form.button->SetCheckBoxBehaviour(checkBox);
    QAccessibleInterface *face = Interface(form.button);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), name);
    QCOMPARE(int(face->role()), role);
}

void tst_ButtonAccessible::states()
{
    Form form;
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    Button *button = form.button;
    QAccessibleInterface *face = Interface(button);
    QVERIFY(face);
    QVERIFY(!face->state().disabled);
    QVERIFY(!face->state().pressed);
    QVERIFY(!face->state().defaultButton);
    QVERIFY(face->state().focusable);

    // Goes to the model directly, so the state can be read between press and release. The point
    // (5, 5) lies within the 89 by 25 face.
    button->Model().MouseDown(1, 0, 5.0f, 5.0f);
    QVERIFY(face->state().pressed);
    button->Model().MouseUp(1, 0, 5.0f, 5.0f);
    QVERIFY(!face->state().pressed);

    button->SetDefaultButton(true);
    QVERIFY(face->state().defaultButton);

    // A widget has the keyboard focus only in an active window, so the window comes first.
    form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    button->setFocus();
    QTRY_VERIFY(face->state().focused);

    button->SetEnabled(false);
    QVERIFY(face->state().disabled);
}

void tst_ButtonAccessible::pressActionClicks()
{
    Form form;
    QAccessibleInterface *face = Interface(form.button);
    QAccessibleActionInterface *actions = face->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    QSignalSpy clicks(form.button, &Button::Click);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(clicks.count(), 1);
    // One more turn of the loop, so that a second click from the same action would be counted.
    QCoreApplication::processEvents();
    QCOMPARE(clicks.count(), 1);
    // The caption has one access key, so the action offers one key binding.
    QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()).size(), 1);
}

// A click that opens a dialog runs the dialog's own event loop inside the
// click; the caller of the action (a screen reader waiting on the bus) must
// have its answer before that, as a standard button's press gives it.
void tst_ButtonAccessible::pressActionReturnsBeforeTheClick()
{
    Form form;
    bool dialogOpen = false;
    bool dialogClosed = false;
    QObject::connect(form.button, &Button::Click, [&] {
        dialogOpen = true;
        // Stands for a modal dialog: exec() stays inside the slot until the timer, which was set
        // before it, ends the loop.
        QEventLoop dialog;
        QTimer::singleShot(0, &dialog, &QEventLoop::quit);
        dialog.exec();
        dialogClosed = true;
    });
    Interface(form.button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // doAction has returned and the slot has not begun; a click made directly would have set the
    // flag by now.
    QVERIFY(!dialogOpen);
    QTRY_VERIFY(dialogClosed);
}

void tst_ButtonAccessible::disabledHasNoAction()
{
    Form form;
    form.button->SetEnabled(false);
    // A disabled button still has an action interface; only its list of names is empty.
    QAccessibleActionInterface *actions = Interface(form.button)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().isEmpty());
    QSignalSpy clicks(form.button, &Button::Click);
    // The action is asked for by name in spite of the empty list, as a caller holding an older
    // list might do.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicks.count(), 0);
}

// Disabled between the action and its turn in the event loop, the button
// does not click, as its access key would not.
void tst_ButtonAccessible::disabledBeforeTheQueuedClick()
{
    Form form;
    QSignalSpy clicks(form.button, &Button::Click);
    Interface(form.button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    form.button->SetEnabled(false);
    // Two turns of the loop, so that a click which needs a further queued step would still show.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(clicks.count(), 0);
}

void tst_ButtonAccessible::checkBoxToggles()
{
    Form form;
    form.button->SetCheckBoxBehaviour(true);
    QAccessibleInterface *face = Interface(form.button);
    QVERIFY(face->state().checkable);
    QVERIFY(!face->state().checked);
    QAccessibleActionInterface *actions = face->actionInterface();
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // Toggle and press both turn the value over: here from off to on, and with the press below
    // back to off.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_VERIFY(form.button->Value());
    QVERIFY(face->state().checked);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!form.button->Value());
    QVERIFY(!face->state().checked);
}

void tst_ButtonAccessible::checkedChangeAnnounced_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("checkBox");
    // How many "checked" events the input must cause. The button starts unchecked, so one input
    // makes one change on a check box.
    QTest::addColumn<int>("changes");
    QTest::newRow("click") << "click" << true << 1;
    QTest::newRow("space bar") << "space" << true << 1;
    QTest::newRow("Return") << "return" << true << 1;
    QTest::newRow("access key") << "access key" << true << 1;
    QTest::newRow("toggle action") << "action" << true << 1;
    QTest::newRow("Value set by the program") << "setter" << true << 1;
    QTest::newRow("push button clicked: nothing checked") << "click" << false << 0;
}

// A screen reader says "checked" only when told: every way of toggling
// tells it once.
void tst_ButtonAccessible::checkedChangeAnnounced()
{
    QFETCH(QString, input);
    QFETCH(bool, checkBox);
    QFETCH(int, changes);
    Form form;
    form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    Button *button = form.button;
    button->SetCheckBoxBehaviour(checkBox);
    button->setFocus();
    QSignalSpy clicks(button, &Button::Click);
    CheckedChanges.clear();
    // Installed once the setup is done and the list cleared, so that only events from the input
    // below are recorded.
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(RecordUpdate);
    if (input == QLatin1String("click"))
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    else if (input == QLatin1String("space"))
        QTest::keyClick(button, Qt::Key_Space);
    else if (input == QLatin1String("return"))
        QTest::keyClick(button, Qt::Key_Return);
    else if (input == QLatin1String("access key"))
        QTest::keyClick(&form.window, Qt::Key_V, Qt::AltModifier);
    else if (input == QLatin1String("action"))
        Interface(button)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    else
        button->SetValue(true);
    // The setter row waits for no click. The others do, since the click of an action comes only
    // from the event loop.
    if (input != QLatin1String("setter"))
        QTRY_COMPARE(clicks.count(), 1);
    QAccessible::installUpdateHandler(previous);
    // Each input turns a check box from off to on while a push button keeps its false value, so
    // the expected value equals checkBox.
    QCOMPARE(button->Value(), checkBox);
    QCOMPARE(CheckedChanges.count(), changes);
    for (QObject *source : std::as_const(CheckedChanges))
        QCOMPARE(source, button);
}

QTEST_MAIN(tst_ButtonAccessible)
#include "tst_buttonaccessible.moc"
