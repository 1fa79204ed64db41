// How the threads a caller allows one conversion reach every part of FFmpeg that
// would otherwise start a thread per processor.
#include "threadlimit.h"

#include <QStringList>
#include <QTest>

#include <optional>

namespace {

// Order and empty entries survive the conversion, which the row with an empty -svtav1-params value
// relies on: "" must stay a word of its own.
std::vector<std::string> toStd(const QStringList &list)
{
    std::vector<std::string> result;
    for (const auto &text : list)
        result.push_back(text.toStdString());
    return result;
}

QStringList toQt(const std::vector<std::string> &list)
{
    QStringList result;
    for (const auto &text : list)
        result << QString::fromStdString(text);
    return result;
}

// Both the given and the expected line of each limit row begin with these two words, so the bounds
// are expected after them.
const QStringList Lead{"-nostdin", "-hide_banner"};
// The pair that bounds the filter graphs, for the rows run with 2 threads. Rows with a bound of 1
// or 3 spell the pair out.
const QStringList Globals2{"-filter_threads", "2", "-filter_complex_threads", "2"};

} // namespace

// Each test slot runs once per row of the slot with the same name plus _data. Column names and
// types in the two must agree, or QFETCH stops the test.
class TestThreadLimit : public QObject
{
    Q_OBJECT

private slots:
    void allowedThreads_data();
    void allowedThreads();
    void limit_data();
    void limit();
};

void TestThreadLimit::allowedThreads_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("threads"); // 0: no bound

    QTest::newRow("one") << "1" << 1;
    QTest::newRow("several") << "12" << 12;
    QTest::newRow("auto") << "0" << 0;
    QTest::newRow("negative") << "-2" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("word") << "auto" << 0;
    // The whole text has to be a number: the leading 2 is not taken on its own.
    QTest::newRow("trailing text") << "2x" << 0;
    QTest::newRow("leading space") << " 2" << 0;
    // This exceeds a 32-bit int, and the row expects no bound rather than a wrapped or clamped
    // one.
    QTest::newRow("too large") << "99999999999" << 0;
}

void TestThreadLimit::allowedThreads()
{
    QFETCH(QString, value);
    QFETCH(int, threads);
    const std::string text = value.toStdString();
    // value_or(0) folds an empty result into 0, so a row with 0 passes for an empty result and for
    // one that holds 0.
    QCOMPARE(AllowedThreads(text).value_or(0), threads);
}

// The expected lines fix the places too: the filter pair stands once, ahead of the first input's
// bound, then -threads before each -i and before the last word.
void TestThreadLimit::limit_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("named"); // the run names its destination, its last word
    QTest::addColumn<int>("threads");
    QTest::addColumn<QStringList>("expected");

    // The -threads 2 ahead of the output is already there, so only the input and the filters gain
    // a bound.
    QTest::newRow("legacy line with its output bound already")
        << Lead + QStringList{"-i", "in.wav", "-y", "-b:a", "128k", "-threads", "2", "out.mp3"} << true << 2
        << Lead + Globals2 + QStringList{"-threads", "2", "-i", "in.wav", "-y", "-b:a", "128k", "-threads", "2", "out.mp3"};
    QTest::newRow("recipe pass: the encoders bound before the destination")
        << Lead + QStringList{"-i", "in.mp4", "-c:v", "libx264", "-crf", "24", "out.mp4"} << true << 1
        << Lead + QStringList{"-filter_threads", "1", "-filter_complex_threads", "1", "-threads", "1", "-i", "in.mp4",
                              "-c:v", "libx264", "-crf", "24", "-threads", "1", "out.mp4"};
    // With "-" as the last word there is no destination index, yet the output bound still goes in
    // front of that word.
    QTest::newRow("first pass writing nothing")
        << Lead + QStringList{"-i", "in.mp4", "-pass", "1", "-f", "null", "-"} << false << 2
        << Lead + Globals2 + QStringList{"-threads", "2", "-i", "in.mp4", "-pass", "1", "-f", "null", "-threads", "2", "-"};
    // The 4 belongs to the input alone, so the output still receives its own bound of 2.
    QTest::newRow("an input bound already keeps its own")
        << Lead + QStringList{"-threads", "4", "-i", "in.mp4", "out.mkv"} << true << 2
        << Lead + Globals2 + QStringList{"-threads", "4", "-i", "in.mp4", "-threads", "2", "out.mkv"};
    QTest::newRow("every input")
        << Lead + QStringList{"-f", "lavfi", "-i", "sine", "-i", "in.mp4", "-map", "0:a", "-map", "1:v", "out.mkv"} << true
        << 2
        << Lead + QStringList{"-f", "lavfi"} + Globals2
               + QStringList{"-threads", "2", "-i", "sine", "-threads", "2", "-i", "in.mp4", "-map", "0:a", "-map", "1:v",
                             "-threads", "2", "out.mkv"};
    // The pool is appended after a colon, the separator within x265's option list.
    QTest::newRow("x265's pool joins its options")
        << Lead + QStringList{"-i", "in.mp4", "-c:v", "libx265", "-x265-params", "log-level=error", "out.mp4"} << true << 2
        << Lead + Globals2
               + QStringList{"-threads", "2", "-i", "in.mp4", "-c:v", "libx265", "-x265-params",
                             "log-level=error:pools=2", "-threads", "2", "out.mp4"};
    QTest::newRow("x265 without options gets them")
        << Lead + QStringList{"-i", "in.avi", "-vcodec", "libx265", "out.mkv"} << true << 2
        << Lead + Globals2
               + QStringList{"-threads", "2", "-i", "in.avi", "-vcodec", "libx265", "-x265-params", "pools=2", "-threads",
                             "2", "out.mkv"};
    QTest::newRow("x265's own pool kept")
        << Lead + QStringList{"-i", "in.mp4", "-c:v", "libx265", "-x265-params", "pools=4:log-level=error", "out.mp4"} << true
        << 2
        << Lead + Globals2
               + QStringList{"-threads", "2", "-i", "in.mp4", "-c:v", "libx265", "-x265-params", "pools=4:log-level=error",
                             "-threads", "2", "out.mp4"};
    // The new option pair comes after -preset 8, right before the output bound, not directly
    // behind the encoder's name.
    QTest::newRow("SVT-AV1's processors")
        << Lead + QStringList{"-i", "in.mp4", "-c:v", "libsvtav1", "-preset", "8", "out.mkv"} << true << 1
        << Lead + QStringList{"-filter_threads", "1", "-filter_complex_threads", "1", "-threads", "1", "-i", "in.mp4",
                              "-c:v", "libsvtav1", "-preset", "8", "-svtav1-params", "lp=1", "-threads", "1", "out.mkv"};
    // The empty value is filled in place: lp=3 without a leading colon, and no second
    // -svtav1-params.
    QTest::newRow("SVT-AV1's options with an empty list")
        << Lead + QStringList{"-i", "in.mp4", "-c:v", "libsvtav1", "-svtav1-params", "", "out.mkv"} << true << 3
        << Lead + QStringList{"-filter_threads", "3", "-filter_complex_threads", "3", "-threads", "3", "-i", "in.mp4",
                              "-c:v", "libsvtav1", "-svtav1-params", "lp=3", "-threads", "3", "out.mkv"};
    QTest::newRow("no bound asked") << Lead + QStringList{"-i", "in.mp4", "out.mkv"} << true << 0
                                    << Lead + QStringList{"-i", "in.mp4", "out.mkv"};
}

void TestThreadLimit::limit()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, named);
    QFETCH(int, threads);
    QFETCH(QStringList, expected);

    Translation run;
    run.arguments = toStd(arguments);
    // The index is taken before the bounds go in, so LimitThreads has to move it along. In the
    // recipe pass row the line grows from 9 words to 17 and the index from 8 to 16.
    if (named)
        run.destinationIndex = run.arguments.size() - 1;
    LimitThreads(run, threads);
    QCOMPARE(toQt(run.arguments), expected);
    // The destination is still where the run says it is.
    if (named) {
        // A failed QVERIFY returns from the slot, so the dereference below is reached only with an
        // index present.
        QVERIFY(run.destinationIndex);
        QCOMPARE(QString::fromStdString(run.arguments.at(*run.destinationIndex)), arguments.last());
    } else {
        QVERIFY(!run.destinationIndex);
    }
}

QTEST_APPLESS_MAIN(TestThreadLimit)
#include "tst_threadlimit.moc"
