/*
 * Drives the window through signals emitted by hand on its AVC child and reads back the title,
 * panel widgets, status line and details box. The window tests each build a fresh Form1 on the
 * shared FakeDialogs, show it, look its parts up by object name and emit Progress, Converting,
 * Complete or ErrorEvent. The checks come straight after the emit with no wait, so they rely on
 * the window having reacted by the time emit returns. detailsText needs no window: it calls
 * DetailsText directly and compares the string.
 */
#include "fakedialogs.h"
#include "form1.h"
#include "namedchild.h"
#include "statusline.h"

#include "engine/avc.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

/// What the window shows of a conversion's progress and outcome, driven by
/// the job's own signals: no converter runs here.
class TestForm1Outcome : public QObject
{
    Q_OBJECT

private:
    // Nothing is put in this folder. Each window gets its path as second argument, and the folder
    // lasts until the test object goes.
    QTemporaryDir m_noConverter;
    // Windows hold this object's address. Each Form1 is local to its test, so none outlives it.
    FakeDialogs m_dialogs;

    // Turns milliseconds into the microseconds that two of the fields take; remainingMs goes
    // through unscaled. report(12'600, 30'000, 12'000) gives convertedUs 12600000, durationUs
    // 30000000 and remainingMs 12000.
    static ConversionProgress report(qint64 convertedMs, qint64 durationMs, qint64 remainingMs)
    {
        ConversionProgress p;
        p.convertedUs = convertedMs * 1000;
        // A negative duration means none is known and becomes exactly -1; plain scaling would make
        // -1 into -1000.
        p.durationUs = durationMs < 0 ? -1 : durationMs * 1000;
        p.remainingMs = remainingMs;
        return p;
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so the dialog
    // counts checked below start from zero.
    void init()
    {
        m_dialogs = FakeDialogs();
    }

    void progressInPanelAndTitle()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        AVC *job = child<AVC>(form, "AVC1");
        auto *bar = child<QProgressBar>(form, "ProgressBar");
        auto *text = child<QLabel>(form, "ProgressText");
        // A child of a window not yet shown is never visible, so this check says something only
        // after show().
        QVERIFY(!bar->isVisible());
        QVERIFY(text->text().isEmpty());

        // 12600 of 30000 ms is 42 %. At that point 17.4 s of the source are left, yet the label
        // must say 0:12: the time shown is the reported remainingMs, not a subtraction.
        emit job->Progress(report(12'600, 30'000, 12'000));
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 42);
        QCOMPARE(text->text(), QStringLiteral("42 % · quedan 0:12"));
        QCOMPARE(form.windowTitle(), QStringLiteral("42 % - Convertidor Velmora 1.0"));

        // The wait indicator turns on as before, beside the progress.
        emit job->Converting();
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Por favor Espere...-"));
        // Converting carries no figures, so the title must keep those of the last report.
        QCOMPARE(form.windowTitle(), QStringLiteral("42 % - Convertidor Velmora 1.0"));

        // Without a duration: time converted, and a bar that claims no fraction.
        emit job->Progress(report(35'400, -1, -1));
        // With minimum and maximum both 0, QProgressBar shows a busy indicator instead of a share.
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(text->text(), QStringLiteral("0:35 convertidos"));
        QCOMPARE(form.windowTitle(), QStringLiteral("0:35 convertidos - Convertidor Velmora 1.0"));
    }

    void idleAgainAfterTheEnd_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::newRow("complete") << false;
        QTest::newRow("error") << true;
    }

    void idleAgainAfterTheEnd()
    {
        QFETCH(bool, failed);
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        AVC *job = child<AVC>(form, "AVC1");
        // Gives the window a bar, a text and a title prefix to clear; without it the checks below
        // would pass on a window that had never changed.
        emit job->Progress(report(12'600, 30'000, 12'000));
        if (failed) {
            QString message = QStringLiteral("Conversion failed (exit code 1): No space left on device");
            emit job->ErrorEvent(message);
        } else {
            emit job->Complete();
        }
        QCOMPARE(form.windowTitle(), QStringLiteral("Convertidor Velmora 1.0"));
        QVERIFY(!child<QProgressBar>(form, "ProgressBar")->isVisible());
        QVERIFY(child<QLabel>(form, "ProgressText")->text().isEmpty());
    }

    // The progress sits where nothing the window is known by stands.
    void progressCoversNoControl()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        emit child<AVC>(form, "AVC1")->Progress(report(1'000, 30'000, 29'000));
        QWidget *panel = child<QWidget>(form, "Frame5");
        for (const char *added : {"ProgressBar", "ProgressText"}) {
            const QWidget *widget = child<QWidget>(form, added);
            // geometry() is in the parent's coordinates, so comparing it with the panel's rect()
            // makes sense only when the panel is the parent.
            QCOMPARE(widget->parentWidget(), panel);
            QVERIFY2(panel->rect().contains(widget->geometry()), added);
            for (const char *name : {"Label15", "Label9", "Combo1", "Command3", "Command1"})
                QVERIFY2(!widget->geometry().intersects(child<QWidget>(form, name)->geometry()),
                         qPrintable(QStringLiteral("%1 over %2").arg(QLatin1String(added), QLatin1String(name))));
        }
        // Clear of the frame lines too, the bottom one at 112 and the right one at 280.
        QVERIFY(child<QWidget>(form, "ProgressText")->geometry().right() < 280);
    }

    void statusLineKeepsWholeText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("elided");
        QTest::newRow("fits") << "Listo" << "Listo" << false;
        // The file first, the cause last in Spanish: eliding the middle keeps both.
        QTest::newRow("read-only folder")
            << "Conversion failed (exit code 1): /home/someone/videos/rodir/clip.avi: Read-only file system"
            << "holiday in the mountains, the whole summer of 2026.avi no se pudo convertir: la carpeta de destino es de "
               "solo lectura"
            << true;
    }

    void statusLineKeepsWholeText()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QFETCH(bool, elided);
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        // The expected sentence starts with this file's name, not with the clip.avi path inside
        // the raw message.
        form.OpenSources({QStringLiteral("/videos/holiday in the mountains, the whole summer of 2026.avi")});
        emit child<AVC>(form, "AVC1")->ErrorEvent(message);
        // From here on message holds the sentence the window should show, no longer the text sent
        // with the signal.
        message = expected;

        auto *status = child<StatusLine>(form, "Label9");
        QCOMPARE(status->text(), message);
        QCOMPARE(status->toolTip(), message);
        QCOMPARE(status->accessibleDescription(), message);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(status);
        QVERIFY(accessible);
        // Asks through the accessibility interface as well, which is what a screen reader gets,
        // not just the widget's property.
        QCOMPARE(accessible->text(QAccessible::Description), message);

        const QString shown = status->ShownText();
        // Checks both directions: the short row must be shown unchanged, the long one must really
        // be shortened.
        QCOMPARE(shown != message, elided);
        QVERIFY(status->fontMetrics().horizontalAdvance(shown) <= status->contentsRect().width());
        if (elided) {
            // Elided in the middle: the start and the cause at the end both show.
            QVERIFY2(shown.startsWith(QLatin1String("holiday")), qPrintable(shown));
            QVERIFY2(shown.endsWith(QLatin1String("solo lectura")), qPrintable(shown));
        }
    }

    void detailsBox_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click on the status line") << "click";
        QTest::newRow("Archivo > Detalles") << "menu";
        QTest::newRow("Ctrl+D, the focus in the format list") << "shortcut";
    }

    void detailsBox()
    {
        QFETCH(QString, how);
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        form.activateWindow();
        // Keyboard shortcuts fire only in an active window, so the Ctrl+D row depends on this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        AVC *job = child<AVC>(form, "AVC1");
        QString message = QStringLiteral("Conversion failed (exit code 1): Specified sample rate 41000 is not supported");
        emit job->ErrorEvent(message);

        if (how == QLatin1String("menu")) {
            QAction *details = child<QAction>(form, "details");
            QCOMPARE(details->text(), QStringLiteral("&Detalles"));
            details->trigger();
        } else if (how == QLatin1String("shortcut")) {
            QWidget *formats = child<QWidget>(form, "Combo1");
            // Puts the focus away from the status line, in a control that handles keys itself, to
            // show that the shortcut still gets through.
            formats->setFocus(Qt::OtherFocusReason);
            QTest::keySequence(formats, DetailsShortcut);
        } else {
            QTest::mouseClick(child<StatusLine>(form, "Label9"), Qt::LeftButton);
        }
        // Comparing the whole list also rules out any other dialog opening along the way.
        QCOMPARE(m_dialogs.kinds(), QStringList{QStringLiteral("details")});
        QCOMPARE(m_dialogs.details.count(), 1);
        // The window's sentence, then the converter's own words.
        QCOMPARE(m_dialogs.details[0].message,
                 child<StatusLine>(form, "Label9")->text() + QStringLiteral("\nMensaje del convertidor: ") + message);
        QVERIFY2(child<StatusLine>(form, "Label9")->text().contains(QLatin1String("no acepta una de las opciones")),
                 qPrintable(child<StatusLine>(form, "Label9")->text()));
        QCOMPARE(m_dialogs.details[0].outputTail, job->OutputTail());

        // A press that ends outside the line is no click.
        QWidget *status = child<StatusLine>(form, "Label9");
        QTest::mousePress(status, Qt::LeftButton);
        // The point is relative to the status line, so (-5, -5) lies above and to the left of it.
        // The count stays at the 1 left by the opening above.
        QTest::mouseRelease(status, Qt::LeftButton, {}, QPoint(-5, -5));
        QCOMPARE(m_dialogs.details.count(), 1);
    }

    void detailsText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("outputTail");
        QTest::addColumn<QStringList>("unconverted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing written") << "Listo" << QStringList() << QStringList()
                                         << "Listo\n\nEl convertidor no escribió nada.";
        QTest::newRow("converter's last lines")
            << "Conversion failed (exit code 1): Unknown encoder 'vc9'"
            << QStringList{"Input #0, avi", "Unknown encoder 'vc9'"} << QStringList()
            << "Conversion failed (exit code 1): Unknown encoder 'vc9'\n\n"
               "Últimas líneas del convertidor:\nInput #0, avi\nUnknown encoder 'vc9'";
        // The output tail is empty here too, but the sentence about a converter that wrote nothing
        // must not appear once there are unconverted files to list.
        QTest::newRow("files of a queue not converted")
            << "11 convertidos, 1 con error, 1 omitido" << QStringList()
            << QStringList{"/v/bad.avi: Conversion failed (exit code 1): Invalid data", "/v/b.avi: The destination exists"}
            << "11 convertidos, 1 con error, 1 omitido\n\nArchivos no convertidos:\n"
               "/v/bad.avi: Conversion failed (exit code 1): Invalid data\n/v/b.avi: The destination exists";
    }

    void detailsText()
    {
        QFETCH(QString, message);
        QFETCH(QStringList, outputTail);
        QFETCH(QStringList, unconverted);
        QFETCH(QString, expected);
        // The braces fill the argument by position, so their order must follow the order of its
        // fields; the fourth stays empty in all rows.
        QCOMPARE(DetailsText({message, outputTail, unconverted, {}}), expected);
    }
};

// Supplies main() with the application object that widgets need. The moc file has to be included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestForm1Outcome)
#include "tst_form1_outcome.moc"
