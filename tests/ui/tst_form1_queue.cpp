#include "choices.h"
#include "conversionqueue.h"
#include "converterlock.h"
#include "testfiles.h"
#include "fakedialogs.h"
#include "form1.h"
#include "projecttranslations.h"
#include "formbutton.h"
#include "namedchild.h"
#include "processstate.h"
#include "queue/queuestate.h"
#include "statusline.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <map>

namespace {

/// How long a test waits for a queue to end: for a slow, loaded machine.
constexpr int Patience = 60000;

/// Drops `paths` on `target` as a file manager would: enter, move, drop.
/// Returns whether the drop was taken.
bool dropOn(QWidget *target, const QStringList &paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    // A file manager offers the names as text too; a text box must not paste them.
    mime.setText(paths.join(QLatin1Char('\n')));
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

/// The most converters that ran at one moment, and every converter's process
/// id, from the fake converter's log of "start PID NS" and "stop PID NS".
struct ConverterLog
{
    int mostAtOnce = 0;
    QList<qint64> pids;

    static ConverterLog read(const QString &path)
    {
        std::multimap<qint64, int> events;
        ConverterLog log;
        for (const QByteArray &line : readFile(path).split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() != 3)
                continue;
            const bool start = words[0] == "start";
            events.emplace(words[2].toLongLong(), start ? 1 : -1);
            if (start)
                log.pids << words[1].toLongLong();
        }
        int running = 0;
        for (const auto &[time, change] : events) {
            running += change;
            log.mostAtOnce = std::max(log.mostAtOnce, running);
        }
        return log;
    }
};

} // namespace

/// The window converting several sources: picked together, dropped as files
/// or a folder, against a fake converter that converts, sleeps, fails or
/// hangs as each source's first word says.
class TestForm1Queue : public QObject
{
    Q_OBJECT

private:
    // A cancel must reach no other test's converter: see ConverterProcessesLock.
    ConverterProcessesLock m_converterLock;
    QTemporaryDir m_work;
    FakeDialogs m_dialogs;
    QString m_in;
    QString m_out;
    QString m_log;

    QString source(const QString &name, const QByteArray &content)
    {
        const QString path = QDir(m_in).filePath(name);
        if (!writeFile(path, content))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QString output(const QString &sourceName) const
    {
        // "MP3 Sound (MP3)" cuts the source's last four characters and adds ".mp3".
        return QDir(m_out).filePath(sourceName.chopped(4) + QStringLiteral(".mp3"));
    }

    /// A window with `jobs` side by side, converting to MP3 into the out folder.
    std::unique_ptr<Form1> window(int jobs)
    {
        {
            const std::unique_ptr<QSettings> store = OpenChoicesStore();
            store->clear();
            store->setValue(QStringLiteral("Options/Op1"), QStringLiteral("MP3 Sound (MP3)"));
            store->setValue(QStringLiteral("Queue/Jobs"), QString::number(jobs));
        }
        auto form = std::make_unique<Form1>(&m_dialogs, QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
        form->show();
        m_dialogs.folders = {m_out};
        child<FormButton>(*form, "folder")->click();
        return form;
    }

    static bool idle(const Form1 &form) { return child<FormButton>(form, "Command1")->isEnabled(); }

    static QString status(const Form1 &form) { return child<StatusLine>(form, "Label9")->text(); }

private slots:
    void initTestCase()
    {
        // As the window's program does, so that counts read "1 convertido".
        QVERIFY(InstallWindowTranslations(*QCoreApplication::instance()));
        QVERIFY(m_work.isValid());
        m_log = m_work.filePath(QStringLiteral("converters.log"));
        qputenv("VELMORA_FAKE_LOG", QFile::encodeName(m_log));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_work.filePath(QStringLiteral("state"))));
        QCOMPARE(velmora::QueueStatePath(), m_work.filePath(QStringLiteral("state/Velmora/queue.json")));
    }

    void init()
    {
        m_dialogs = FakeDialogs();
        m_in = m_work.filePath(QStringLiteral("in/%1").arg(QTest::currentTestFunction()));
        m_out = m_work.filePath(QStringLiteral("out/%1").arg(QTest::currentTestFunction()));
        QDir(m_in).removeRecursively();
        QDir(m_out).removeRecursively();
        QVERIFY(QDir().mkpath(m_in));
        QVERIFY(QDir().mkpath(m_out));
        QFile::remove(m_log);
        // A window a test left running keeps its state for the next start.
        QFile::remove(velmora::QueueStatePath());
    }

    // Picked together: the box names the first and how many more, the
    // tooltip every file; all convert, never more at once than the setting.
    void severalPicked_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("two side by side") << 2;
    }

    void severalPicked()
    {
        QFETCH(int, jobs);
        const std::unique_ptr<Form1> form = window(jobs);
        QList<PickedFile> picked;
        QStringList paths;
        for (const char *name : {"clip.mp4", "b.wav", "c.avi", "d.avi"}) {
            paths << source(QString::fromLatin1(name), "sleep 400");
            picked.append({paths.last(), QString::fromLatin1(name)});
        }
        m_dialogs.fileLists = {picked};
        child<FormButton>(*form, "Command2")->click();

        auto *box = child<QLineEdit>(*form, "Text1");
        QCOMPARE(box->text(), QStringLiteral("clip.mp4 (y 3 más)"));
        QCOMPARE(box->toolTip(), paths.join(QLatin1Char('\n')));
        QCOMPARE(status(*form), QStringLiteral("Loaded clip.mp4 (y 3 más)"));

        QStringList titles;
        QStringList statuses;
        // The status line is set just before the title.
        connect(form.get(), &QWidget::windowTitleChanged, form.get(), [&](const QString &title) {
            titles << title;
            statuses << status(*form);
        });
        child<FormButton>(*form, "Command1")->click();
        QVERIFY(!idle(*form));
        QVERIFY(child<FormButton>(*form, "Command3")->isVisibleTo(form.get()));
        QTRY_VERIFY_WITH_TIMEOUT(child<QProgressBar>(*form, "ProgressBar")->isVisibleTo(form.get()), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), Patience);

        QCOMPARE(status(*form), QStringLiteral("4 convertidos"));
        for (const QString &path : paths)
            QVERIFY2(readFile(output(QFileInfo(path).fileName())).startsWith("converted from " + QFile::encodeName(path)),
                     qPrintable(path));
        QCOMPARE(ConverterLog::read(m_log).mostAtOnce, jobs);

        // Which file of how many and the whole queue's share, in the title and the status line.
        const QRegularExpression titleShape(QStringLiteral("^[0-4] de 4 · \\d{1,3} % - Convertidor Velmora 1\\.0$"));
        QVERIFY(!titles.isEmpty());
        for (const QString &title : titles.mid(0, titles.size() - 1))
            QVERIFY2(titleShape.match(title).hasMatch(), qPrintable(title));
        QCOMPARE(titles.last(), QStringLiteral("Convertidor Velmora 1.0"));
        // The counter counts finished files: none while the first ones run.
        QVERIFY2(statuses.contains(QStringLiteral("0 de 4 · 0 %")), qPrintable(statuses.join(" | ")));
        QVERIFY(!child<QProgressBar>(*form, "ProgressBar")->isVisibleTo(form.get()));
    }

    // A folder gives the media files inside it and its subfolders, whichever
    // control it is dropped on, and their outputs keep its tree under the
    // destination; a text box does not paste the names.
    void droppedFolder_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("on the window") << "Form1";
        QTest::newRow("on the source box") << "Text1";
        QTest::newRow("on a typed list") << "Combo2";
    }

    void droppedFolder()
    {
        QFETCH(QString, target);
        const std::unique_ptr<Form1> form = window(2);
        const QString a = source(QStringLiteral("a10.avi"), "convert");
        const QString b = source(QStringLiteral("a9.MP3"), "convert");
        source(QStringLiteral("notes.txt"), "fail");
        QVERIFY(QDir(m_in).mkpath(QStringLiteral("inner.avi")));
        const QString deeper = source(QStringLiteral("inner.avi/deeper.avi"), "convert");

        QWidget *on = target == QLatin1String("Form1") ? form.get() : form->findChild<QWidget *>(target);
        QVERIFY(on);
        auto *codec = child<QComboBox>(*form, "Combo2");
        const QString codecText = codec->currentText();
        QVERIFY(dropOn(on, {m_in}));
        QCOMPARE(codec->currentText(), codecText);

        auto *box = child<QLineEdit>(*form, "Text1");
        QCOMPARE(box->text(), QStringLiteral("a9.MP3 (y 2 más)"));
        QCOMPARE(box->toolTip(), QStringList({b, a, deeper}).join(QLatin1Char('\n')));

        child<FormButton>(*form, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), Patience);
        QCOMPARE(status(*form), QStringLiteral("3 convertidos"));
        const QDir tree(QDir(m_out).filePath(QFileInfo(m_in).fileName()));
        QCOMPARE(tree.entryList(QDir::Files, QDir::Name), (QStringList{"a10.mp3", "a9.mp3"}));
        QVERIFY(readFile(tree.filePath(QStringLiteral("inner.avi/deeper.mp3"))).startsWith("converted from"));
        QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList());
    }

    // A dropped folder of one file still gives it its folder; two dropped
    // folders of one name would write one output twice: the second file is
    // refused, and the details name both sources.
    void droppedFoldersOfOneName()
    {
        const std::unique_ptr<Form1> form = window(1);
        QVERIFY(QDir(m_in).mkpath(QStringLiteral("x/album")));
        QVERIFY(QDir(m_in).mkpath(QStringLiteral("y/album")));
        const QString first = source(QStringLiteral("x/album/song.wav"), "convert");
        QVERIFY(dropOn(form.get(), {QDir(m_in).filePath(QStringLiteral("x/album"))}));
        QCOMPARE(child<QLineEdit>(*form, "Text1")->text(), first);
        child<FormButton>(*form, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), Patience);
        QCOMPARE(status(*form), QStringLiteral("1 convertido"));
        const QString output = QDir(m_out).filePath(QStringLiteral("album/song.mp3"));
        QVERIFY(readFile(output).startsWith("converted from"));

        QVERIFY(QFile::remove(output));
        const QString second = source(QStringLiteral("y/album/song.ogg"), "convert");
        QVERIFY(dropOn(form.get(), {QDir(m_in).filePath(QStringLiteral("x/album")), QDir(m_in).filePath(QStringLiteral("y/album"))}));
        child<FormButton>(*form, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), Patience);
        QCOMPARE(status(*form), QStringLiteral("1 convertido, 1 con error"));
        QTest::mouseClick(child<StatusLine>(*form, "Label9"), Qt::LeftButton);
        QCOMPARE(m_dialogs.details.size(), 1);
        const QStringList unconverted = m_dialogs.details.first().unconverted;
        QCOMPARE(unconverted.size(), 1);
        QVERIFY2(unconverted.first().startsWith(second + QStringLiteral(": ")), qPrintable(unconverted.first()));
        QVERIFY2(unconverted.first().contains(QStringLiteral("tiene el mismo destino que ") + first),
                 qPrintable(unconverted.first()));
    }

    // One dropped file is the one-file conversion of old: its path in the
    // box, the job of the window, "Listo".
    void droppedSingleFile()
    {
        const std::unique_ptr<Form1> form = window(2);
        const QString clip = source(QStringLiteral("clip.wav"), "convert");
        QVERIFY(dropOn(form.get(), {clip}));
        QCOMPARE(child<QLineEdit>(*form, "Text1")->text(), clip);
        QCOMPARE(status(*form), QStringLiteral("Loaded clip.wav"));
        child<FormButton>(*form, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), Patience);
        QCOMPARE(status(*form), QStringLiteral("Listo"));
        QVERIFY(QFile::exists(output(QStringLiteral("clip.wav"))));
        QVERIFY(!form->findChild<QObject *>(QStringLiteral("Queue")));
    }

    // Nothing to convert in a drop, or a drop while converting, changes nothing.
    void dropsThatChangeNothing()
    {
        const std::unique_ptr<Form1> form = window(1);
        source(QStringLiteral("readme.txt"), "x");
        auto *box = child<QLineEdit>(*form, "Text1");
        QVERIFY(!dropOn(form.get(), {}));
        QVERIFY(dropOn(form.get(), {m_in}));
        QCOMPARE(box->text(), QString());
        QCOMPARE(status(*form), QStringLiteral("No hay archivos para convertir"));

        const QString a = source(QStringLiteral("a.wav"), "hang");
        const QString b = source(QStringLiteral("b.wav"), "convert");
        QVERIFY(dropOn(form.get(), {a, b}));
        child<FormButton>(*form, "Command1")->click();
        QVERIFY(!dropOn(form.get(), {source(QStringLiteral("c.wav"), "convert")}));
        QCOMPARE(box->text(), QStringLiteral("a.wav (y 1 más)"));
        child<FormButton>(*form, "Command3")->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), Patience);
    }

    // A bad file in the middle fails alone; the details box names it and why.
    void failureInTheMiddle()
    {
        const std::unique_ptr<Form1> form = window(1);
        const QStringList paths{source(QStringLiteral("one.wav"), "convert"), source(QStringLiteral("bad.wav"), "fail"),
                                source(QStringLiteral("two.wav"), "convert")};
        QVERIFY(dropOn(form.get(), paths));
        QCOMPARE(child<QLineEdit>(*form, "Text1")->text(), QStringLiteral("one.wav (y 2 más)"));
        child<FormButton>(*form, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), Patience);

        QCOMPARE(status(*form), QStringLiteral("2 convertidos, 1 con error"));
        QVERIFY(QFile::exists(output(QStringLiteral("one.wav"))));
        QVERIFY(QFile::exists(output(QStringLiteral("two.wav"))));
        QVERIFY(!QFile::exists(output(QStringLiteral("bad.wav"))));

        QTest::mouseClick(child<StatusLine>(*form, "Label9"), Qt::LeftButton);
        QCOMPARE(m_dialogs.details.size(), 1);
        const OutcomeDetails shown = m_dialogs.details.first();
        // What the run used is named, whatever the window shows now.
        QCOMPARE(shown.message, QStringLiteral("2 convertidos, 1 con error\nFormato: MP3 Sound (MP3)\nCarpeta de destino: ")
                                    + QDir::toNativeSeparators(m_out + QLatin1Char('/')));
        QCOMPARE(shown.unconverted.size(), 1);
        QVERIFY2(shown.unconverted.first().startsWith(paths[1] + QStringLiteral(": ")), qPrintable(shown.unconverted.first()));
        QVERIFY2(shown.unconverted.first().contains(QLatin1String("Invalid data found when processing input")),
                 qPrintable(shown.unconverted.first()));
    }

    // "Cancelar" stops the running converter and the rest; what was done stays.
    void cancelInTheMiddle()
    {
        const std::unique_ptr<Form1> form = window(1);
        const QStringList paths{source(QStringLiteral("1 done.wav"), "convert"), source(QStringLiteral("2 hang.wav"), "hang"),
                                source(QStringLiteral("3.wav"), "convert"), source(QStringLiteral("4.wav"), "convert")};
        QVERIFY(dropOn(form.get(), paths));
        child<FormButton>(*form, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(status(*form).startsWith(QStringLiteral("1 de 4 · ")), Patience);
        QTRY_COMPARE_WITH_TIMEOUT(ConverterLog::read(m_log).pids.size(), 2, Patience);

        auto *cancel = child<FormButton>(*form, "Command3");
        cancel->click();
        QVERIFY(!cancel->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), Patience);

        QCOMPARE(status(*form), QStringLiteral("1 convertido, 3 cancelados"));
        // Every file left to do is named, with how far it got.
        QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(m_dialogs.details.size(), 1);
        QCOMPARE(m_dialogs.details.first().unconverted,
                 (QStringList{paths[1] + QStringLiteral(": cancelado durante la conversión"),
                              paths[2] + QStringLiteral(": cancelado antes de empezar"),
                              paths[3] + QStringLiteral(": cancelado antes de empezar")}));
        QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{"1 done.mp3"});
        const ConverterLog log = ConverterLog::read(m_log);
        QCOMPARE(log.pids.size(), 2);
        for (qint64 pid : log.pids)
            QVERIFY(ProcessHasEnded(pid));
        QCOMPARE(form->windowTitle(), QStringLiteral("Convertidor Velmora 1.0"));
    }

    // One question before the run when destinations exist: "Sí" replaces
    // them, "No" keeps them and converts the others.
    void replaceQuestion_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("summary");
        QTest::newRow("Sí") << true << "3 convertidos";
        QTest::newRow("No") << false << "2 convertidos, 1 omitido";
    }

    void replaceQuestion()
    {
        QFETCH(bool, answer);
        QFETCH(QString, summary);
        const std::unique_ptr<Form1> form = window(2);
        const QStringList paths{source(QStringLiteral("a.wav"), "convert"), source(QStringLiteral("b.wav"), "convert"),
                                source(QStringLiteral("c.wav"), "convert")};
        QVERIFY(writeFile(output(QStringLiteral("b.wav")), "older"));
        QVERIFY(dropOn(form.get(), paths));
        m_dialogs.answers = {answer};
        child<FormButton>(*form, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), Patience);

        QCOMPARE(m_dialogs.kinds(), (QStringList{"folder", "ask"}));
        QCOMPARE(m_dialogs.calls.last().title, QStringLiteral("Reemplazar archivos"));
        QVERIFY2(m_dialogs.calls.last().prompt.contains(output(QStringLiteral("b.wav"))),
                 qPrintable(m_dialogs.calls.last().prompt));
        QCOMPARE(status(*form), summary);
        QCOMPARE(readFile(output(QStringLiteral("b.wav"))).startsWith("converted from"), answer);
        QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
        const QStringList kept = answer ? QStringList()
                                        : QStringList{paths[1] + QStringLiteral(": el destino ") + output(QStringLiteral("b.wav"))
                                                      + QStringLiteral(" ya existe y se ha conservado")};
        QCOMPARE(m_dialogs.details.last().unconverted, kept);
        m_dialogs.calls.removeLast();
        QVERIFY(QFile::exists(output(QStringLiteral("a.wav"))));
        QVERIFY(QFile::exists(output(QStringLiteral("c.wav"))));

        // Every destination exists now: the question comes again, and its
        // default, "No", keeps them all.
        m_dialogs.calls.clear();
        child<FormButton>(*form, "Command1")->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), Patience);
        QCOMPARE(m_dialogs.kinds(), QStringList{"ask"});
        QVERIFY2(m_dialogs.calls.last().prompt.startsWith(QLatin1String("Ya existen 3 archivos")),
                 qPrintable(m_dialogs.calls.last().prompt));
        QCOMPARE(status(*form), QStringLiteral("0 convertidos, 3 omitidos"));
    }

    // A run that a crash cut short is offered when the window opens next:
    // "Sí" takes it up with its own format, destination and folders, for
    // the files it had not converted; "No" forgets it.
    void resumeOffered_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Sí") << true;
        QTest::newRow("No") << false;
    }

    void resumeOffered()
    {
        QFETCH(bool, answer);
        velmora::QueueRequest cut;
        cut.choices.format = QStringLiteral("WAVE Sound (WAV)");
        cut.destinationFolder = m_out + QLatin1Char('/');
        cut.overwrite = false;
        const QStringList names{"done.mp3", "next.mp3", "running.mp3"};
        QList<velmora::QueueFile> files;
        for (const QString &name : names) {
            velmora::QueueFile file;
            file.source = velmora::QueueSource::fromPath(source(name, "sleep 300"), QStringLiteral("album"));
            files << file;
        }
        files[0].state = velmora::FileState::Converted;
        files[2].state = velmora::FileState::Running;
        QVERIFY(velmora::WriteQueueState(velmora::QueueStatePath(), velmora::QueueStateJson(cut, files)));
        m_dialogs.answers = {answer};

        const std::unique_ptr<Form1> form = window(2);
        QTRY_COMPARE(m_dialogs.kinds().count(QStringLiteral("ask")), 1);
        const FakeDialogs::Call asked = m_dialogs.calls.at(m_dialogs.kinds().indexOf(QStringLiteral("ask")));
        QCOMPARE(asked.title, QStringLiteral("Conversión interrumpida"));
        QCOMPARE(asked.prompt, QStringLiteral("¿Continuar la conversión interrumpida? 2 archivos sin convertir"));
        if (!answer) {
            QVERIFY(!QFile::exists(velmora::QueueStatePath()));
            QCOMPARE(child<QLineEdit>(*form, "Text1")->text(), QString());
            QVERIFY(idle(*form));
            return;
        }
        // The run taken up keeps a state of its own while it runs.
        QVERIFY(!idle(*form));
        const std::optional<velmora::SavedQueue> running = velmora::ReadQueueState();
        QVERIFY(running);
        QCOMPARE(running->request.sources.size(), 2);
        QCOMPARE(child<QComboBox>(*form, "Combo1")->currentText(), QStringLiteral("WAVE Sound (WAV)"));
        QCOMPARE(child<QLineEdit>(*form, "Text2")->text(), m_out + QLatin1Char('/'));
        QCOMPARE(child<QLineEdit>(*form, "Text1")->text(), QStringLiteral("next.mp3 (y 1 más)"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), Patience);
        QCOMPARE(status(*form), QStringLiteral("2 convertidos"));
        QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(m_out + QStringLiteral("/album")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"next.wav", "running.wav"}));
        QVERIFY(!QFile::exists(velmora::QueueStatePath()));
    }

    // A state file that cannot be read is no run to offer.
    void damagedStateOffersNothing()
    {
        QVERIFY(QDir().mkpath(QFileInfo(velmora::QueueStatePath()).path()));
        QVERIFY(writeFile(velmora::QueueStatePath(), "{\"version\": 1, \"files\": ["));
        const std::unique_ptr<Form1> form = window(1);
        QTest::qWait(50);
        QCOMPARE(m_dialogs.kinds(), QStringList{"folder"});
    }

    // A queue of several files shows its list; a failed file retried from it runs
    // with what the queue started with, the window busy again until it ends.
    void listShownAndRetried()
    {
        const std::unique_ptr<Form1> form = window(1);
        const QString bad = source(QStringLiteral("b.wav"), "fail");
        QVERIFY(dropOn(form.get(), {source(QStringLiteral("a.wav"), "convert"), bad}));
        child<FormButton>(*form, "Command1")->click();
        auto *list = form->findChild<QWidget *>(QStringLiteral("QueueWindow"));
        QVERIFY(list);
        QVERIFY(list->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), Patience);
        QCOMPARE(status(*form), QStringLiteral("1 convertido, 1 con error"));

        auto *queue = form->findChild<velmora::ConversionQueue *>(QStringLiteral("Queue"));
        QVERIFY(queue);
        QVERIFY(writeFile(bad, "convert"));
        QCOMPARE(queue->retry({1}), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!idle(*form), Patience);
        QVERIFY(!child<QComboBox>(*form, "Combo1")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), Patience);
        QCOMPARE(status(*form), QStringLiteral("2 convertidos"));
        QVERIFY(QFile::exists(output(QStringLiteral("b.wav"))));

        // Closed, it comes back from "Archivo".
        list->close();
        form->findChild<QAction *>(QStringLiteral("queueList"))->trigger();
        QVERIFY(list->isVisible());
    }

    // From "Convertir" to the end, what the queue converts with cannot change:
    // the format list, the custom panel, the destination's "...", the sources.
    void choicesFrozenWhileRunning()
    {
        const std::unique_ptr<Form1> form = window(1);
        QVERIFY(dropOn(form.get(), {source(QStringLiteral("a.wav"), "hang"), source(QStringLiteral("b.wav"), "convert")}));
        auto *format = child<QComboBox>(*form, "Combo1");
        auto *destination = child<FormButton>(*form, "folder");
        child<FormButton>(*form, "Command1")->click();
        QVERIFY(!format->isEnabled());
        QVERIFY(!destination->isEnabled());
        QVERIFY(!child<FormButton>(*form, "Command2")->isEnabled());
        // The timer that keeps the custom panel in step with the list must not open it.
        format->setCurrentText(QStringLiteral("Formato Personalizado"));
        QTest::qWait(600);
        QVERIFY(!child<QComboBox>(*form, "Combo2")->isEnabled());

        child<FormButton>(*form, "Command3")->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), Patience);
        QVERIFY(format->isEnabled());
        QVERIFY(destination->isEnabled());
        QVERIFY(child<QComboBox>(*form, "Combo2")->isEnabled());
    }

    // Closing the window or "Salir" on a running queue asks first: "Detener"
    // stops it and closes, "Seguir en segundo plano" hides the window until
    // the queue has ended, dismissing the question closes nothing.
    void closingOnARunningQueue_data()
    {
        QTest::addColumn<bool>("viaExit");
        QTest::addColumn<int>("answer");
        using Answer = Dialogs::RunningQueueAnswer;
        QTest::newRow("close box, Detener") << false << int(Answer::Stop);
        QTest::newRow("close box, en segundo plano") << false << int(Answer::KeepRunning);
        QTest::newRow("close box, dismissed") << false << int(Answer::StayOpen);
        QTest::newRow("Salir, Detener") << true << int(Answer::Stop);
        QTest::newRow("Salir, en segundo plano") << true << int(Answer::KeepRunning);
    }

    void closingOnARunningQueue()
    {
        QFETCH(bool, viaExit);
        QFETCH(int, answer);
        const auto chosen = Dialogs::RunningQueueAnswer(answer);
        const std::unique_ptr<Form1> form = window(1);
        const QStringList paths{source(QStringLiteral("a.wav"), "sleep 700"), source(QStringLiteral("b.wav"), "sleep 300"),
                                source(QStringLiteral("c.wav"), "convert")};
        QVERIFY(dropOn(form.get(), paths));
        child<FormButton>(*form, "Command1")->click();
        QTRY_COMPARE_WITH_TIMEOUT(ConverterLog::read(m_log).pids.size(), 1, Patience);

        bool ended = false;
        connect(form.get(), &Form1::EndProgram, form.get(), [&ended] { ended = true; });
        m_dialogs.queueAnswers = {chosen};
        if (viaExit)
            form->findChild<QAction *>(QStringLiteral("exit"))->trigger();
        else
            form->close();
        QCOMPARE(m_dialogs.kinds().last(), QStringLiteral("queue"));
        QVERIFY2(m_dialogs.calls.last().prompt.contains(QLatin1String("Quedan 3 archivos")), qPrintable(m_dialogs.calls.last().prompt));

        switch (chosen) {
        case Dialogs::RunningQueueAnswer::Stop:
            QVERIFY(ended);
            QTRY_VERIFY_WITH_TIMEOUT(ProcessHasEnded(ConverterLog::read(m_log).pids.first()), Patience);
            QTest::qWait(300);
            QCOMPARE(ConverterLog::read(m_log).pids.size(), 1);
            QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList());
            break;
        case Dialogs::RunningQueueAnswer::KeepRunning:
            QVERIFY(!form->isVisible());
            QVERIFY(!ended);
            // Closing again while hidden asks nothing and changes nothing.
            form->close();
            QTRY_VERIFY_WITH_TIMEOUT(ended, Patience);
            QCOMPARE(QDir(m_out).entryList(QDir::Files), (QStringList{"a.mp3", "b.mp3", "c.mp3"}));
            QCOMPARE(m_dialogs.kinds().count(QStringLiteral("queue")), 1);
            break;
        case Dialogs::RunningQueueAnswer::StayOpen:
            QVERIFY(!ended);
            QVERIFY(form->isVisible());
            QVERIFY(!idle(*form));
            child<FormButton>(*form, "Command3")->click();
            QTRY_VERIFY_WITH_TIMEOUT(idle(*form), Patience);
            break;
        }
    }
};

QTEST_MAIN(TestForm1Queue)
#include "tst_form1_queue.moc"
