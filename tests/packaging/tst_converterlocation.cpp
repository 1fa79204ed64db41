// Where velmora looks for its converter: beside itself, then where an
// installation puts it.

#include "converterlocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks ConverterFolder against small trees built in a temporary folder. Each row of the data
// table names the converters to lay out, the folder that plays the executable's, and the folder
// that must come back. The test slot builds the tree first and then compares the answer, with both
// paths below the same temporary root.
class TestConverterLocation : public QObject
{
    Q_OBJECT

private slots:
    void converterFolder_data()
    {
        QTest::addColumn<QStringList>("converters"); // where avformat.dll lies, relative to the tree
        QTest::addColumn<QString>("executableFolder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("beside the executable, as in a build folder")
            << QStringList{"bin/avformat.dll"} << "bin" << "bin";
        QTest::newRow("installed in lib/velmora")
            << QStringList{"usr/lib/velmora/avformat.dll"} << "usr/bin" << "usr/lib/velmora";
        QTest::newRow("beside the executable wins over the installed one")
            << QStringList{"usr/bin/avformat.dll", "usr/lib/velmora/avformat.dll"} << "usr/bin" << "usr/bin";
        QTest::newRow("nowhere: the executable's folder, where the job reports it missing")
            << QStringList{} << "usr/bin" << "usr/bin";
        // The closing slash is the mark by which the test slot creates a folder here instead of a
        // file.
        QTest::newRow("a folder of that name is no converter")
            << QStringList{"usr/lib/velmora/avformat.dll/"} << "usr/bin" << "usr/bin";
        QTest::newRow("elsewhere in lib is not looked at")
            << QStringList{"usr/lib/avformat.dll"} << "usr/bin" << "usr/bin";
        QTest::newRow("a folder name with spaces and quotes")
            << QStringList{"my \"apps\"/lib/velmora/avformat.dll"} << "my \"apps\"/bin" << "my \"apps\"/lib/velmora";
    }

    void converterFolder()
    {
        QFETCH(QStringList, converters);
        QFETCH(QString, executableFolder);
        QFETCH(QString, expected);
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        // Made even when no converter lies in it: in the installed row usr/bin stays empty.
        QVERIFY(QDir(tree.path()).mkpath(executableFolder));
        for (const QString &converter : converters) {
            const QString path = tree.filePath(converter);
            if (converter.endsWith(u'/')) {
                QVERIFY(QDir().mkpath(path));
                continue;
            }
            // Opening a file creates it but not its parent folders, so usr/lib/velmora has to
            // exist before avformat.dll. The file stays empty.
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(ConverterFolder(tree.filePath(executableFolder)), tree.filePath(expected));
    }
};

QTEST_GUILESS_MAIN(TestConverterLocation)
#include "tst_converterlocation.moc"
