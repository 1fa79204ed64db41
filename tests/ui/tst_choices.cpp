#include "choices.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(Choices)

/// Lets a failing comparison show both sides.
char *toString(const Choices &c)
{
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    const QString text = QStringLiteral("{%1|%2|%3|%4|%5|%6|%7|%8|check %9%10|channels %11%12|%13}")
                             .arg(c.format, c.videoCodec, c.videoBitrate, c.audioCodec, c.audioBitrate,
                                  c.audioSamples, c.frameRate, c.frameSize)
                             .arg(QLatin1String(flag(c.sameQuality)), QLatin1String(flag(c.deinterlace)),
                                  QLatin1String(flag(c.mono)), QLatin1String(flag(c.stereo)), c.extension);
    return qstrdup(text.toUtf8().constData());
}

class TestChoices : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString iniPath() const { return m_dir.filePath(QStringLiteral("store.ini")); }
    void writeRaw(const QByteArray &content)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    QByteArray readRaw() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        QFile::remove(iniPath());
    }

    void storeLocation()
    {
        // The ctest entry points XDG_CONFIG_HOME at a folder of its own.
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        QVERIFY(!configHome.isEmpty());
        const std::unique_ptr<QSettings> store = OpenChoicesStore();
        QCOMPARE(store->format(), QSettings::IniFormat);
        QCOMPARE(store->scope(), QSettings::UserScope);
        QCOMPARE(store->fileName(), QString::fromLocal8Bit(configHome) + QStringLiteral("/Velmora/Velmora.ini"));
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Choices>("expected");

        const Choices defaults;
        QTest::newRow("empty store") << QByteArray() << defaults;
        QTest::newRow("other group only") << QByteArray("[General]\nOp1=MP3 Sound (MP3)\nOp2=ac3\n") << defaults;

        Choices all;
        all.format = QStringLiteral("Formato Personalizado");
        all.videoCodec = QStringLiteral("my own codec");
        all.videoBitrate = QStringLiteral("999");
        all.audioCodec = QStringLiteral("ac3");
        all.audioBitrate = QStringLiteral("64");
        all.audioSamples = QStringLiteral("22050");
        all.frameRate = QStringLiteral("12.5");
        all.frameSize = QStringLiteral("123x45");
        all.sameQuality = true;
        all.deinterlace = true;
        all.mono = true;
        all.stereo = false;
        all.extension = QStringLiteral(".mkv");
        QTest::newRow("every key, typed texts")
            << QByteArray("[Options]\nOp1=Formato Personalizado\nOp2=my own codec\nOp3=999\nOp4=ac3\nOp5=64\n"
                          "Op6=22050\nOp7=12.5\nOp8=123x45\nOp9=1\nOp10=1\nOp11=True\nOp12=False\nOp13=.mkv\n")
            << all;

        Choices unknownFormat;
        unknownFormat.format = QStringLiteral("No such format");
        QTest::newRow("format naming no item is kept as text")
            << QByteArray("[Options]\nOp1=No such format\n") << unknownFormat;

        Choices emptyTexts;
        emptyTexts.format.clear();
        emptyTexts.videoCodec.clear();
        emptyTexts.audioSamples.clear();
        QTest::newRow("empty texts stay empty") << QByteArray("[Options]\nOp1=\nOp2=\nOp6=\n") << emptyTexts;

        QTest::newRow("empty extension becomes .avi") << QByteArray("[Options]\nOp13=\n") << defaults;

        Choices neither;
        neither.stereo = false;
        QTest::newRow("both channels False") << QByteArray("[Options]\nOp11=False\nOp12=False\n") << neither;
        QTest::newRow("both channels True, stereo wins") << QByteArray("[Options]\nOp11=True\nOp12=True\n") << defaults;
        QTest::newRow("mono True, stereo missing counts as True")
            << QByteArray("[Options]\nOp11=True\n") << defaults;

        Choices mono;
        mono.mono = true;
        mono.stereo = false;
        QTest::newRow("mono True, stereo False") << QByteArray("[Options]\nOp11=True\nOp12=False\n") << mono;
        QTest::newRow("truth values in any case") << QByteArray("[Options]\nOp11=true\nOp12=FALSE\n") << mono;
        QTest::newRow("truth values as numbers") << QByteArray("[Options]\nOp11=-1\nOp12=0\n") << mono;

        Choices checked;
        checked.sameQuality = true;
        QTest::newRow("check boxes 1 and 0") << QByteArray("[Options]\nOp9=1\nOp10=0\n") << checked;
    }

    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(Choices, expected);
        writeRaw(content);
        QSettings store(iniPath(), QSettings::IniFormat);
        QCOMPARE(ReadChoices(store), expected);
    }

    // A value that cannot be read affects its own key only: it shows the
    // first-start default and every other key is still read.
    void readDamaged_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Choices>("expected");

        Choices rest;
        rest.videoBitrate = QStringLiteral("512");
        rest.extension = QStringLiteral(".mp4");
        QTest::newRow("check box not a number") << QByteArray("[Options]\nOp3=512\nOp9=yes\nOp13=.mp4\n") << rest;
        QTest::newRow("check box out of range") << QByteArray("[Options]\nOp3=512\nOp10=2\nOp13=.mp4\n") << rest;
        QTest::newRow("option button not a truth value")
            << QByteArray("[Options]\nOp3=512\nOp11=maybe\nOp12=perhaps\nOp13=.mp4\n") << rest;
        QTest::newRow("list value read back as a string list")
            << QByteArray("[Options]\nOp2=a, b\nOp3=512\nOp13=.mp4\n") << rest;
        QTest::newRow("list value holding a broken variant")
            << QByteArray("[Options]\nOp3=512\nOp4=@Variant(junk)\nOp13=.mp4\n") << rest;
        QTest::newRow("list value holding bytes")
            << QByteArray("[Options]\nOp3=512\nOp5=@ByteArray(x)\nOp13=.mp4\n") << rest;
        // Qt's INI reader gives up at a line it cannot parse: the keys after
        // it are lost, the keys before it are still read.
        Choices before = rest;
        before.extension = QStringLiteral(".avi");
        QTest::newRow("unparseable line, keys before it kept")
            << QByteArray("[Options]\nOp3=512\n\"Op7=oops\nOp13=.mp4\n") << before;
        QTest::newRow("key without value") << QByteArray("[Options]\nOp3=512\nOp8\nOp13=.mp4\n") << rest;
        QTest::newRow("not text at all") << QByteArray("\xff\xfe\x00\x01[Options]\nOp3=512\n") << Choices();
    }

    void readDamaged()
    {
        QFETCH(QByteArray, content);
        QFETCH(Choices, expected);
        writeRaw(content);
        QSettings store(iniPath(), QSettings::IniFormat);
        QCOMPARE(ReadChoices(store), expected);
    }

    void writeTexts()
    {
        {
            QSettings store(iniPath(), QSettings::IniFormat);
            WriteChoices(store, Choices());
        }
        const QList<QByteArray> lines = readRaw().split('\n');
        QCOMPARE(lines.value(0), QByteArray("[Options]"));
        for (const char *line : {"Op1=AVI (MPEG4-XviD-Best Quality)", "Op2=mpeg4", "Op3=360", "Op4=mp2", "Op5=128",
                                 "Op6=44100", "Op7=29.97", "Op8=320x240", "Op9=0", "Op10=0", "Op11=False",
                                 "Op12=True", "Op13=.avi"})
            QVERIFY2(lines.contains(QByteArray(line)), line);
        QCOMPARE(lines.count(), 15); // group, thirteen keys, the final newline
    }

    void roundTrip_data()
    {
        QTest::addColumn<Choices>("choices");
        QTest::newRow("defaults") << Choices();

        Choices awkward;
        awkward.format.clear();
        awkward.videoCodec = QStringLiteral("a, b");
        awkward.videoBitrate = QStringLiteral(" 360 ");
        awkward.audioCodec = QStringLiteral("@Variant(x)");
        awkward.audioBitrate = QStringLiteral("x=y;z");
        awkward.audioSamples = QStringLiteral("\"quoted\"");
        awkward.frameRate = QStringLiteral("#no comment");
        awkward.frameSize = QStringLiteral("Tamaño ñ");
        awkward.extension = QStringLiteral("[.x]");
        awkward.mono = false;
        awkward.stereo = false;
        awkward.sameQuality = true;
        QTest::newRow("texts the INI format treats specially") << awkward;
    }

    void roundTrip()
    {
        QFETCH(Choices, choices);
        {
            QSettings store(iniPath(), QSettings::IniFormat);
            WriteChoices(store, choices);
        }
        QSettings store(iniPath(), QSettings::IniFormat);
        QCOMPARE(store.status(), QSettings::NoError);
        QCOMPARE(ReadChoices(store), choices);
    }

    void writeReplacesDamagedFile()
    {
        writeRaw("[Options\nOp2=x\n\"junk\n\xff\xfe\n");
        {
            QSettings store(iniPath(), QSettings::IniFormat);
            QCOMPARE(store.status(), QSettings::FormatError);
            WriteChoices(store, Choices());
        }
        QVERIFY(!readRaw().contains("junk"));
        QSettings store(iniPath(), QSettings::IniFormat);
        QCOMPARE(store.status(), QSettings::NoError);
        QCOMPARE(store.allKeys().count(), 13);
        QCOMPARE(ReadChoices(store), Choices());
    }
};

QTEST_GUILESS_MAIN(TestChoices)
#include "tst_choices.moc"
