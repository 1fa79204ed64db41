#include "button.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;

namespace {

/// A shown window with one button, so that the button can take the focus.
struct Form
{
    QWidget window;
    Button *button = nullptr;

    Form()
    {
        window.resize(200, 100);
        button = new Button(QStringLiteral("Command1"), &window);
        button->setGeometry(10, 10, 89, 25);
        button->SetCaption(QStringLiteral("Con&vertir"));
        window.show();
    }
};

QAccessibleInterface *Interface(Button *button)
{
    return QAccessible::queryAccessibleInterface(button);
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
    void disabledHasNoAction();
    void checkBoxToggles();
};

void tst_ButtonAccessible::initTestCase()
{
    // The interfaces answer whether or not a screen reader listens.
    QAccessible::setActive(true);
}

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

    button->Model().MouseDown(1, 0, 5.0f, 5.0f);
    QVERIFY(face->state().pressed);
    button->Model().MouseUp(1, 0, 5.0f, 5.0f);
    QVERIFY(!face->state().pressed);

    button->SetDefaultButton(true);
    QVERIFY(face->state().defaultButton);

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
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()).size(), 1);
}

void tst_ButtonAccessible::disabledHasNoAction()
{
    Form form;
    form.button->SetEnabled(false);
    QAccessibleActionInterface *actions = Interface(form.button)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().isEmpty());
    QSignalSpy clicks(form.button, &Button::Click);
    actions->doAction(QAccessibleActionInterface::pressAction());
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
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(form.button->Value());
    QVERIFY(face->state().checked);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(!form.button->Value());
    QVERIFY(!face->state().checked);
}

QTEST_MAIN(tst_ButtonAccessible)
#include "tst_buttonaccessible.moc"
