/*
 * Checks the moves planned for shifting chosen files one step up or down among the waiting ones.
 * Each table row gives the file states, the chosen rows and a direction, with the exact moves and
 * the final order expected. The test compares the plan first, then replays it on a copy of the
 * list and on a string of digits, one per file. Moves are applied in sequence, so the indexes of a
 * later move refer to the list as the earlier ones left it.
 */
#include "queuemoves.h"

#include <QTest>

using namespace velmora;

// The table columns and QFETCH carry these types through Qt's meta-type system, which looks them
// up by type.
Q_DECLARE_METATYPE(QList<QueueMove>)
Q_DECLARE_METATYPE(MoveDirection)

namespace {

// One file per letter: W waiting, R running, C converted, F failed.
QList<QueueFile> filesOf(const QString &states)
{
    QList<QueueFile> files;
    for (const QChar state : states) {
        QueueFile file;
        // Any letter other than W, R and C gives a failed file.
        file.state = state == u'W' ? FileState::Waiting
                     : state == u'R' ? FileState::Running
                     : state == u'C' ? FileState::Converted
                                     : FileState::Failed;
        files << file;
    }
    return files;
}

} // namespace

class tst_QueueMoves : public QObject
{
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
};

void tst_QueueMoves::plan_data()
{
    QTest::addColumn<QString>("states");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<MoveDirection>("direction");
    QTest::addColumn<QList<QueueMove>>("moves");
    // The files, named by their first places, once the moves are made.
    QTest::addColumn<QString>("order");

    const MoveDirection up = MoveDirection::Up;
    const MoveDirection down = MoveDirection::Down;
    using Moves = QList<QueueMove>;
    QTest::newRow("one up") << "WWWWW" << QList<int>{2} << up << Moves{{1, 2}} << "02134";
    QTest::newRow("one down") << "WWWWW" << QList<int>{2} << down << Moves{{3, 2}} << "01324";
    QTest::newRow("first stays first") << "WWWWW" << QList<int>{0} << up << Moves{} << "01234";
    QTest::newRow("last stays last") << "WWWWW" << QList<int>{4} << down << Moves{} << "01234";
    // The block itself is not moved: the waiting file above it goes from 1 to 3, below the block,
    // and 01234 becomes 02314.
    QTest::newRow("a block up in one move") << "WWWWW" << QList<int>{2, 3} << up << Moves{{1, 3}} << "02314";
    QTest::newRow("a block down in one move") << "WWWWW" << QList<int>{1, 2} << down << Moves{{3, 1}} << "03124";
    // The rows are chosen as 3, 1 but the moves come out from the top down, so the order of
    // choosing does not matter.
    QTest::newRow("two runs up") << "WWWWW" << QList<int>{3, 1} << up << Moves{{0, 1}, {2, 3}} << "10324";
    QTest::newRow("two runs down") << "WWWWW" << QList<int>{0, 2} << down << Moves{{1, 0}, {3, 2}} << "10324";
    QTest::newRow("the top block stays, the straggler joins it")
        << "WWWWW" << QList<int>{0, 1, 3} << up << Moves{{2, 3}} << "01324";
    QTest::newRow("everything chosen") << "WWW" << QList<int>{0, 1, 2} << up << Moves{} << "012";
    QTest::newRow("nothing chosen") << "WWW" << QList<int>{} << down << Moves{} << "012";
    QTest::newRow("chosen twice") << "WWW" << QList<int>{1, 1} << up << Moves{{0, 1}} << "102";
    // The nearest waiting file above is at 1, so it trades sides with row 4. The finished files
    // between them slide up one place but keep their order.
    QTest::newRow("up past finished files") << "CWCCW" << QList<int>{4} << up << Moves{{1, 4}} << "02341";
    QTest::newRow("down past running files") << "WRRW" << QList<int>{0} << down << Moves{{3, 0}} << "3012";
    QTest::newRow("files not waiting do not move") << "CWWR" << QList<int>{0, 3} << up << Moves{} << "0123";
    // Rows 1 and 3 are chosen but not waiting, so only row 2 counts, and file 0 drops from 0 to 2
    // past it.
    QTest::newRow("nor stop waiting ones")
        << "WCWF" << QList<int>{1, 2, 3} << up << Moves{{0, 2}} << "1203";
    QTest::newRow("rows past the end") << "WW" << QList<int>{5, -1} << up << Moves{} << "01";
}

// The plan, and what it does to a list as ConversionQueue::moveWaiting() moves it.
void tst_QueueMoves::plan()
{
    QFETCH(QString, states);
    QFETCH(QList<int>, rows);
    QFETCH(MoveDirection, direction);
    QFETCH(QList<QueueMove>, moves);
    QFETCH(QString, order);

    const QList<QueueFile> files = filesOf(states);
    const QList<QueueMove> planned = PlanMoves(files, rows, direction);
    QCOMPARE(planned, moves);
    QList<QueueFile> moved = files;
    QString names;
    // Each name is a single digit, which limits a table row to ten files.
    for (int i = 0; i < states.size(); ++i)
        names += QChar(u'0' + i);
    for (const QueueMove &move : planned) {
        // Both ends must be waiting at the moment of the move, so this is checked against the list
        // as it stands, before it changes.
        QCOMPARE(moved.at(move.from).state, FileState::Waiting);
        QCOMPARE(moved.at(move.to).state, FileState::Waiting);
        moved.move(move.from, move.to);
        const QChar name = names.at(move.from);
        names.remove(move.from, 1);
        // The name goes in after its removal, so move.to is its final place, just as in
        // QList::move(). For 1 to 3, 01234 becomes 0234, then 02314.
        names.insert(move.to, name);
    }
    QCOMPARE(names, order);
}

QTEST_GUILESS_MAIN(tst_QueueMoves)
#include "tst_queuemoves.moc"
