// The window for keyboard and screen-reader users: boxes and lists named by
// their labels, Tab in reading order, a conversion set up, started and
// cancelled without the mouse, with no path left selected on the way, Return
// on the buttons, and the access keys of the menus and the replace question.

#include "choices.h"
#include "converterlock.h"
#include "dialogs.h"
#include "fakeconverters.h"
#include "fakedialogs.h"
#include "form1.h"
#include "formbutton.h"
#include "namedchild.h"
#include "panel.h"

#include "engine/avc.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

/// The window's controls that Tab may visit, by object name.
const QStringList Controls = {"Text1",  "Command2", "Text2",  "folder", "Combo1", "Command3", "Command1",
                              "Combo2", "Combo3",   "Combo7", "Combo8", "Combo9", "Check1",   "Check2",
                              "Combo4", "Combo5",   "Combo6", "Option1", "Option2"};

/// The named control that holds the focus: a list's own text box counts as
/// the list.
QString focusedControl()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (Controls.contains(w->objectName()))
            return w->objectName();
    }
    return QStringLiteral("(none)");
}

} // namespace

class TestForm1Keyboard : public QObject
{
    Q_OBJECT

private:
    // Held from before the first test until the end: see ConverterProcessesLock.
    ConverterProcessesLock m_converterLock;
    QTemporaryDir m_work;
    FakeDialogs m_dialogs;
    QString m_source;
    QString m_outFolder;

    bool showActive(Form1 &form)
    {
        form.show();
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form);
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
    }

    void init()
    {
        OpenChoicesStore()->clear();
        m_dialogs = FakeDialogs();
    }

    void accessibleNames_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::newRow("source box") << "Text1" << "Archivo" << int(QAccessible::EditableText);
        QTest::newRow("folder box") << "Text2" << "Carpeta Destino" << int(QAccessible::EditableText);
        QTest::newRow("same quality") << "Check1" << "Misma Calidad" << int(QAccessible::CheckBox);
        QTest::newRow("mono") << "Option1" << "Mono" << int(QAccessible::RadioButton);
        QTest::newRow("video panel") << "Frame1" << "Video" << -1;
        QTest::newRow("audio panel") << "Frame2" << "Audio" << -1;
    }

    void accessibleNames()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(int, role);
        Form1 form(&m_dialogs, m_work.path());
        QWidget *widget = child<QWidget>(form, qPrintable(control));
        QAccessibleInterface *seen = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(seen);
        QCOMPARE(seen->text(QAccessible::Name), name);
        if (role >= 0)
            QCOMPARE(int(seen->role()), role);
    }

    void listLabels_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("label");
        QTest::newRow("video codec") << "Combo2" << "Codec";
        QTest::newRow("video bitrate") << "Combo3" << "Bitrate";
        QTest::newRow("frame rate") << "Combo7" << "Framerate";
        QTest::newRow("frame size") << "Combo8" << "Tamaño";
        QTest::newRow("extension") << "Combo9" << "Extensión";
        QTest::newRow("audio codec") << "Combo4" << "Codec";
        QTest::newRow("audio bitrate") << "Combo5" << "Bitrate";
        QTest::newRow("sample rate") << "Combo6" << "Muestras";
    }

    // A list reads out its value; assistive technology finds what it is for
    // through its label, which it names on every system, and by its own name
    // where the platform uses that.
    void listLabels()
    {
        QFETCH(QString, list);
        QFETCH(QString, label);
        Form1 form(&m_dialogs, m_work.path());
        QWidget *widget = child<QWidget>(form, qPrintable(list));
        QAccessibleInterface *seen = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(seen);
        QCOMPARE(seen->role(), QAccessible::ComboBox);
        const auto labels = seen->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), label);
        QCOMPARE(widget->accessibleName(), label);
    }

    // The format list has no label of its own.
    void formatListName()
    {
        Form1 form(&m_dialogs, m_work.path());
        QCOMPARE(child<QWidget>(form, "Combo1")->accessibleName(), QStringLiteral("Formato"));
    }

    // The two "Codec" lists are told apart by the panels that hold them.
    void panelsHoldTheirLists()
    {
        Form1 form(&m_dialogs, m_work.path());
        for (const auto &[list, panel] : {std::pair("Combo2", "Video"), std::pair("Combo4", "Audio")}) {
            QAccessibleInterface *seen = QAccessible::queryAccessibleInterface(child<QWidget>(form, list));
            QAccessibleInterface *holder = seen->parent();
            QVERIFY(holder);
            QCOMPARE(holder->text(QAccessible::Name), QLatin1String(panel));
        }
    }

    void tabOrder_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("a preset: the custom panels are skipped")
            << "AVI (MPEG4-XviD-Best Quality)"
            << QStringList{"Text1", "Command2", "Text2", "folder", "Combo1", "Command1", "Text1"};
        QTest::newRow("the custom format: down the video panel, then the audio panel")
            << "Formato Personalizado"
            << QStringList{"Text1",  "Command2", "Text2",  "folder", "Combo1", "Command1", "Combo2",
                           "Combo3", "Combo7",   "Combo8", "Combo9", "Check1", "Check2",   "Combo4",
                           "Combo5", "Combo6",   "Option1", "Text1"};
    }

    // Tab goes from each path box to the "..." that fills it, and on in
    // reading order; Shift+Tab walks the same way back. The channel pair is
    // one stop, as Qt makes every group of option buttons; the arrow keys
    // move within it.
    void tabOrder()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, order);
        Form1 form(&m_dialogs, m_work.path());
        auto *formats = child<QComboBox>(form, "Combo1");
        formats->setCurrentIndex(formats->findText(format));
        QVERIFY(showActive(form));
        // The panel rule follows the list within a tick of its timer.
        QTRY_COMPARE(child<QWidget>(form, "Combo2")->isEnabled(), format == QLatin1String("Formato Personalizado"));

        child<QWidget>(form, "Text1")->setFocus(Qt::OtherFocusReason);
        QStringList forward{focusedControl()};
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward.append(focusedControl());
        }
        QCOMPARE(forward, order);

        QStringList backward{focusedControl()};
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward.append(focusedControl());
        }
        std::reverse(order.begin(), order.end());
        QCOMPARE(backward, order);
    }

    // Set up, started and cancelled from the keyboard alone, against a
    // converter that talks until it is killed. The source box never shows
    // its path selected once the conversion has started.
    void keyboardAlone()
    {
        Form1 form(&m_dialogs, fakeFolder("hang"));
        QVERIFY(showActive(form));
        auto *source = child<QLineEdit>(form, "Text1");
        auto *cancel = child<FormButton>(form, "Command3");
        AVC *job = child<AVC>(form, "AVC1");
        m_dialogs.files = {{m_source, QStringLiteral("source.avi")}};
        m_dialogs.folders = {m_outFolder};
        auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

        source->setFocus(Qt::OtherFocusReason);
        press(Qt::Key_Tab);
        QCOMPARE(focusedControl(), QStringLiteral("Command2"));
        press(Qt::Key_Space);
        QCOMPARE(source->text(), m_source);
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QCOMPARE(focusedControl(), QStringLiteral("folder"));
        press(Qt::Key_Space);
        QVERIFY(!child<QLineEdit>(form, "Text2")->text().isEmpty());
        press(Qt::Key_Tab);
        QCOMPARE(focusedControl(), QStringLiteral("Combo1"));
        const QString before = child<QComboBox>(form, "Combo1")->currentText();
        press(Qt::Key_Down);
        QVERIFY(child<QComboBox>(form, "Combo1")->currentText() != before);
        press(Qt::Key_Tab);
        QCOMPARE(focusedControl(), QStringLiteral("Command1"));

        QSignalSpy turns(job, &AVC::Converting);
        press(Qt::Key_Space);
        QVERIFY(job->isRunning());
        QCOMPARE(focusedControl(), QStringLiteral("Command3"));
        QVERIFY(!source->hasSelectedText());
        QVERIFY(turns.wait(Patience));
        QVERIFY(!source->hasSelectedText());

        QSignalSpy done(job, &AVC::Complete);
        press(Qt::Key_Space);
        QVERIFY(!cancel->Enabled());
        QVERIFY(!source->hasSelectedText());
        QVERIFY(done.wait(Patience));
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Cancelado"));
        QVERIFY(!source->hasSelectedText());
        QVERIFY(child<FormButton>(form, "Command1")->isEnabled());
        QVERIFY(QApplication::focusWidget());
        QVERIFY(QApplication::focusWidget()->isEnabled());
    }

    void returnPressesButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<QString>("opened");
        QTest::newRow("Return on the source picker") << "Command2" << false << "open";
        QTest::newRow("keypad Enter on the source picker") << "Command2" << true << "open";
        QTest::newRow("Return on the folder picker") << "folder" << false << "folder";
        QTest::newRow("keypad Enter on Convertir without a source") << "Command1" << true << "open";
    }

    // A focused button is pressed by Return and the keypad's Enter as by the
    // space bar: once, when the key comes up.
    void returnPressesButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, keypad);
        QFETCH(QString, opened);
        Form1 form(&m_dialogs, m_work.path());
        QVERIFY(showActive(form));
        QWidget *target = child<QWidget>(form, qPrintable(button));
        target->setFocus(Qt::OtherFocusReason);
        const Qt::Key key = keypad ? Qt::Key_Enter : Qt::Key_Return;
        const Qt::KeyboardModifiers modifiers = keypad ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyPress(target, key, modifiers);
        QVERIFY(m_dialogs.calls.isEmpty());
        QTest::keyRelease(target, key, modifiers);
        QCOMPARE(m_dialogs.kinds(), QStringList{opened});
    }

    void menuAccessKeys_data()
    {
        QTest::addColumn<int>("menuKey");
        QTest::addColumn<int>("entryKey");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("Alt+A, D: Detalles") << int(Qt::Key_A) << int(Qt::Key_D) << "details";
        QTest::newRow("Alt+A, S: Salir") << int(Qt::Key_A) << int(Qt::Key_S) << "end";
    }

    // The menus open from the keyboard and their entries answer their letters.
    void menuAccessKeys()
    {
        QFETCH(int, menuKey);
        QFETCH(int, entryKey);
        QFETCH(QString, outcome);
        Form1 form(&m_dialogs, m_work.path());
        QVERIFY(showActive(form));
        QSignalSpy ended(&form, &Form1::EndProgram);
        QTest::keyClick(&form, Qt::Key(menuKey), Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(entryKey));
        if (outcome == QLatin1String("details")) {
            QTRY_COMPARE(m_dialogs.kinds(), QStringList{"details"});
            QCOMPARE(ended.count(), 0);
        } else {
            QTRY_COMPARE(ended.count(), 1);
            QVERIFY(m_dialogs.calls.isEmpty());
        }
    }

    void replaceQuestionKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("replace");
        QTest::newRow("Alt+S: Sí") << int(Qt::Key_S) << int(Qt::AltModifier) << true;
        QTest::newRow("Alt+N: No") << int(Qt::Key_N) << int(Qt::AltModifier) << false;
        QTest::newRow("S alone: Sí") << int(Qt::Key_S) << int(Qt::NoModifier) << true;
        QTest::newRow("Return: the default, No") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("Escape: No") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
    }

    // The replace question's buttons carry their access keys, and the
    // default stays the answer that keeps the file.
    void replaceQuestionKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, replace);
        const std::unique_ptr<QMessageBox> box =
            MakeQuestionBox(nullptr, ReplaceTitle, ReplacePrompt(m_work.filePath(QStringLiteral("out.avi"))));
        QStringList captions;
        for (QAbstractButton *button : box->buttons())
            captions << button->text();
        captions.sort();
        QCOMPARE(captions, (QStringList{"&No", "&Sí"}));
        box->show();
        box->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(box.get()));
        QTest::keyClick(box.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(box->clickedButton());
        QCOMPARE(box->buttonRole(box->clickedButton()) == QMessageBox::YesRole, replace);
    }

    // The mouse does the same: the focus the click gave "Convertir" does not
    // wander into the source box when "Convertir" is disabled.
    void noSelectionAfterClick()
    {
        Form1 form(&m_dialogs, fakeFolder("hang"));
        QVERIFY(showActive(form));
        m_dialogs.files = {{m_source, QStringLiteral("source.avi")}};
        m_dialogs.folders = {m_outFolder};
        QTest::mouseClick(child<FormButton>(form, "Command2"), Qt::LeftButton);
        QTest::mouseClick(child<FormButton>(form, "folder"), Qt::LeftButton);
        auto *source = child<QLineEdit>(form, "Text1");
        AVC *job = child<AVC>(form, "AVC1");
        auto *convert = child<FormButton>(form, "Command1");
        QTest::mouseClick(convert, Qt::LeftButton, {}, convert->rect().center());
        QVERIFY(job->isRunning());
        QVERIFY(!source->hasFocus());
        QVERIFY(!source->hasSelectedText());

        QSignalSpy done(job, &AVC::Complete);
        auto *cancel = child<FormButton>(form, "Command3");
        QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
        QVERIFY(!source->hasSelectedText());
        QVERIFY(done.wait(Patience));
        QVERIFY(!source->hasSelectedText());
    }
};

QTEST_MAIN(TestForm1Keyboard)
#include "tst_form1_keyboard.moc"
