/*
 * Checks TimeLeftEstimator with made-up measurements, without any clock or converter. Samples of
 * wall time and converted time go in through addSample(), and remainingMs() is then asked for the
 * time left of a given duration. One test compares the estimates with the true time left of a
 * simulated conversion; the others check when the answer must be -1, for no estimate, or 0, for
 * finished.
 */
#include "timeleftestimator.h"

#include <QTest>

#include <algorithm>
#include <cmath>

// Measurements as (wall ms, converted µs).
using Samples = QList<QPair<qint64, qint64>>;

class tst_TimeLeftEstimator : public QObject
{
    Q_OBJECT

private slots:
    void steadyConversion_data();
    void steadyConversion();
    void noEstimateWithoutBasis_data();
    void noEstimateWithoutBasis();
    void finishedIsZero();
};

// A conversion that converts at a steady pace after a start-up, reported by the converter
// every reportMs with some jitter in when the reports arrive and with media time in whole
// frames. At 25, 50 and 75 % the estimate must be within 20 % (or 1 s) of the true time left.
void tst_TimeLeftEstimator::steadyConversion_data()
{
    QTest::addColumn<double>("durationS");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("startupMs");
    QTest::addColumn<int>("reportMs");

    QTest::newRow("30 s clip at 4x, reports every 500 ms") << 30.0 << 4.0 << 800 << 500;
    QTest::newRow("30 s clip at 10x, reports every 250 ms") << 30.0 << 10.0 << 300 << 250;
    QTest::newRow("30 s clip slower than real time") << 30.0 << 0.5 << 1500 << 500;
    QTest::newRow("two hours at 20x, long start-up") << 7200.0 << 20.0 << 5000 << 500;
    QTest::newRow("10 min at 1x, reports every 400 ms") << 600.0 << 1.0 << 200 << 400;
}

void tst_TimeLeftEstimator::steadyConversion()
{
    QFETCH(double, durationS);
    QFETCH(double, speed);
    QFETCH(int, startupMs);
    QFETCH(int, reportMs);

    const qint64 durationUs = qint64(durationS * 1e6);
    // One frame at 25 frames per second.
    const qint64 frameUs = 40000;
    TimeLeftEstimator estimator;
    QList<double> checkpoints{0.25, 0.50, 0.75};
    // The loop needs no other end: converted time grows up to the full duration, so it passes 75 %
    // sooner or later.
    for (int report = 0; !checkpoints.isEmpty(); ++report) {
        // Reports arrive up to 60 ms late, in a fixed pseudo-random pattern.
        const qint64 wallMs = qint64(report) * reportMs + (report * 37 % 7) * 10;
        // During the start-up the clock runs but nothing is converted, so the estimator also gets
        // samples that stay at zero.
        const qint64 convertingMs = std::max<qint64>(0, wallMs - startupMs);
        // The integer division rounds down to whole frames. At 10x with a 300 ms start-up, the
        // report at 810 ms has converted for 510 ms, which is 5100000 µs or 127.5 frames, and
        // gives 5080000.
        const qint64 convertedUs = std::min(durationUs, qint64(convertingMs * 1000 * speed) / frameUs * frameUs);
        estimator.addSample(wallMs, convertedUs);
        if (convertedUs < qint64(checkpoints.first() * double(durationUs)))
            continue;
        // With 22.5 s of media left at 4x this gives 5625 ms.
        const double trueLeftMs = double(durationUs - convertedUs) / 1000.0 / speed;
        const qint64 estimate = estimator.remainingMs(durationUs);
        QVERIFY2(estimate >= 0, qPrintable(QStringLiteral("no estimate at %1 %").arg(checkpoints.first() * 100)));
        const double error = std::abs(double(estimate) - trueLeftMs);
        // For 5625 ms left the margin is 1125 ms; below 5 s left the fixed second is the wider
        // one.
        QVERIFY2(error <= std::max(0.2 * trueLeftMs, 1000.0),
                 qPrintable(QStringLiteral("at %1 %: estimated %2 ms, truly %3 ms")
                                .arg(checkpoints.first() * 100)
                                .arg(estimate)
                                .arg(trueLeftMs)));
        checkpoints.removeFirst();
    }
}

void tst_TimeLeftEstimator::noEstimateWithoutBasis_data()
{
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<qint64>("durationUs");

    QTest::newRow("no measurement") << Samples{} << qint64(30000000);
    QTest::newRow("one measurement") << Samples{{1000, 5000000}} << qint64(30000000);
    QTest::newRow("nothing converted yet") << Samples{{500, 0}, {1000, 0}, {1500, 0}} << qint64(30000000);
    // The stretch is one millisecond short of the minimum, which tests the limit itself.
    QTest::newRow("too short a stretch")
        << Samples{{1000, 1000000}, {1000 + TimeLeftEstimator::MinimumBasisMs - 1, 2000000}} << qint64(30000000);
    // Two seconds pass without progress, so there is no pace to project from.
    QTest::newRow("stalled since the first measurement") << Samples{{1000, 2000000}, {3000, 2000000}} << qint64(30000000);
    // These samples show steady progress; it is the duration that rules out an estimate, here and
    // in the next row.
    QTest::newRow("duration unknown") << Samples{{1000, 1000000}, {2000, 2000000}} << qint64(-1);
    QTest::newRow("duration zero") << Samples{{1000, 1000000}, {2000, 2000000}} << qint64(0);
}

void tst_TimeLeftEstimator::noEstimateWithoutBasis()
{
    QFETCH(Samples, samples);
    QFETCH(qint64, durationUs);

    TimeLeftEstimator estimator;
    for (const auto &[wallMs, convertedUs] : samples)
        estimator.addSample(wallMs, convertedUs);
    QCOMPARE(estimator.remainingMs(durationUs), -1);
}

void tst_TimeLeftEstimator::finishedIsZero()
{
    TimeLeftEstimator estimator;
    estimator.addSample(1000, 1000000);
    estimator.addSample(1200, 3000000);
    // All of the duration is converted, so the answer is 0 and not -1.
    QCOMPARE(estimator.remainingMs(3000000), 0);
    estimator.clear();
    // The same question has no answer once clear() has dropped the samples.
    QCOMPARE(estimator.remainingMs(3000000), -1);
}

QTEST_GUILESS_MAIN(tst_TimeLeftEstimator)
#include "tst_timeleftestimator.moc"
