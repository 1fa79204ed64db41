/*
 * Drives QueueWindow the way a user would, with clicks, key presses and row selections, and checks
 * the buttons, the list and the queue behind it. Most tests call startQueue(), which brings a
 * queue to a fixed standstill: a converted, a failed and a hanging file, then three waiting ones.
 * choose() selects rows and enabledButtons() reads back what the window offers for them. The
 * window may update its buttons a little after a change, so those checks poll. cleanup() stops a
 * queue that still runs and destroys the window before the queue.
 */
#include "converterlock.h"
#include "testfiles.h"
#include "namedchild.h"
#include "queue/conversionqueue.h"
#include "queuetablemodel.h"
#include "queuewindow.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <memory>

using velmora::ConversionQueue;
using velmora::FileState;
using velmora::QueueRequest;
using velmora::QueueSource;
using velmora::QueueTableModel;

namespace {

// Longest wait in milliseconds before a test fails; it isn't a fixed delay.
constexpr int Patience = 20000;

QStringList column(const QAbstractItemModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

/// Records the URLs QDesktopServices is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Has to be a slot: QDesktopServices gets its name as a string and calls it through the
    // meta-object.
    void open(const QUrl &url) { urls << url; }
};

} // namespace

class tst_QueueWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttonsFollowTheChosenRows_data();
    void buttonsFollowTheChosenRows();
    void buttonsFollowTheFilesStates();
    void buttonsEditTheQueue();
    void opensTheDestinationFolder();
    void choosesHowManyRunAtOnce();
    void emptyWithoutAQueue();

private:
    /// Starts a queue whose files stand, once it returns true: converted, failed, running,
    /// then three waiting.
    bool startQueue();
    void choose(const QList<int> &rows);
    /// The texts of the enabled editing buttons, in their order.
    QString enabledButtons() const;

    // Held for the life of the test object, across all the tests. init() checks it before each
    // one.
    ConverterProcessesLock m_converterLock;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Stays null until startQueue() creates it, so cleanup() must test it before use.
    std::unique_ptr<ConversionQueue> m_queue;
    std::unique_ptr<QueueWindow> m_window;
    // Points into m_window, which init() builds anew for each test, so it has to be looked up
    // again every time.
    QTableView *m_table = nullptr;
};

// The window is shown and exposed before a test begins, since the tests set keyboard focus and
// send keys to its widgets.
void tst_QueueWindow::init()
{
    QVERIFY(m_converterLock.isHeld());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = std::make_unique<QueueWindow>();
    m_table = child<QTableView>(*m_window, "files");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_QueueWindow::cleanup()
{
    // The hanging file never ends by itself. The queue is therefore cancelled and given time to
    // finish before it is destroyed, also when a test has stopped halfway.
    if (m_queue && m_queue->isRunning()) {
        QSignalSpy ended(m_queue.get(), &ConversionQueue::finished);
        m_queue->cancel();
        QVERIFY(ended.wait(Patience));
    }
    m_window.reset();
    m_queue.reset();
}

// Returns a bool because QVERIFY can only be used in a function that returns void. Callers wrap
// the call in QVERIFY, so a failed step still ends the test.
bool tst_QueueWindow::startQueue()
{
    const QString sources = m_dir->filePath(QStringLiteral("in"));
    const QString outputs = m_dir->filePath(QStringLiteral("out"));
    if (!QDir().mkpath(sources) || !QDir().mkpath(outputs))
        return false;
    QueueRequest request;
    request.choices.format = QStringLiteral("MP3 Sound (MP3)");
    request.destinationFolder = outputs;
    // One job at a time makes the files run in list order. The hanging third file then blocks the
    // three after it, which keeps them waiting.
    request.maxJobs = 1;
    const std::pair<const char *, QByteArray> files[] = {
        {"done.wav", "sleep 0"}, {"bad.wav", "fail"}, {"stuck.wav", "hang"},
        {"w1.wav", "sleep 0"},   {"w2.wav", "sleep 0"}, {"w3.wav", "sleep 0"},
    };
    for (const auto &[name, content] : files) {
        const QString path = sources + QLatin1Char('/') + QLatin1String(name);
        if (!writeFile(path, content))
            return false;
        request.sources << QueueSource::fromPath(path);
    }
    m_queue = std::make_unique<ConversionQueue>(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    // Attached before start(), so the window follows the files from the beginning.
    m_window->setQueue(m_queue.get());
    if (!m_queue->start(request))
        return false;
    // Once row 2 runs, rows 0 and 1 have reached their final states, and nothing more changes
    // until a test acts.
    return QTest::qWaitFor([this] { return m_queue->files().at(2).state == FileState::Running; }, Patience);
}

// Rows are added one at a time, so a selection may have gaps, such as the failed row 1 with the
// waiting row 5. The Rows flag takes in whole rows, which selectedRows() needs in order to report
// them.
void tst_QueueWindow::choose(const QList<int> &rows)
{
    QItemSelectionModel *selection = m_table->selectionModel();
    selection->clearSelection();
    for (const int row : rows)
        selection->select(m_table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QString tst_QueueWindow::enabledButtons() const
{
    QStringList enabled;
    for (const char *name : {"remove", "up", "down", "retry"}) {
        const auto *button = child<QPushButton>(*m_window, name);
        if (button->isEnabled())
            enabled << button->accessibleName();
    }
    return enabled.join(QLatin1Char(' '));
}

// Moving needs exactly one waiting file among the chosen rows and another waiting file in that
// direction. Rows 1 and 5 together still allow Subir, because the failed file doesn't count; rows
// 3, 4 and 5 allow no move. Reintentar needs a failed file, and converted or running ones add
// nothing.
void tst_QueueWindow::buttonsFollowTheChosenRows_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("enabled");

    QTest::newRow("nothing") << QList<int>{} << "";
    QTest::newRow("converted") << QList<int>{0} << "";
    QTest::newRow("failed") << QList<int>{1} << "Reintentar";
    QTest::newRow("running") << QList<int>{2} << "";
    QTest::newRow("first waiting") << QList<int>{3} << "Quitar Bajar";
    QTest::newRow("middle waiting") << QList<int>{4} << "Quitar Subir Bajar";
    QTest::newRow("last waiting") << QList<int>{5} << "Quitar Subir";
    QTest::newRow("every waiting one") << QList<int>{3, 4, 5} << "Quitar";
    QTest::newRow("failed and last waiting") << QList<int>{1, 5} << "Quitar Subir Reintentar";
    QTest::newRow("everything") << QList<int>{0, 1, 2, 3, 4, 5} << "Quitar Reintentar";
}

void tst_QueueWindow::buttonsFollowTheChosenRows()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, enabled);
    QVERIFY(startQueue());
    choose(rows);
    QTRY_COMPARE(enabledButtons(), enabled);
    // The folder button depends on the queue and not on the selection, so it is enabled even with
    // no row chosen.
    QVERIFY(child<QPushButton>(*m_window, "openFolder")->isEnabled());
}

void tst_QueueWindow::buttonsFollowTheFilesStates()
{
    QVERIFY(startQueue());
    choose({4});
    QTRY_COMPARE(enabledButtons(), QStringLiteral("Quitar Subir Bajar"));
    // The chosen file is cancelled without the selection changing.
    m_queue->cancel();
    QTRY_COMPARE(enabledButtons(), QStringLiteral("Reintentar"));
}

// Works through one queue step by step, so each step relies on the order left by the one before.
void tst_QueueWindow::buttonsEditTheQueue()
{
    QVERIFY(startQueue());
    const QAbstractItemModel &model = *m_table->model();

    // Row 4 is w2.wav. Once it is gone, w3.wav slides from row 5 to row 4, which is why the next
    // step chooses row 4 again.
    choose({4});
    QTRY_VERIFY(child<QPushButton>(*m_window, "remove")->isEnabled());
    child<QPushButton>(*m_window, "remove")->click();
    QCOMPARE(column(model, QueueTableModel::FileColumn),
             (QStringList{"done.wav", "bad.wav", "stuck.wav", "w1.wav", "w3.wav"}));

    choose({4});
    QTRY_VERIFY(child<QPushButton>(*m_window, "up")->isEnabled());
    child<QPushButton>(*m_window, "up")->click();
    QCOMPARE(column(model, QueueTableModel::FileColumn),
             (QStringList{"done.wav", "bad.wav", "stuck.wav", "w3.wav", "w1.wav"}));
    // The chosen file stays chosen in its new place, now the first to run.
    QCOMPARE(m_table->selectionModel()->selectedRows(), QModelIndexList{model.index(3, 0)});
    QTRY_COMPARE(enabledButtons(), QStringLiteral("Quitar Bajar"));

    // Needs no new choose(): the selection has followed w3.wav to row 3, and the click takes it
    // back to row 4.
    child<QPushButton>(*m_window, "down")->click();
    QCOMPARE(column(model, QueueTableModel::FileColumn),
             (QStringList{"done.wav", "bad.wav", "stuck.wav", "w1.wav", "w3.wav"}));

    // Supr in the list takes the chosen waiting files out too.
    choose({3, 4});
    m_table->setFocus();
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(column(model, QueueTableModel::FileColumn), (QStringList{"done.wav", "bad.wav", "stuck.wav"}));

    choose({1});
    QTRY_VERIFY(child<QPushButton>(*m_window, "retry")->isEnabled());
    child<QPushButton>(*m_window, "retry")->click();
    QCOMPARE(model.index(1, QueueTableModel::StateColumn).data().toString(), QStringLiteral("En espera"));
    // The retried file is now the only waiting one, so it can be removed but has nowhere to move.
    QTRY_COMPARE(enabledButtons(), QStringLiteral("Quitar"));
}

void tst_QueueWindow::opensTheDestinationFolder()
{
    UrlRecorder recorder;
    // Takes over the file scheme for this test, so the click is recorded and no file manager
    // opens.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    QVERIFY(startQueue());
    child<QPushButton>(*m_window, "openFolder")->click();
    // Unset before the comparison, because a failing QCOMPARE returns from the test at once and
    // would leave the handler set.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("out")) + QLatin1Char('/'))});
    QVERIFY(child<QLabel>(*m_window, "status")->text().isEmpty());
}

// Separates two paths: setJobs() changes the box silently, while a choice made with the keyboard
// emits jobsChosen and reaches the queue. The value 0 stands for automatic.
void tst_QueueWindow::choosesHowManyRunAtOnce()
{
    auto *jobs = child<QComboBox>(*m_window, "jobs");
    QSignalSpy chosen(m_window.get(), &QueueWindow::jobsChosen);
    m_window->setJobs(12);
    QCOMPARE(jobs->currentText(), QStringLiteral("12"));
    m_window->setJobs(0);
    QCOMPARE(jobs->currentText(), QStringLiteral("Automático"));
    QCOMPARE(m_window->jobs(), 0);
    m_window->setJobs(2);
    QCOMPARE(m_window->jobs(), 2);
    QCOMPARE(chosen.size(), 0);

    QVERIFY(startQueue());
    // The queue keeps the 1 from its request although the box says 2, so attaching a queue doesn't
    // impose the window's number on it.
    QCOMPARE(m_queue->maxJobs(), 1);
    jobs->setFocus();
    QTest::keyClick(jobs, Qt::Key_Down);
    QCOMPARE(chosen.size(), 1);
    // One step down from 2 is 3, and the running queue takes it over immediately.
    QCOMPARE(chosen.at(0).at(0).toInt(), 3);
    QCOMPARE(m_queue->maxJobs(), 3);
    QTest::keyClick(jobs, Qt::Key_Home);
    QCOMPARE(chosen.last().at(0).toInt(), 0);
    // Home selects the automatic entry. The signal carries 0, but the queue holds the number it
    // resolves to, the ideal thread count and at least 1.
    QCOMPARE(m_queue->maxJobs(), std::max(1, QThread::idealThreadCount()));
}

// Covers a window that has not been given a queue and one whose queue is deleted while attached.
// Both must end with no rows and nothing to click.
void tst_QueueWindow::emptyWithoutAQueue()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Cola de conversión"));
    QCOMPARE(m_table->model()->rowCount(), 0);
    for (const char *name : {"remove", "up", "down", "retry", "openFolder"}) {
        const auto *button = child<QPushButton>(*m_window, name);
        QVERIFY2(!button->isEnabled(), name);
        QVERIFY2(!button->accessibleName().isEmpty() && !button->accessibleName().contains(u'&'), name);
    }
    QVERIFY(!m_table->accessibleName().isEmpty());
    QVERIFY(!child<QComboBox>(*m_window, "jobs")->accessibleName().isEmpty());

    // A queue that goes away leaves the list empty.
    QVERIFY(startQueue());
    QCOMPARE(m_table->model()->rowCount(), 6);
    QSignalSpy ended(m_queue.get(), &ConversionQueue::finished);
    // The queue is ended first, so what follows tests only its deletion and not a conversion being
    // cut off.
    m_queue->cancel();
    QVERIFY(ended.wait(Patience));
    m_queue.reset();
    QCOMPARE(m_table->model()->rowCount(), 0);
    QVERIFY(!m_window->queue());
    QTRY_VERIFY(!child<QPushButton>(*m_window, "openFolder")->isEnabled());
}

QTEST_MAIN(tst_QueueWindow)
#include "tst_queuewindow.moc"
