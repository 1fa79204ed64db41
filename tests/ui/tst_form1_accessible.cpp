// The window as assistive technology sees it through Qt's accessibility
// interfaces: names, descriptions, roles and relations of the controls, the
// outcome of a conversion announced on the status line, short summaries of
// long source lists, and the boxes the window opens. No converter runs here:
// the job's own signals stand in for one.

#include "accessibilityon.h"
#include "choices.h"
#include "dialogs.h"
#include "eventcounter.h"
#include "fakedialogs.h"
#include "form1.h"
#include "formbutton.h"
#include "namedchild.h"
#include "sourcelist.h"
#include "statusline.h"

#include "engine/avc.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using velmora::EventCounter;

namespace {

/// A name change assistive technology was told of, with the name it then read.
struct Announcement
{
    QObject *source;
    QString name;
};

QList<Announcement> Announcements;

void RecordAnnouncement(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::NameChanged)
        return;
    QAccessibleInterface *face = event->accessibleInterface();
    Announcements.append({event->object(), face ? face->text(QAccessible::Name) : QString()});
}

/// Records name changes from construction to destruction.
class AnnouncementRecorder
{
public:
    AnnouncementRecorder()
        : m_previous(QAccessible::installUpdateHandler(RecordAnnouncement))
    {
        Announcements.clear();
    }
    ~AnnouncementRecorder() { QAccessible::installUpdateHandler(m_previous); }

    /// The names announced on `source`, in order.
    QStringList NamesOf(QObject *source) const
    {
        QStringList names;
        for (const Announcement &a : std::as_const(Announcements)) {
            if (a.source == source)
                names << a.name;
        }
        return names;
    }

private:
    QAccessible::UpdateHandler m_previous;
};


QStringList LabelsOf(QAccessibleInterface *face)
{
    QStringList names;
    for (const auto &relation : face->relations(QAccessible::Label))
        names << relation.first->text(QAccessible::Name);
    return names;
}

} // namespace

class TestForm1Accessible : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_noConverter;
    FakeDialogs m_dialogs;

    static QAccessibleInterface *seen(const Form1 &form, const char *name)
    {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(child<QObject>(form, name));
        if (!face)
            qFatal("no accessible interface for %s", name);
        return face;
    }

private slots:
    void initTestCase()
    {
        // The events reach the test's update handler as they would a reader.
        QVERIFY2(AccessibilityOn(), "no accessibility bus: run under with-accessibility-bus.sh");
    }

    void init()
    {
        OpenChoicesStore()->clear();
        m_dialogs = FakeDialogs();
    }

    void namesAndDescriptions_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("role");
        QTest::newRow("source picker") << "Command2" << "Elegir archivo" << "Elegir archivo de origen"
                                       << int(QAccessible::Button);
        QTest::newRow("folder picker") << "folder" << "Elegir carpeta" << "Elegir carpeta de destino"
                                       << int(QAccessible::Button);
        QTest::newRow("Convertir says what it does") << "Command1" << "Convertir" << "" << int(QAccessible::Button);
        QTest::newRow("Cancelar says what it does") << "Command3" << "Cancelar" << "" << int(QAccessible::Button);
        QTest::newRow("status line") << "Label9" << "" << "" << int(QAccessible::StatusBar);
        QTest::newRow("channels") << "Channels" << "Canales" << "" << int(QAccessible::Grouping);
        QTest::newRow("logo") << "Image2" << "Logotipo de Velmora" << "" << -1;
    }

    void namesAndDescriptions()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(int, role);
        Form1 form(&m_dialogs, m_noConverter.path());
        QAccessibleInterface *face = seen(form, qPrintable(control));
        QCOMPARE(face->text(QAccessible::Name), name);
        QCOMPARE(face->text(QAccessible::Description), description);
        if (role >= 0)
            QCOMPARE(int(face->role()), role);
    }

    // Every control that takes the focus tells a listener what it is: by a
    // name of its own, or (the lists, whose name is their value on Linux) by
    // a label.
    void everyControlNamed()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto controls = form.centralWidget()->findChildren<QWidget *>();
        int checked = 0;
        for (QWidget *control : controls) {
            if (control->window() != &form || control->focusPolicy() == Qt::NoFocus || control->focusProxy()
                || qobject_cast<QComboBox *>(control->parentWidget()))
                continue;
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
            QVERIFY(face);
            const bool list = face->role() == QAccessible::ComboBox;
            const QString what = list ? LabelsOf(face).value(0) : face->text(QAccessible::Name);
            QVERIFY2(!what.trimmed().isEmpty(), qPrintable(control->objectName()));
            QVERIFY2(what != QLatin1String("..."), qPrintable(control->objectName()));
            ++checked;
        }
        QCOMPARE(checked, 19);
    }

    void labelRelations_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("label");
        QTest::newRow("format list") << "Combo1" << "Formato";
        QTest::newRow("channel pair") << "Channels" << "Canales";
        QTest::newRow("video codec") << "Combo2" << "Codec";
        QTest::newRow("sample rate") << "Combo6" << "Muestras";
    }

    void labelRelations()
    {
        QFETCH(QString, control);
        QFETCH(QString, label);
        Form1 form(&m_dialogs, m_noConverter.path());
        QAccessibleInterface *face = seen(form, qPrintable(control));
        QCOMPARE(LabelsOf(face), QStringList{label});
        // And the other way round: the label names what it labels.
        QAccessibleInterface *labelFace = face->relations(QAccessible::Label).first().first;
        const auto labelled = labelFace->relations(QAccessible::Labelled);
        QCOMPARE(labelled.size(), 1);
        QCOMPARE(labelled.first().first->object(), face->object());
    }

    // Mono and Stereo lie inside the group "Canales" names, where they were
    // on the panel, and still take turns.
    void channelsInTheirGroup()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        for (const char *name : {"Option1", "Option2"}) {
            QAccessibleInterface *holder = seen(form, name)->parent();
            QVERIFY(holder);
            QCOMPARE(holder->text(QAccessible::Name), QStringLiteral("Canales"));
        }
        auto *mono = child<QRadioButton>(form, "Option1");
        auto *stereo = child<QRadioButton>(form, "Option2");
        QWidget *panel = child<QWidget>(form, "Frame2");
        QCOMPARE(mono->mapTo(panel, QPoint(0, 0)), QPoint(80, 96));
        QCOMPARE(stereo->mapTo(panel, QPoint(0, 0)), QPoint(144, 96));
        mono->setChecked(true);
        QVERIFY(!stereo->isChecked());
        stereo->setChecked(true);
        QVERIFY(!mono->isChecked());
    }

    void sourceSummaries_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("toolTipLines");
        QTest::newRow("one: its path, as the box shows it") << 1 << "%1" << 1;
        QTest::newRow("three") << 3 << "clip1.wav, clip2.wav, clip3.wav" << 3;
        QTest::newRow("a thousand")
            << 1000 << "clip1.wav, clip2.wav, clip3.wav, clip4.wav, clip5.wav y 995 más" << 6;
    }

    // The source box is read out whenever it takes the focus: a few names,
    // never the whole list, which the details box gives.
    void sourceSummaries()
    {
        QFETCH(int, count);
        QFETCH(QString, description);
        QFETCH(int, toolTipLines);
        QStringList paths;
        for (int i = 1; i <= count; ++i)
            paths << m_noConverter.filePath(QStringLiteral("clip%1.wav").arg(i));
        Form1 form(&m_dialogs, m_noConverter.path());
        form.OpenSources(paths);

        auto *box = child<QLineEdit>(form, "Text1");
        QCOMPARE(seen(form, "Text1")->text(QAccessible::Description), description.arg(paths.first()));
        QCOMPARE(box->toolTip().split(QLatin1Char('\n')).size(), toolTipLines);
        QCOMPARE(box->toolTip().split(QLatin1Char('\n')).first(), paths.first());

        child<QAction>(form, "details")->trigger();
        QCOMPARE(m_dialogs.details.size(), 1);
        QCOMPARE(m_dialogs.details.first().sources, count > 1 ? paths : QStringList());
        if (count > 1)
            QVERIFY(DetailsText(m_dialogs.details.first()).endsWith(paths.join(QLatin1Char('\n'))));
    }

    void outcomeAnnounced_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("heard");
        QTest::newRow("finished") << "complete" << "Listo";
        QTest::newRow("failed") << "error" << "Unable to locate avformat.dll";
    }

    // The end of a conversion changes a line that never takes the focus; a
    // screen reader hears of it through a name change on the status bar,
    // and the indicator's turning does not chatter in between.
    void outcomeAnnounced()
    {
        QFETCH(QString, outcome);
        QFETCH(QString, heard);
        Form1 form(&m_dialogs, m_noConverter.path());
        AVC *job = child<AVC>(form, "AVC1");
        QObject *status = child<QObject>(form, "Label9");
        AnnouncementRecorder recorder;
        for (int tick = 0; tick < 8; ++tick)
            emit job->Converting();
        QCOMPARE(recorder.NamesOf(status), QStringList{"Por favor Espere..."});

        for (int time = 0; time < 2; ++time) {
            if (outcome == QLatin1String("complete")) {
                emit job->Complete();
            } else {
                QString message = heard;
                emit job->ErrorEvent(message);
            }
        }
        // The same outcome twice is told twice.
        QCOMPARE(recorder.NamesOf(status), (QStringList{"Por favor Espere...", heard, heard}));
        QCOMPARE(seen(form, "Label9")->text(QAccessible::Description), heard);
    }

    void noFocusVisitsTheSourceBox_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("space bar on Convertir") << true;
        QTest::newRow("click on Convertir") << false;
    }

    // Pressing "Convertir" passes the focus straight to "Cancelar": the
    // source box on the way would be read out and show its path selected.
    void noFocusVisitsTheSourceBox()
    {
        QFETCH(bool, keyboard);
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        m_dialogs.files = {{m_noConverter.filePath(QStringLiteral("clip.avi")), QStringLiteral("clip.avi")}};
        const QString out = m_noConverter.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        m_dialogs.folders = {out};
        child<FormButton>(form, "Command2")->click();
        child<FormButton>(form, "folder")->click();
        auto *convert = child<FormButton>(form, "Command1");
        auto *cancel = child<FormButton>(form, "Command3");
        convert->setFocus(Qt::OtherFocusReason);
        EventCounter sourceBox(child<QWidget>(form, "Text1"), QEvent::FocusIn);
        EventCounter cancelButton(cancel, QEvent::FocusIn);
        // The job fails at once here (no converter), so the lock and the
        // return to idle both happen inside the press.
        if (keyboard)
            QTest::keyClick(convert, Qt::Key_Space);
        else
            QTest::mouseClick(convert, Qt::LeftButton, {}, convert->rect().center());
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Unable to locate avformat.dll"));
        QVERIFY(!cancel->isVisible());
        QCOMPARE(sourceBox.count, 0);
        QCOMPARE(cancelButton.count, 1);
    }

    // The details box's text is named, so a reader says what it is reading.
    void detailsTextNamed()
    {
        const std::unique_ptr<QDialog> box =
            MakeDetailsBox(nullptr, {QStringLiteral("Listo"), {}, {}, {QStringLiteral("/v/a.wav"), QStringLiteral("/v/b.wav")}});
        auto *text = box->findChild<QPlainTextEdit *>(QStringLiteral("DetailsText"));
        QVERIFY(text);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(text);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Detalles"));
        QVERIFY(text->toPlainText().endsWith(QLatin1String("Archivos de origen (2):\n/v/a.wav\n/v/b.wav")));
    }
};

QTEST_MAIN(TestForm1Accessible)
#include "tst_form1_accessible.moc"
