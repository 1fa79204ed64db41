/*
 * Takes the window through whole conversions and checks the status line, buttons, title, dialogs
 * and output at each stage. A test queues answers in m_dialogs, has prepare pick the source and
 * folder, clicks Command1, and then waits on the AVC object's signals or the window's state while
 * the event loop serves the process. The folder given to Form1 decides which converter runs: a
 * fake, a file that cannot be started, or the real one. Anything a fake reads from the environment
 * must be set before the click, since a process receives its environment when it starts.
 */
#include "choices.h"
#include "converterlock.h"
#include "fakeconverters.h"
#include "fakedialogs.h"
#include "form1.h"
#include "mediatools.h"
#include "namedchild.h"

#include "engine/avc.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The order is part of what is tested: spinnerTurnsUntilListo expects turn i to show entry i % 4.
const QStringList Turn{"Por favor Espere...-", "Por favor Espere...\\", "Por favor Espere...|",
                       "Por favor Espere.../"};

} // namespace

/// The window driving real processes: fake converters that talk, hang or
/// fail, and the real converter on a generated clip.
class TestForm1Conversion : public QObject
{
    Q_OBJECT

private:
    // Held from before the first test until the end: see ConverterProcessesLock.
    ConverterProcessesLock m_converterLock;
    QTemporaryDir m_work;
    FakeDialogs m_dialogs;
    QString m_source;
    // Shared by all the tests, so a destination left here by one would bring up the replace
    // question in another.
    QString m_outFolder;

    /// Picks the source and the folder, so that "Convertir" starts at once.
    void prepare(Form1 &form, const QString &source)
    {
        m_dialogs.files = {{source, QFileInfo(source).fileName()}};
        m_dialogs.folders = {m_outFolder};
        // click() is called on the buttons directly, with no mouse events, so the window need not
        // be active.
        child<FormButton>(form, "Command2")->click();
        child<FormButton>(form, "folder")->click();
    }

    // A failed check leaves only this helper: the test is marked as failed but its remaining lines
    // still run. cancelEnabled is true while the job runs freely and false between the cancel
    // click and the job's end.
    void checkConverting(Form1 &form, bool cancelEnabled)
    {
        QVERIFY(!child<FormButton>(form, "Command1")->isEnabled());
        QVERIFY(!child<FormButton>(form, "Command2")->isEnabled());
        QVERIFY(child<FormButton>(form, "Command3")->isVisibleTo(&form));
        QCOMPARE(child<FormButton>(form, "Command3")->isEnabled(), cancelEnabled);
        // The job polls with the window's Timer1.
        QVERIFY(child<QTimer>(form, "Timer1")->isActive());
        // The folder picker and the format list stay usable.
        QVERIFY(child<FormButton>(form, "folder")->isEnabled());
        QVERIFY(child<QComboBox>(form, "Combo1")->isEnabled());
    }

    void checkIdle(Form1 &form)
    {
        QVERIFY(child<FormButton>(form, "Command1")->isEnabled());
        QVERIFY(child<FormButton>(form, "Command2")->isEnabled());
        QVERIFY(child<FormButton>(form, "Command3")->isHidden());
        // Cancelling disables this button, so it must be enabled again, although hidden, for the
        // next conversion.
        QVERIFY(child<FormButton>(form, "Command3")->isEnabled());
        QVERIFY(!child<QTimer>(form, "Timer1")->isActive());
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
        OpenChoicesStore()->clear();
    }

    void init()
    {
        // Dialog calls and answers left by the previous test, or by the previous data row, must
        // not reach this one.
        m_dialogs = FakeDialogs();
    }

    void spinnerTurnsUntilListo()
    {
        Form1 form(&m_dialogs, fakeFolder("talk"));
        form.show();
        prepare(form, m_source);
        AVC *job = child<AVC>(form, "AVC1");
        QLabel *status = child<QLabel>(form, "Label9");
        QStringList seen;
        // Ends the connection below when it is destroyed. Being declared after `seen`, it goes
        // first, so the lambda can never append to a list that no longer exists.
        QObject scope;
        // Connected after the window's own handler, so it sees the new text.
        connect(job, &AVC::Converting, &scope, [&] { seen.append(status->text()); });
        QSignalSpy done(job, &AVC::Complete);

        // The fake talks until this file appears: once the indicator has
        // turned past the slash, however long the polls take on a busy machine.
        const QString stopFile = m_work.filePath(QStringLiteral("stop talking"));
        // Set before the first click, because the converter gets its copy of the environment when
        // it starts.
        qputenv("VELMORA_FAKE_STOP", QFile::encodeName(stopFile));
        // Runs on every way out, including a failed check, so the fakes of later tests do not see
        // this variable.
        const auto restoreEnvironment = qScopeGuard([] { qunsetenv("VELMORA_FAKE_STOP"); });

        // Every conversion starts its indicator from the hyphen.
        for (int run = 0; run < 2; ++run) {
            // The file left by the first run would tell the second run's fake to stop straight
            // away.
            QFile::remove(stopFile);
            seen.clear();
            // The spy keeps counting over both runs, so each run is checked as one more than the
            // count before it.
            const int finished = done.count();
            child<FormButton>(form, "Command1")->click();
            checkConverting(form, true);
            // Five turns are the four signs and the return to the first. The second condition ends
            // the wait early when the conversion stops by itself, instead of using up all of
            // Patience.
            QTRY_VERIFY_WITH_TIMEOUT(seen.count() >= 5 || child<FormButton>(form, "Command1")->isEnabled(), Patience);
            QFile stop(stopFile);
            QVERIFY(stop.open(QIODevice::WriteOnly));
            // The file's existence is the signal; it stays empty.
            stop.close();
            // Back to idle: through Complete, or through an error that the status line then shows.
            QTRY_VERIFY_WITH_TIMEOUT(child<FormButton>(form, "Command1")->isEnabled(), Patience);
            QCOMPARE(status->text(), QStringLiteral("Listo"));
            QCOMPARE(done.count(), finished + 1);
            checkIdle(form);
            // Asked again because the wait above also ends when the button comes back before five
            // turns.
            QVERIFY2(seen.count() >= 5, qPrintable(seen.join(QLatin1Char(' '))));
            // Turns 0 to 3 show hyphen, backslash, bar and slash; turn 4 gives 4 % 4 = 0, the
            // hyphen again.
            for (int i = 0; i < seen.count(); ++i)
                QCOMPARE(seen.at(i), Turn[i % 4]);
        }
    }

    // A cancelled conversion is not reported as done; the next one that
    // ends by itself is.
    void cancelEndsInCancelado()
    {
        const QString stopFile = m_work.filePath(QStringLiteral("stop after cancel"));
        // With the file absent, the first conversion can end only by being cancelled.
        QFile::remove(stopFile);
        qputenv("VELMORA_FAKE_STOP", QFile::encodeName(stopFile));
        const auto restoreEnvironment = qScopeGuard([] { qunsetenv("VELMORA_FAKE_STOP"); });

        Form1 form(&m_dialogs, fakeFolder("talk"));
        form.show();
        prepare(form, m_source);
        AVC *job = child<AVC>(form, "AVC1");
        QSignalSpy turns(job, &AVC::Converting);
        QSignalSpy done(job, &AVC::Complete);

        child<FormButton>(form, "Command1")->click();
        QVERIFY(turns.wait(Patience));
        checkConverting(form, true);
        child<FormButton>(form, "Command3")->click();
        // The click only asks for the end: right after it the window is still converting, but with
        // "Cancelar" disabled so that it cannot be pressed twice.
        checkConverting(form, false);
        QVERIFY(done.wait(Patience));
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Cancelado"));
        checkIdle(form);

        // The same form and job run again with the same picks, so a cancelled mark left over from
        // the first run would show up as "Cancelado" below.
        child<FormButton>(form, "Command1")->click();
        QVERIFY(turns.wait(Patience));
        QFile stop(stopFile);
        QVERIFY(stop.open(QIODevice::WriteOnly));
        stop.close();
        QVERIFY(done.wait(Patience));
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Listo"));
        checkIdle(form);
    }

    // Progress reported during a real run of the job: panel and title follow
    // it, and the plain title is back once the conversion ends.
    void progressDuringConversion()
    {
        Form1 form(&m_dialogs, fakeFolder("hang"));
        form.show();
        prepare(form, m_source);
        AVC *job = child<AVC>(form, "AVC1");
        QSignalSpy turns(job, &AVC::Converting);
        child<FormButton>(form, "Command1")->click();
        QVERIFY(turns.wait(Patience));

        // Fixed numbers give exact texts: 12,600,000 of 30,000,000 microseconds is 42 %, and
        // 12,000 milliseconds left is 0:12.
        ConversionProgress p;
        p.convertedUs = 12'600'000;
        p.durationUs = 30'000'000;
        p.remainingMs = 12'000;
        // Emitted by hand on the window's own job. The window's handler runs before emit returns,
        // so the texts can be compared at once.
        emit job->Progress(p);
        QCOMPARE(form.windowTitle(), QStringLiteral("42 % - Convertidor Velmora 1.0"));
        QCOMPARE(child<QLabel>(form, "ProgressText")->text(), QStringLiteral("42 % · quedan 0:12"));
        // One more turn after the progress shows that the indicator goes on in the status line
        // beside it.
        QVERIFY(turns.wait(Patience));
        QVERIFY(child<QLabel>(form, "Label9")->text().startsWith(QLatin1String("Por favor Espere...")));

        QSignalSpy done(job, &AVC::Complete);
        child<FormButton>(form, "Command3")->click();
        QVERIFY(done.wait(Patience));
        QCOMPARE(form.windowTitle(), QStringLiteral("Convertidor Velmora 1.0"));
        QVERIFY(child<QLabel>(form, "ProgressText")->text().isEmpty());
        checkIdle(form);
    }

    // An existing destination is replaced only when the user says so.
    void replaceQuestion_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("answer");
        QTest::newRow("existing file, Sí") << true << true;
        QTest::newRow("existing file, No") << true << false;
        // No question comes up in this row, so its answer is never used and the conversion must
        // start in spite of the false.
        QTest::newRow("no file, no question") << false << false;
    }

    void replaceQuestion()
    {
        QFETCH(bool, exists);
        QFETCH(bool, answer);
        // The default format makes an .avi named after the source.
        const QString destination = m_outFolder + QStringLiteral("/source.avi");
        // The file made by the previous row would turn "no file" into an existing one.
        QFile::remove(destination);
        if (exists) {
            QFile file(destination);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the user's own file");
        }

        Form1 form(&m_dialogs, fakeFolder("hang"));
        form.show();
        prepare(form, m_source);
        // Forgets the two pickers opened by prepare, so that calls[0] is the replace question.
        m_dialogs.calls.clear();
        m_dialogs.answers = {answer};
        AVC *job = child<AVC>(form, "AVC1");
        child<FormButton>(form, "Command1")->click();

        if (exists) {
            // This must hold before calls[0] is read: with no call recorded there would be no
            // first element.
            QCOMPARE(m_dialogs.kinds(), QStringList{QStringLiteral("ask")});
            QCOMPARE(m_dialogs.calls[0].title, QStringLiteral("Reemplazar archivo"));
            QVERIFY2(m_dialogs.calls[0].prompt.contains(destination), qPrintable(m_dialogs.calls[0].prompt));
            QVERIFY(m_dialogs.calls[0].prompt.contains(QStringLiteral("¿Desea reemplazarlo?")));
        } else {
            QVERIFY(m_dialogs.calls.isEmpty());
        }

        if (exists && !answer) {
            // Nothing started: idle as before, the file untouched.
            QVERIFY(!job->isRunning());
            checkIdle(form);
            QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Loaded source.avi"));
            QFile file(destination);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Comparing the content, not just the existence, shows that the file was neither
            // emptied nor rewritten.
            QCOMPARE(file.readAll(), QByteArray("the user's own file"));
            return;
        }
        QVERIFY(job->isRunning());
        checkConverting(form, true);
        // The fake hangs, so Complete can come only from the cancel below and the spy is in time.
        QSignalSpy done(job, &AVC::Complete);
        child<FormButton>(form, "Command3")->click();
        QVERIFY(done.wait(Patience));
        checkIdle(form);
    }

    // The About box blocks the window's input, not its conversion.
    void conversionGoesOnUnderAboutBox()
    {
        Form1 form(&m_dialogs, fakeFolder("hang"));
        form.show();
        prepare(form, m_source);
        AVC *job = child<AVC>(form, "AVC1");
        QSignalSpy turns(job, &AVC::Converting);
        child<FormButton>(form, "Command1")->click();
        QVERIFY(turns.wait(Patience));

        QStringList seenUnderBox;
        // Has to be set before the trigger, which does not return while the box is open. The box's
        // own event loop then fires the timer, and the lambda runs underneath it.
        QTimer::singleShot(0, &form, [&] {
            QWidget *box = QApplication::activeModalWidget();
            QSignalSpy more(job, &AVC::Converting);
            // Without a box, or when a turn fails to come, the loop stops short and the count
            // checked after the trigger is below two.
            for (int i = 0; i < 2 && box && more.wait(Patience); ++i)
                seenUnderBox.append(child<QLabel>(form, "Label9")->text());
            // Closing the box lets the trigger below return; left open, it would hold up the test
            // for good.
            if (box)
                box->close();
        });
        child<QAction>(form, "about")->trigger();
        QCOMPARE(seenUnderBox.count(), 2);
        // Two turns in a row never show the same sign, so equal texts would mean an indicator that
        // stands still.
        QVERIFY(seenUnderBox[0] != seenUnderBox[1]);
        QVERIFY(seenUnderBox[0].startsWith(QLatin1String("Por favor Espere...")));

        QSignalSpy done(job, &AVC::Complete);
        child<FormButton>(form, "Command3")->click();
        QVERIFY(done.wait(Patience));
        checkIdle(form);
    }

    void converterErrorsShowInStatusLine_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("shown");
        QTest::newRow("converter exits with a code")
            << "fail" << "source.avi no se pudo convertir al formato AVI (MPEG4-XviD-Best Quality); el motivo está en Detalles";
        QTest::newRow("converter cannot be started") << "unstartable" << "Unable to start avformat.dll";
    }

    void converterErrorsShowInStatusLine()
    {
        QFETCH(QString, setup);
        QFETCH(QString, shown);
        QString folder;
        if (setup == QLatin1String("unstartable")) {
            folder = m_work.filePath(QStringLiteral("unstartable"));
            QVERIFY(QDir().mkpath(folder));
            QFile converter(folder + QStringLiteral("/avformat.dll"));
            QVERIFY(converter.open(QIODevice::WriteOnly));
            converter.write("plain text, not a program");
            // The file can be found but not run: it has no execute permission and holds no
            // program. It is closed at the end of this block, before the window looks for it.
            converter.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } else {
            folder = fakeFolder(setup.toLatin1().constData());
        }
        Form1 form(&m_dialogs, folder);
        form.show();
        prepare(form, m_source);
        child<FormButton>(form, "Command1")->click();
        // Waits for the text itself, since a conversion that fails ends through an error and not
        // necessarily through Complete.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(form, "Label9")->text(), shown, Patience);
        checkIdle(form);
    }

    void realConversion()
    {
        const QString converter = QStringLiteral(VELMORA_BIN_DIR "/avformat.dll");
        // A missing tool fails the test instead of skipping it, so a run without the real
        // converter cannot pass unnoticed.
        if (!QFileInfo(converter).isExecutable())
            QFAIL("the converter avformat.dll is not built");
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QFAIL("ffmpeg is needed to make the test clip");

        const QString clip = m_work.filePath(QStringLiteral("clip.mpg"));
        MediaTools::ClipSpec shape;
        shape.videoSize = QSize(160, 120);
        shape.videoCodec = QStringLiteral("mpeg1video");
        shape.audioCodec = QStringLiteral("mp2");
        const MediaTools::ToolRun made = MediaTools::MakeClip(clip, shape);
        QVERIFY2(made.succeeded, made.errors.constData());

        Form1 form(&m_dialogs, QStringLiteral(VELMORA_BIN_DIR));
        form.show();
        auto *format = child<QComboBox>(form, "Combo1");
        // findText gives -1 for an unknown format, and setting -1 leaves nothing selected, which
        // the next check catches.
        format->setCurrentIndex(format->findText(QStringLiteral("AVI (MPEG4-XviD-Best Quality)")));
        QVERIFY(format->currentIndex() >= 0);
        prepare(form, clip);
        // A file of that name is there already, and the user lets it go.
        const QString destination = m_outFolder + QStringLiteral("/clip.avi");
        {
            QFile old(destination);
            QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("an older file");
        }
        m_dialogs.answers = {true};
        QSignalSpy done(child<AVC>(form, "AVC1"), &AVC::Complete);
        // A failed conversion ends the wait at once and says why.
        int failures = 0;
        // Declared after `failures`, so the connection ends before the counter it writes to goes
        // away.
        QObject scope;
        connect(child<AVC>(form, "AVC1"), &AVC::ErrorEvent, &scope, [&failures](QString &) { ++failures; });
        child<FormButton>(form, "Command1")->click();
        // Longer than the other waits because a real clip is encoded here. Either outcome ends it,
        // and the status text checked next tells which one it was.
        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty() || failures > 0, 4 * Patience);
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Listo"));
        checkIdle(form);
        // Only looks for the question among the calls, because the two pickers opened by prepare
        // are still recorded here.
        QVERIFY(m_dialogs.kinds().contains(QStringLiteral("ask")));

        const QFileInfo output(destination);
        QVERIFY2(output.exists(), qPrintable(output.filePath()));
        // The older file held 13 bytes, so a size above 1000 cannot be that file left in place.
        QVERIFY(output.size() > 1000);
        QFile file(output.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An AVI file is a RIFF container and begins with these four letters.
        QCOMPARE(file.read(4), QByteArray("RIFF"));
    }
};

QTEST_MAIN(TestForm1Conversion)
#include "tst_form1_conversion.moc"
