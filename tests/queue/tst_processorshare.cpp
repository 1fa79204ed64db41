// How the queue shares the processors out among converters side by side.
#include "processorshare.h"

#include <QTest>

#include <sched.h>

using namespace velmora;

// Qt Test calls a _data slot first to fill a table, then runs the slot of the same name once per
// row. The affinity test has no table and runs once against the real machine.
class tst_ProcessorShare : public QObject
{
    Q_OBJECT

private slots:
    void cpuMax_data();
    void cpuMax();
    void threadsPerConverter_data();
    void threadsPerConverter();
    void usableProcessorsWithinAffinity();
};

void tst_ProcessorShare::cpuMax_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("processors"); // 0: no quota

    QTest::newRow("no quota") << QByteArray("max 100000\n") << 0;
    QTest::newRow("two whole processors") << QByteArray("200000 100000\n") << 2;
    // 1.5 processors count as 2, and the 0.2 of the next row count as 1.
    QTest::newRow("a part rounds up") << QByteArray("150000 100000\n") << 2;
    QTest::newRow("less than one") << QByteArray("20000 100000") << 1;
    // The quota is divided by the period beside it, 400000 / 50000 = 8, not by a fixed 100000.
    QTest::newRow("another period") << QByteArray("400000 50000") << 8;
    QTest::newRow("cgroup v1's unlimited") << QByteArray("-1 100000") << 0;
    QTest::newRow("empty (no such file)") << QByteArray() << 0;
    QTest::newRow("one word") << QByteArray("100000") << 0;
    QTest::newRow("zero period") << QByteArray("100000 0") << 0;
}

void tst_ProcessorShare::cpuMax()
{
    QFETCH(QByteArray, text);
    QFETCH(int, processors);
    // An empty result is read as 0, so rows without a limit and rows that give no usable quota
    // expect the same value.
    QCOMPARE(CpuMaxProcessors(text).value_or(0), processors);
}

void tst_ProcessorShare::threadsPerConverter_data()
{
    QTest::addColumn<int>("processors");
    QTest::addColumn<int>("sideBySide");
    QTest::addColumn<int>("threads"); // 0: FFmpeg's own choice

    QTest::newRow("alone") << 8 << 1 << 0;
    QTest::newRow("alone on one processor") << 1 << 1 << 0;
    QTest::newRow("two on two") << 2 << 2 << 1;
    QTest::newRow("two on eight") << 8 << 2 << 4;
    // 8 / 3 rounded down keeps the total at 6 threads; rounding up would ask for 9 on 8
    // processors.
    QTest::newRow("three on eight, rounded down") << 8 << 3 << 2;
    // 2 / 4 rounds down to 0, which would mean FFmpeg's own choice, so the result is held at 1.
    QTest::newRow("more converters than processors") << 2 << 4 << 1;
    QTest::newRow("two on one") << 1 << 2 << 1;
}

void tst_ProcessorShare::threadsPerConverter()
{
    QFETCH(int, processors);
    QFETCH(int, sideBySide);
    QFETCH(int, threads);
    QCOMPARE(ThreadsPerConverter(processors, sideBySide), threads);
}

// A scheduler that pins a task to some processors is obeyed.
void tst_ProcessorShare::usableProcessorsWithinAffinity()
{
    cpu_set_t all;
    CPU_ZERO(&all);
    QCOMPARE(::sched_getaffinity(0, sizeof all, &all), 0);
    QVERIFY(UsableProcessors() >= 1);
    QVERIFY(UsableProcessors() <= CPU_COUNT(&all));
    if (CPU_COUNT(&all) < 2)
        QSKIP("a single processor cannot be narrowed");
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        // The processor is picked from the current mask, since the kernel refuses a mask that
        // holds no permitted one.
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    QCOMPARE(::sched_setaffinity(0, sizeof one, &one), 0);
    // The count is kept and the old mask put back before the comparison, because a failing
    // QCOMPARE returns at once and would leave the thread pinned.
    const int pinned = UsableProcessors();
    ::sched_setaffinity(0, sizeof all, &all);
    QCOMPARE(pinned, 1);
}

QTEST_APPLESS_MAIN(tst_ProcessorShare)
#include "tst_processorshare.moc"
