/*
 * Runs QueueTableModel against a real ConversionQueue and checks which rows, texts and change
 * signals a view would see. Tests write source files whose content steers the converter ("sleep 0"
 * converts, "fail" fails, "hang" keeps running), start a request over them and wait for the
 * queue's signals. Attaching the model and its spies before start() lets them see the changes from
 * the first one on. Jobs are limited to one at a time, so files run from the top down and row
 * numbers can be predicted. init() gives each test fresh folders, and the converter lock is held
 * for the whole run.
 */
#include "conversionqueue.h"
#include "converterlock.h"
#include "testfiles.h"
#include "converterrun.h"
#include "queuetablemodel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmora;

// Lets a QueueFile be stored as a QVariant, which is how addColumn and QFETCH hand it from
// stateText_data() to stateText().
Q_DECLARE_METATYPE(QueueFile)

namespace {

// Upper bound in milliseconds for a single wait. The waits end as soon as their signal or
// condition arrives, so a passing run doesn't take this long.
constexpr int QueueGuardMs = 20000;
// Durations and converted positions are counted in microseconds, so 42 * Second is 42 seconds of
// media.
constexpr qint64 Second = 1000000;

// Builds a QueueFile with only the fields that the state text is checked against. The default
// duration of -1 stands for unknown, which gives a running file no percentage.
QueueFile file(FileState state, qint64 durationUs = -1, qint64 convertedUs = 0)
{
    QueueFile result;
    result.state = state;
    result.durationUs = durationUs;
    result.convertedUs = convertedUs;
    return result;
}

// Every row's text in one column, top to bottom.
QStringList column(const QAbstractItemModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

// The rows a spy on dataChanged saw told in the state column.
QList<int> rowsToldInStateColumn(const QSignalSpy &spy)
{
    // A row told twice is listed twice, in signal order. The tests count on that to tell one
    // notification from two.
    QList<int> rows;
    for (const QList<QVariant> &change : spy) {
        const auto topLeft = change.at(0).value<QModelIndex>();
        const auto bottomRight = change.at(1).value<QModelIndex>();
        // A change covers a rectangle of cells, so it counts when the state column lies anywhere
        // between its left and right edges. A change that touches only other columns is left out.
        if (topLeft.column() > QueueTableModel::StateColumn || bottomRight.column() < QueueTableModel::StateColumn)
            continue;
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            rows << row;
    }
    return rows;
}

} // namespace

class tst_QueueTableModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void stateText_data();
    void stateText();
    void showsEachFilesColumns();
    void followsTheQueuesOutcomes();
    void followsRemovesMovesAndRetries();
    void tellsProgressAtMostEveryInterval();
    void followsTheQueueBeingReplacedOrDeleted();

private:
    QueueRequest request(const QStringList &names, int maxJobs) const;
    std::unique_ptr<QueueTableModel> testedModel();

    // Taken when the test object is constructed and kept until it is destroyed, so it spans all
    // the tests. initTestCase() stops the run if it could not be obtained.
    ConverterProcessesLock m_converterLock;
    // Replaced in init(). Assigning the new directory destroys the previous one, which removes its
    // files from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_sources;
    QString m_outputs;
};

void tst_QueueTableModel::initTestCase()
{
    QVERIFY(m_converterLock.isHeld());
}

// Builds the folders anew before each test, so an output left by one test can't make a file count
// as already existing in the next. The source folder has a space and a nested level in its path.
void tst_QueueTableModel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_sources = m_dir->filePath(QStringLiteral("in/some folder"));
    m_outputs = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m_sources));
    QVERIFY(QDir().mkpath(m_outputs));
}

// Only joins names to the source folder and doesn't create the files. Tests that care about an
// outcome must write the files first; the others start the queue with paths that don't exist.
QueueRequest tst_QueueTableModel::request(const QStringList &names, int maxJobs) const
{
    QueueRequest request;
    request.choices.format = QStringLiteral("MP3 Sound (MP3)");
    request.destinationFolder = m_outputs;
    request.maxJobs = maxJobs;
    for (const QString &name : names)
        request.sources << QueueSource::fromPath(m_sources + QLatin1Char('/') + name);
    return request;
}

// A model checked for consistency on every change it tells.
std::unique_ptr<QueueTableModel> tst_QueueTableModel::testedModel()
{
    auto model = std::make_unique<QueueTableModel>();
    // The tester is a child of the model, so it lives exactly as long as the model and needs no
    // owner here. In QtTest mode an inconsistent signal or index is reported as a failure of the
    // running test.
    new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
    return model;
}

// Percentages are cut, not rounded, and capped. 999 of 1000 seconds is 99.9 % and shows 99, so 100
// doesn't appear early; 12 of 10 seconds would be 120 % and shows 100.
void tst_QueueTableModel::stateText_data()
{
    QTest::addColumn<QueueFile>("queued");
    QTest::addColumn<QString>("expected");

    QTest::newRow("waiting") << file(FileState::Waiting) << "En espera";
    QTest::newRow("running, duration unknown") << file(FileState::Running) << "Convirtiendo";
    QTest::newRow("running") << file(FileState::Running, 100 * Second, 42 * Second) << "Convirtiendo 42 %";
    QTest::newRow("running, rounded down") << file(FileState::Running, 1000 * Second, 999 * Second)
                                           << "Convirtiendo 99 %";
    QTest::newRow("running, past the duration") << file(FileState::Running, 10 * Second, 12 * Second)
                                                << "Convirtiendo 100 %";
    QTest::newRow("converted") << file(FileState::Converted) << "Convertido";
    QTest::newRow("skipped") << file(FileState::Skipped) << "Omitido";
    QTest::newRow("cancelled") << file(FileState::Cancelled) << "Cancelado";
    QTest::newRow("failed") << file(FileState::Failed) << "Con error";
}

void tst_QueueTableModel::stateText()
{
    QFETCH(QueueFile, queued);
    QFETCH(QString, expected);
    QCOMPARE(QueueTableModel::stateText(queued), expected);
}

// Checks the columns first without files and then right after start(), before the event loop runs
// again. With one job the second file must still be waiting then, so its row has a planned output
// name but no reason yet.
void tst_QueueTableModel::showsEachFilesColumns()
{
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    const auto model = testedModel();
    model->setQueue(&queue);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->columnCount(), 5);
    QStringList headers;
    for (int section = 0; section < model->columnCount(); ++section)
        headers << model->headerData(section, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Archivo", "Carpeta", "Estado", "Motivo", "Salida"}));

    // Created before start() so that the end of the queue can't be missed.
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QVERIFY(queue.start(request({"a.wav", "Track two.ogg"}, 1)));
    QCOMPARE(model->rowCount(), 2);
    const QModelIndex second = model->index(1, 0);
    QCOMPARE(second.data().toString(), QStringLiteral("Track two.ogg"));
    QCOMPARE(second.data(Qt::ToolTipRole).toString(), m_sources + QStringLiteral("/Track two.ogg"));
    QCOMPARE(second.siblingAtColumn(QueueTableModel::FolderColumn).data().toString(), m_sources);
    QCOMPARE(second.siblingAtColumn(QueueTableModel::StateColumn).data().toString(), QStringLiteral("En espera"));
    // An empty reason is an invalid QVariant, not an empty string, so the comparison is on
    // validity.
    QVERIFY(!second.siblingAtColumn(QueueTableModel::ReasonColumn).data().isValid());
    QCOMPARE(second.siblingAtColumn(QueueTableModel::OutputColumn).data().toString(), QStringLiteral("Track two.mp3"));
    QCOMPARE(second.siblingAtColumn(QueueTableModel::OutputColumn).data(Qt::ToolTipRole).toString(),
             m_outputs + QStringLiteral("/Track two.mp3"));
    // Lets the queue finish before the local model and queue are destroyed.
    QVERIFY(ended.wait(QueueGuardMs));
}

// Takes one file through each of three outcomes: good.wav converts, bad.wav fails, and kept.wav is
// skipped because kept.mp3 already stands in the output folder.
void tst_QueueTableModel::followsTheQueuesOutcomes()
{
    QVERIFY(writeFile(m_sources + QStringLiteral("/good.wav"), "sleep 0"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/bad.wav"), "fail"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/kept.wav"), "sleep 0"));
    QVERIFY(writeFile(m_outputs + QStringLiteral("/kept.mp3"), "the user's own file"));
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    const auto model = testedModel();
    model->setQueue(&queue);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QVERIFY(queue.start(request({"good.wav", "bad.wav", "kept.wav"}, 1)));
    QVERIFY(ended.wait(QueueGuardMs));

    QCOMPARE(column(*model, QueueTableModel::StateColumn), (QStringList{"Convertido", "Con error", "Omitido"}));
    const QModelIndex reason = model->index(1, QueueTableModel::ReasonColumn);
    // The cause in the window's words, the converter's own in the tooltip.
    QCOMPARE(reason.data().toString(),
             QStringLiteral("no se puede leer: no es un archivo de audio o vídeo válido, o está dañado"));
    QCOMPARE(reason.data(Qt::ToolTipRole).toString(),
             reason.data().toString() + QStringLiteral(" (") + queue.files().at(1).reason + QLatin1Char(')'));
    QVERIFY(queue.files().at(1).reason.contains(QLatin1String("Invalid data found")));
    // The queue's own reasons in the window's words.
    QCOMPARE(model->index(2, QueueTableModel::ReasonColumn).data().toString(),
             QStringLiteral("el destino %1 ya existe y se ha conservado")
                 .arg(QDir::toNativeSeparators(m_outputs + QStringLiteral("/kept.mp3"))));
    // Each file's start and end, and the skipped file's end, told for just that row.
    const QList<int> told = rowsToldInStateColumn(changed);
    // A file that runs is told twice, going to running and then to its final state. The skipped
    // file never runs, so it is told once.
    QCOMPARE(told.count(0), 2);
    QCOMPARE(told.count(1), 2);
    QCOMPARE(told.count(2), 1);
    // The changes end at the reason column, so a change of state repaints state and reason
    // together and leaves the output column alone.
    for (const QList<QVariant> &change : std::as_const(changed))
        QCOMPARE(change.at(1).value<QModelIndex>().column(), int(QueueTableModel::ReasonColumn));
}

// Edits a queue while its second file hangs. That file stays in the running state until cancel(),
// so the rows around it can be removed, moved and retried without the queue advancing.
void tst_QueueTableModel::followsRemovesMovesAndRetries()
{
    QVERIFY(writeFile(m_sources + QStringLiteral("/bad.wav"), "fail"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/stuck.wav"), "hang"));
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    const auto model = testedModel();
    model->setQueue(&queue);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(model.get(), &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy started(&queue, &ConversionQueue::fileStarted);
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QVERIFY(queue.start(request({"bad.wav", "stuck.wav", "a.wav", "b.wav", "c.wav", "d.wav"}, 1)));
    // The second start means bad.wav has already failed and stuck.wav is running. Rows 2 to 5 are
    // then the waiting ones that the edits below address.
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 2, QueueGuardMs);

    // The arguments are first row and count, while rowsRemoved carries first and last row: 3 and 2
    // become 3 and 4, taking out b.wav and c.wav.
    QVERIFY(queue.removeWaiting(3, 2));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 3);
    QCOMPARE(removed.at(0).at(2).toInt(), 4);
    QCOMPARE(column(*model, QueueTableModel::FileColumn), (QStringList{"bad.wav", "stuck.wav", "a.wav", "d.wav"}));

    // Down: the row goes before the row after its new place.
    QVERIFY(queue.moveWaiting(2, 3));
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.at(0).at(1).toInt(), 2);
    // Qt gives the destination of a move as a row counted before the move. Going from 2 to 3 is
    // therefore told as 4, while going up from 3 to 0 is told as 0.
    QCOMPARE(moved.at(0).at(4).toInt(), 4);
    QCOMPARE(column(*model, QueueTableModel::FileColumn), (QStringList{"bad.wav", "stuck.wav", "d.wav", "a.wav"}));

    // Drops the changes told so far, so that only the one caused by the retry is compared.
    changed.clear();
    QCOMPARE(queue.retry({0}), 1);
    QCOMPARE(rowsToldInStateColumn(changed), QList<int>{0});
    QCOMPARE(model->index(0, QueueTableModel::StateColumn).data().toString(), QStringLiteral("En espera"));
    QVERIFY(!model->index(0, QueueTableModel::ReasonColumn).data().isValid());

    // Up, past the running file: the retried file is the waiting one above.
    QVERIFY(queue.moveWaiting(3, 0));
    QCOMPARE(moved.at(1).at(1).toInt(), 3);
    QCOMPARE(moved.at(1).at(4).toInt(), 0);
    QCOMPARE(column(*model, QueueTableModel::FileColumn), (QStringList{"a.wav", "bad.wav", "stuck.wav", "d.wav"}));
    QCOMPARE(column(*model, QueueTableModel::StateColumn),
             (QStringList{"En espera", "En espera", "Convirtiendo", "En espera"}));

    // Cancelling marks waiting files at once, but the running one keeps its state until its
    // converter has ended. That is why row 2 is compared again after the finished signal.
    queue.cancel();
    QCOMPARE(column(*model, QueueTableModel::StateColumn),
             (QStringList{"Cancelado", "Cancelado", "Convirtiendo", "Cancelado"}));
    QCOMPARE(model->index(0, QueueTableModel::ReasonColumn).data().toString(), QStringLiteral("cancelado antes de empezar"));
    QVERIFY(ended.wait(QueueGuardMs));
    QCOMPARE(model->index(2, QueueTableModel::StateColumn).data().toString(), QStringLiteral("Cancelado"));
}

// Emits progress by hand on the run object, which makes the number and timing of the updates exact
// instead of depending on a converter.
void tst_QueueTableModel::tellsProgressAtMostEveryInterval()
{
    QVERIFY(writeFile(m_sources + QStringLiteral("/stuck.wav"), "hang"));
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    const auto model = testedModel();
    model->setQueue(&queue);
    QSignalSpy started(&queue, &ConversionQueue::fileStarted);
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QVERIFY(queue.start(request({"stuck.wav", "next.wav"}, 1)));
    QVERIFY(started.wait(QueueGuardMs));
    // The run is found as a child object of the queue. One job at a time means exactly one is
    // expected.
    const QList<ConverterRun *> runs = queue.findChildren<ConverterRun *>();
    QCOMPARE(runs.size(), 1);

    // Created once the file is running, so the change told for its start isn't counted.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    for (int second = 1; second <= 50; ++second)
        emit runs.at(0)->progressed({second * Second, 100 * Second, -1});
    // Fifty updates in a row tell nothing by themselves. One later change then covers them all and
    // shows the last value, 50 of 100 seconds.
    QCOMPARE(changed.size(), 0);
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(rowsToldInStateColumn(changed), QList<int>{0});
    QCOMPARE(model->index(0, QueueTableModel::StateColumn).data().toString(), QStringLiteral("Convirtiendo 50 %"));
    // Waits two intervals to show that no second change follows when there is no new progress.
    QTest::qWait(2 * QueueTableModel::ProgressIntervalMs);
    QCOMPARE(changed.size(), 1);

    // A progress not told yet is told before the rows move under it.
    emit runs.at(0)->progressed({60 * Second, 100 * Second, -1});
    QVERIFY(queue.removeWaiting(1));
    // The first 0 is the change told above. The second is the pending 60 seconds, told during
    // removeWaiting() without waiting for the interval.
    QCOMPARE(rowsToldInStateColumn(changed), (QList<int>{0, 0}));

    queue.cancel();
    QVERIFY(ended.wait(QueueGuardMs));
}

void tst_QueueTableModel::followsTheQueueBeingReplacedOrDeleted()
{
    auto queue = std::make_unique<ConversionQueue>(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    const auto model = testedModel();
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy ended(queue.get(), &ConversionQueue::finished);
    // The queue starts before it is attached, so the model has to take over files that already
    // exist instead of hearing of their start.
    QVERIFY(queue->start(request({"a.wav", "b.wav", "c.wav"}, 1)));
    model->setQueue(queue.get());
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(reset.size(), 1);
    QVERIFY(ended.wait(QueueGuardMs));

    // A finished queue can be started again. Its new files replace the old ones, which the model
    // tells as a reset and not as row changes.
    QVERIFY(queue->start(request({"d.wav"}, 1)));
    QCOMPARE(reset.size(), 2);
    QCOMPARE(column(*model, QueueTableModel::FileColumn), QStringList{"d.wav"});
    QVERIFY(ended.wait(QueueGuardMs));

    model->setQueue(nullptr);
    QCOMPARE(model->rowCount(), 0);
    model->setQueue(queue.get());
    QCOMPARE(model->rowCount(), 1);
    queue.reset();
    // The five resets are the first attach, the second start, the detach, the attach again and the
    // deletion of the queue.
    QCOMPARE(reset.size(), 5);
    QCOMPARE(model->rowCount(), 0);
    QVERIFY(!model->queue());
}

QTEST_GUILESS_MAIN(tst_QueueTableModel)
#include "tst_queuetablemodel.moc"
