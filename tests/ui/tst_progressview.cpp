/*
 * Checks the functions that turn conversion figures into the Spanish texts a user reads: clock
 * times, the queue summary, the status and title of a running conversion, and a status shortened
 * to fit. They are called directly with made-up figures, so no conversion or window is involved.
 * The translations are installed once in initTestCase, before the other tests, because the
 * expected singular and plural forms depend on them. Most results are exact strings, but shortened
 * texts vary with the font and are checked by their properties.
 */
#include "engine/clocktext.h"
#include "progressview.h"
#include "projecttranslations.h"
#include "statusline.h"

#include <QFontMetrics>
#include <QTest>

// Qt Test carries column values through Qt's metatype system. The macro specialises a template of
// the global namespace, so it has to stay outside any namespace.
Q_DECLARE_METATYPE(QueuePosition)
Q_DECLARE_METATYPE(velmora::ClockRounding)
Q_DECLARE_METATYPE(velmora::QueueTally)

namespace {

// Builds a report from milliseconds: 12'600 converted becomes 12'600'000 microseconds, while the
// time left stays in milliseconds. A `remainingMs` of -1 stands for no estimate. Bytes written are
// not set here; rows that need them assign them afterwards.
ConversionProgress progress(qint64 convertedMs, qint64 durationMs, qint64 remainingMs)
{
    ConversionProgress p;
    p.convertedUs = convertedMs * 1000;
    // A negative duration means unknown and must stay exactly -1; multiplying would make it -1000.
    // Zero passes through as zero, which has a row of its own below.
    p.durationUs = durationMs < 0 ? -1 : durationMs * 1000;
    p.remainingMs = remainingMs;
    return p;
}

} // namespace

/// What the window shows of a running conversion, and of a long status.
class TestProgressView : public QObject
{
    Q_OBJECT

private slots:
    // As the window's program does, so that counts read "1 convertido".
    void initTestCase() { QVERIFY(InstallWindowTranslations(*QCoreApplication::instance())); }
    void clockText_data()
    {
        using velmora::ClockRounding;
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<ClockRounding>("rounding");
        QTest::addColumn<QString>("expected");
        const auto down = ClockRounding::Down;
        const auto up = ClockRounding::Up;
        QTest::newRow("zero") << qint64(0) << down << "0:00";
        QTest::newRow("under a second") << qint64(999) << down << "0:00";
        // Rounding down drops the 400 ms, so 12.4 s reads 0:12.
        QTest::newRow("seconds") << qint64(12'400) << down << "0:12";
        QTest::newRow("minutes") << qint64(754'000) << down << "12:34";
        // One millisecond short of an hour still has no hour field.
        QTest::newRow("just under an hour") << qint64(3'599'999) << down << "59:59";
        QTest::newRow("hours") << qint64(3'723'000) << down << "1:02:03";
        // Hours keep counting past 24 instead of turning into days.
        QTest::newRow("many hours") << qint64(100 * 3'600'000LL) << down << "100:00:00";
        // Times below zero read as zero, in both rounding modes.
        QTest::newRow("negative") << qint64(-5000) << down << "0:00";
        // Time left: the last running second never reads 0:00.
        QTest::newRow("left, none") << qint64(0) << up << "0:00";
        QTest::newRow("left, a millisecond") << qint64(1) << up << "0:01";
        QTest::newRow("left, seconds") << qint64(42'000) << up << "0:42";
        // 59.001 s rounds up to 60 s, which must carry into the minutes: 1:00, not 0:60.
        QTest::newRow("left, just over a minute") << qint64(59'001) << up << "1:00";
        QTest::newRow("left, minutes") << qint64(725'000) << up << "12:05";
        // The same carry goes through two fields: 3599.001 s becomes 3600 s and so 1:00:00.
        // Rounding therefore has to come before the split into hours, minutes and seconds.
        QTest::newRow("left, just under an hour") << qint64(3'599'001) << up << "1:00:00";
        QTest::newRow("left, negative") << qint64(-1) << up << "0:00";
    }

    void clockText()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(velmora::ClockRounding, rounding);
        QFETCH(QString, expected);
        QCOMPARE(velmora::clockText(milliseconds, rounding), expected);
    }

    void queueSummaryText_data()
    {
    QTest::addColumn<velmora::QueueTally>("tally");
    QTest::addColumn<QString>("expected");

    // The four numbers are converted, failed, skipped and cancelled, in that order. The converted
    // count is shown even at zero, while the others are left out when they are zero.
    QTest::newRow("one failed of twelve") << velmora::QueueTally{11, 1, 0, 0} << QStringLiteral("11 convertidos, 1 con error");
    QTest::newRow("all converted") << velmora::QueueTally{12, 0, 0, 0} << QStringLiteral("12 convertidos");
    QTest::newRow("one") << velmora::QueueTally{1, 0, 0, 0} << QStringLiteral("1 convertido");
    QTest::newRow("none converted") << velmora::QueueTally{0, 2, 0, 0} << QStringLiteral("0 convertidos, 2 con error");
    // The forms follow each count on its own: one "omitido" but two "cancelados". "con error"
    // reads the same for any number.
    QTest::newRow("skipped and cancelled")
        << velmora::QueueTally{3, 0, 1, 2} << QStringLiteral("3 convertidos, 1 omitido, 2 cancelados");
    QTest::newRow("plural skipped, one cancelled")
        << velmora::QueueTally{0, 1, 2, 1} << QStringLiteral("0 convertidos, 1 con error, 2 omitidos, 1 cancelado");
    }

    void queueSummaryText()
    {
        QFETCH(velmora::QueueTally, tally);
        QFETCH(QString, expected);
        QCOMPARE(QueueSummaryText(tally), expected);
    }

    void view_data()
    {
        QTest::addColumn<ConversionProgress>("report");
        QTest::addColumn<QueuePosition>("position");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");

        // A default position adds no "3/12" prefix to the texts, and neither does file 1 of 1
        // further down.
        const QueuePosition single;
        // 12'600 of 30'000 ms is 42 %. The time left appears in the status but not in the title.
        QTest::newRow("percent and time left") << progress(12'600, 30'000, 12'000) << single << 42
                                               << "42 % · quedan 0:12" << "42 % - Convertidor Velmora 1.0";
        // With no estimate the "quedan" part is left out, and 3.33 % becomes 3.
        QTest::newRow("no estimate yet") << progress(1'000, 30'000, -1) << single << 3 << "3 %"
                                         << "3 % - Convertidor Velmora 1.0";
        QTest::newRow("start") << progress(0, 30'000, -1) << single << 0 << "0 %" << "0 % - Convertidor Velmora 1.0";
        // 99.97 % stays at 99, so 100 is not shown too early, while the last 10 ms round up to
        // 0:01.
        QTest::newRow("percent rounded down") << progress(29'990, 30'000, 10) << single << 99
                                              << "99 % · quedan 0:01" << "99 % - Convertidor Velmora 1.0";
        QTest::newRow("time left rounded up") << progress(15'000, 30'000, 11'001) << single << 50
                                              << "50 % · quedan 0:12" << "50 % - Convertidor Velmora 1.0";
        QTest::newRow("done") << progress(30'000, 30'000, 0) << single << 100 << "100 % · quedan 0:00"
                              << "100 % - Convertidor Velmora 1.0";
        // 31'000 of 30'000 ms would be 103 %, so the percentage is capped at 100.
        QTest::newRow("past the duration") << progress(31'000, 30'000, 0) << single << 100 << "100 % · quedan 0:00"
                                           << "100 % - Convertidor Velmora 1.0";
        QTest::newRow("hours left") << progress(60'000, 7'200'000, 3'723'000) << single << 0
                                    << "0 % · quedan 1:02:03" << "0 % - Convertidor Velmora 1.0";
        // With no duration there is no percentage: `percent` is -1, and the status and title show
        // the converted time rounded down, 35.4 s as 0:35.
        QTest::newRow("unknown duration") << progress(35'400, -1, -1) << single << -1 << "0:35 convertidos"
                                          << "0:35 convertidos - Convertidor Velmora 1.0";
        QTest::newRow("unknown duration, an estimate is not shown")
            << progress(35'400, -1, 5'000) << single << -1 << "0:35 convertidos"
            << "0:35 convertidos - Convertidor Velmora 1.0";
        // Treating zero as unknown also avoids a division by zero.
        QTest::newRow("zero duration is unknown") << progress(2'000, 0, -1) << single << -1 << "0:02 convertidos"
                                                  << "0:02 convertidos - Convertidor Velmora 1.0";
        {
            // The output's weight at the end, once a twentieth of the source is converted.
            ConversionProgress writing = progress(15'000, 30'000, 12'000);
            // Half the source has produced 24'000'000 bytes, so the whole is projected at
            // 48'000'000, shown as 48 MB with a million bytes to the megabyte.
            writing.writtenBytes = 24'000'000;
            QTest::newRow("projected size") << writing << single << 50 << "50 % · quedan 0:12 · ≈ 48 MB"
                                            << "50 % - Convertidor Velmora 1.0";
            writing = progress(1'000, 30'000, 12'000);
            // 1'000 of 30'000 ms is 3.3 %, below the twentieth (5 %) needed for a projection, so
            // the bytes written have no effect on the text.
            writing.writtenBytes = 4'000;
            QTest::newRow("too early for a projected size") << writing << single << 3 << "3 % · quedan 0:12"
                                                            << "3 % - Convertidor Velmora 1.0";
        }
        QTest::newRow("one file of one") << progress(12'600, 30'000, 12'000) << QueuePosition{1, 1} << 42
                                         << "42 % · quedan 0:12" << "42 % - Convertidor Velmora 1.0";
        // With several files the position comes first in both the status and the title; the
        // percentage is still that of the current file.
        QTest::newRow("third file of twelve") << progress(12'600, 30'000, 12'000) << QueuePosition{3, 12} << 42
                                              << "3/12 · 42 % · quedan 0:12" << "3/12 · 42 % - Convertidor Velmora 1.0";
    }

    void view()
    {
        QFETCH(ConversionProgress, report);
        QFETCH(QueuePosition, position);
        QFETCH(int, percent);
        QFETCH(QString, status);
        QFETCH(QString, title);
        const ProgressView view = ViewOfProgress(report, position);
        QCOMPARE(view.percent, percent);
        QCOMPARE(view.status, status);
        QCOMPARE(view.title, title);
    }

    // Measured with the machine's font, so only what holds for any font is checked.
    void elidedStatus_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::newRow("short") << "Listo" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("failure with its cause")
            << "Conversion failed (exit code 1): /home/someone/videos/holidays/rodir/clip.avi: Read-only file system"
            << false;
        QTest::newRow("several lines") << "first line\nsecond line\r\nthird line that is long enough to be elided"
                                       << false;
    }

    void elidedStatus()
    {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        const QFont font(QStringLiteral("Arial"), 8);
        const QFontMetrics metrics(font);
        // A text that should fit gets its own width plus two pixels. The others get the width of
        // "Conversion failed", shorter than either of them, so they must be cut.
        const int width = fits ? metrics.horizontalAdvance(text) + 2 : metrics.horizontalAdvance(QStringLiteral("Conversion failed"));
        const QString shown = ElidedStatus(text, metrics, width);
        QVERIFY(!shown.contains(u'\n'));
        QVERIFY(!shown.contains(u'\r'));
        // A text that fits comes back unchanged and has no ellipsis, so the checks below do not
        // apply to it.
        if (fits) {
            QCOMPARE(shown, text);
            return;
        }
        QVERIFY(metrics.horizontalAdvance(shown) <= width);
        const qsizetype dots = shown.indexOf(QChar(0x2026));
        // The ellipsis is neither first nor last, which means that the cut is in the middle.
        QVERIFY2(dots > 0 && dots < shown.size() - 1, qPrintable(shown));
        QString whole = text;
        // Repeats the flattening expected of ElidedStatus, so that both ends can be compared. The
        // pair \r\n goes first and becomes one space; replacing \n first would leave the \r
        // behind.
        whole.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ');
        // Both ends of the message stay: the start says what failed, the end why.
        QVERIFY2(whole.startsWith(shown.left(dots)), qPrintable(shown));
        // The ellipsis is a single character, so the kept end starts one place after it.
        QVERIFY2(whole.endsWith(shown.mid(dots + 1)), qPrintable(shown));
    }
};

// Font metrics need a GUI application, which this macro creates before the tests run.
QTEST_MAIN(TestProgressView)
#include "tst_progressview.moc"
