/*
 * Feeds chunks of text to LastLine and checks that text() gives the last line that is not blank,
 * trimmed. A carriage return or a newline ends a line, and a line still open counts only after
 * finish(), which therefore has to come after the last feed().
 */
#include "lastline.h"

#include <QTest>

class tst_LastLine : public QObject
{
    Q_OBJECT

private slots:
    void lastLine_data();
    void lastLine();
    void longLineKeepsItsTail();
};

void tst_LastLine::lastLine_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QString>("expected");

    using Chunks = QList<QByteArray>;
    // QString compares null and empty as equal, so either answer passes here.
    QTest::newRow("nothing") << Chunks{} << true << QString();
    QTest::newRow("one line") << Chunks{"Unknown encoder 'xvid'\n"} << false << QStringLiteral("Unknown encoder 'xvid'");
    QTest::newRow("last of several") << Chunks{"a\nb\nc\n"} << false << QStringLiteral("c");
    QTest::newRow("blank lines are skipped") << Chunks{"a\nb\n\n  \n\r\n"} << false << QStringLiteral("b");
    // The second chunk holds only blank lines and must not wipe out what the first one left.
    QTest::newRow("blank chunk keeps the earlier line") << Chunks{"a\n", "\n\n"} << false << QStringLiteral("a");
    QTest::newRow("carriage return ends a line") << Chunks{"frame=1\rframe=2\r"} << false << QStringLiteral("frame=2");
    QTest::newRow("unfinished line waits") << Chunks{"a\nb"} << false << QStringLiteral("a");
    QTest::newRow("unfinished line counts at the end") << Chunks{"a\nb"} << true << QStringLiteral("b");
    QTest::newRow("blank unfinished line at the end") << Chunks{"a\n  "} << true << QStringLiteral("a");
    QTest::newRow("line split across chunks") << Chunks{"Unknown en", "coder 'xvid'\n"} << false
                                              << QStringLiteral("Unknown encoder 'xvid'");
    // The middle chunk has no line end at all, so the pending part must grow over several calls.
    QTest::newRow("line split across three chunks") << Chunks{"x\nab", "cd", "ef\n"} << false << QStringLiteral("abcdef");
    // The two spaces stay pending as the start of the next line; they become "  z" and are trimmed
    // at the end.
    QTest::newRow("blank line then a split line") << Chunks{"\n  ", "z\n"} << false << QStringLiteral("z");
    QTest::newRow("white space is trimmed") << Chunks{"  padded\t\n"} << false << QStringLiteral("padded");
    QTest::newRow("utf-8 text") << Chunks{"canci\xc3\xb3n\n"} << false << QStringLiteral("canción");
}

void tst_LastLine::lastLine()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(bool, finished);
    QFETCH(QString, expected);

    LastLine last;
    for (const QByteArray &chunk : chunks)
        last.feed(chunk.constData(), chunk.size());
    if (finished)
        last.finish();
    QCOMPARE(last.text(), expected);
}

void tst_LastLine::longLineKeepsItsTail()
{
    LastLine last;
    // No chunk here ends the line, and each is three times the limit, so the pending text must be
    // cut as it grows.
    const QByteArray head(3 * LastLine::MaxLength, 'h');
    for (int i = 0; i < 3; ++i)
        last.feed(head.constData(), head.size());
    const QByteArray tail("the end\n");
    last.feed(tail.constData(), tail.size());
    const QString text = last.text();
    // The newest characters are the ones kept: "the end" and as many h before it as still fit.
    QCOMPARE(text.size(), LastLine::MaxLength);
    QVERIFY(text.endsWith(QLatin1String("hthe end")));
}

QTEST_GUILESS_MAIN(tst_LastLine)
#include "tst_lastline.moc"
