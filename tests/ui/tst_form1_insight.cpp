#include "converterlock.h"
#include "dialogs.h"
#include "fakedialogs.h"
#include "form1.h"
#include "mediatools.h"
#include "namedchild.h"
#include "projecttranslations.h"

#include "engine/avc.h"
#include "queue/conversionqueue.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// How long a measure or a queue's reading may take on a slow, loaded machine.
constexpr int Patience = 60000;

} // namespace

/// What the window learns of its sources before converting them: the
/// description read by the real prober, the requests it refuses before any
/// converter starts, and the estimate of the output while idle.
class TestForm1Insight : public QObject
{
    Q_OBJECT

private:
    // The estimate of a quality-bound format runs the real converter on samples.
    ConverterProcessesLock m_converterLock;
    QTemporaryDir m_work;
    QTemporaryDir m_noConverter;
    FakeDialogs m_dialogs;
    QString m_tone;
    QString m_picture;
    QString m_broken;

    QString path(const char *name) const { return m_work.filePath(QLatin1String(name)); }

    /// Picks `source` and a destination, then waits until the window has read it.
    void pick(Form1 &form, const QString &source)
    {
        m_dialogs.files = {{source, QFileInfo(source).fileName()}};
        m_dialogs.folders = {m_work.filePath(QStringLiteral("out"))};
        child<FormButton>(form, "Command2")->click();
        child<FormButton>(form, "folder")->click();
        m_dialogs.calls.clear();
        QTRY_VERIFY(!summary(form).isEmpty() && !summary(form).startsWith(QStringLiteral("Leyendo")));
    }

    /// The whole summary: the label shows what fits of it.
    static QString summary(Form1 &form) { return child<QLabel>(form, "SourceSummary")->toolTip(); }

    static void choose(Form1 &form, const QString &format)
    {
        auto *list = child<QComboBox>(form, "Combo1");
        list->setCurrentIndex(list->findText(format));
        QCOMPARE(list->currentText(), format);
    }

    QString details(Form1 &form)
    {
        m_dialogs.details.clear();
        child<QAction>(form, "details")->trigger();
        return m_dialogs.details.isEmpty() ? QString() : DetailsText(m_dialogs.details.last());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(InstallWindowTranslations(*QCoreApplication::instance()));
        QVERIFY(QDir().mkpath(m_work.filePath(QStringLiteral("out"))));
        m_tone = path("tone.wav");
        MediaTools::ClipSpec sound;
        sound.videoSize = QSize();
        MediaTools::ToolRun made = MediaTools::MakeClip(m_tone, sound);
        QVERIFY2(made.succeeded, made.errors.constData());
        m_picture = path("picture.mkv");
        MediaTools::ClipSpec picture;
        picture.audio = false;
        made = MediaTools::MakeClip(m_picture, picture);
        QVERIFY2(made.succeeded, made.errors.constData());
        m_broken = path("broken.avi");
        QFile broken(m_broken);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a clip at all");
    }

    void init() { m_dialogs = FakeDialogs(); }

    // The pick is told at once as before; what the file holds follows.
    void describedAfterPick()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        pick(form, m_tone);
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Loaded tone.wav"));
        QCOMPARE(summary(form), QStringLiteral("WAV · 0:02 · PCM 16 bits estéreo"));
        const QStringList tip = child<QLineEdit>(form, "Text1")->toolTip().split(u'\n');
        QCOMPARE(tip.value(0), m_tone);
        QVERIFY2(tip.contains(QStringLiteral("Audio: PCM 16 bits, 44,1 kHz, estéreo")), qPrintable(tip.join(u'|')));
        const QString shown = details(form);
        QVERIFY2(shown.contains(QStringLiteral("Contenido del origen:\nArchivo: WAV, 0:02, 353 kB\n")), qPrintable(shown));
    }

    void unreadableSaidAtOnce()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        pick(form, m_broken);
        QVERIFY2(summary(form).startsWith(QStringLiteral("FFmpeg no puede leer broken.avi: ")), qPrintable(summary(form)));
        // FFmpeg's own reason follows, in the details too.
        QVERIFY(summary(form).size() > QStringLiteral("FFmpeg no puede leer broken.avi: ").size());
        QVERIFY(details(form).contains(summary(form)));
    }

    void refusedBeforeStart_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("status");
        QTest::newRow("sound format, no sound")
            << "picture.mkv" << "MP3 Sound (MP3)"
            << "picture.mkv no tiene sonido: el formato MP3 Sound (MP3) necesita una pista de audio";
        QTest::newRow("today's sound format, no sound")
            << "picture.mkv" << "Opus Audio (Opus)"
            << "picture.mkv no tiene sonido: el formato Opus Audio (Opus) necesita una pista de audio";
        QTest::newRow("video format, no picture")
            << "tone.wav" << "MP4 para compartir (hasta 25 MB)"
            << "tone.wav no tiene imagen: el formato MP4 para compartir (hasta 25 MB) necesita una pista de vídeo";
    }

    // Refused before any converter starts: the folder has none, whose absence a
    // started conversion would report instead.
    void refusedBeforeStart()
    {
        QFETCH(QString, source);
        QFETCH(QString, format);
        QFETCH(QString, status);
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        choose(form, format);
        pick(form, m_work.filePath(source));
        child<FormButton>(form, "Command1")->click();
        QCOMPARE(child<QLabel>(form, "Label9")->text(), status);
        QVERIFY(child<FormButton>(form, "Command1")->isEnabled());
        QVERIFY(child<FormButton>(form, "Command3")->isHidden());
        QVERIFY(!child<AVC>(form, "AVC1")->isRunning());
        QVERIFY(m_dialogs.calls.isEmpty() || m_dialogs.kinds() == QStringList{QStringLiteral("details")});
        const QString shown = details(form);
        QVERIFY2(shown.startsWith(status + QStringLiteral("\nMensaje del convertidor: the source has no")), qPrintable(shown));
        QVERIFY(shown.contains(QStringLiteral("Contenido del origen:")));

        // A format that suits the source starts as before.
        choose(form, QStringLiteral("AVI (MPEG4-XviD-Best Quality)"));
        child<FormButton>(form, "Command1")->click();
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Unable to locate avformat.dll"));
    }

    // In a queue each described file is judged as its turn comes, and one the
    // format cannot work on fails with the window's reason, no converter started.
    void queueRefusesFilesBeforeTheirConverter()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        choose(form, QStringLiteral("MP3 Sound (MP3)"));
        form.OpenSources({m_tone, m_picture});
        QTRY_VERIFY_WITH_TIMEOUT(!details(form).contains(QStringLiteral("Leyendo")), Patience);
        m_dialogs.folders = {m_work.filePath(QStringLiteral("out"))};
        child<FormButton>(form, "folder")->click();
        child<FormButton>(form, "Command1")->click();
        auto *queue = form.findChild<velmora::ConversionQueue *>(QStringLiteral("Queue"));
        QVERIFY(queue);
        QTRY_VERIFY(!queue->isRunning());

        const velmora::QueueFile &refused = queue->files().at(1);
        QCOMPARE(refused.reasonKind, velmora::QueueReason::NotConvertible);
        QCOMPARE(refused.reason, QStringLiteral("no tiene sonido: el formato MP3 Sound (MP3) necesita una pista de audio"));
        QVERIFY(!refused.ran);
        // The file that suits the format went on to the converter, which is not there.
        QCOMPARE(queue->files().at(0).reasonKind, velmora::QueueReason::Refused);
        QVERIFY2(details(form).contains(m_picture + QStringLiteral(": no tiene sonido: el formato MP3 Sound (MP3)")),
                 qPrintable(details(form)));
    }

    void estimateWhileIdle()
    {
        Form1 form(&m_dialogs, QStringLiteral(VELMORA_BIN_DIR));
        form.show();
        auto *estimate = child<QLabel>(form, "EstimateText");
        QVERIFY(estimate->text().isEmpty());
        choose(form, QStringLiteral("MP3 Sound (MP3)"));
        pick(form, m_tone);
        // A bitrate-bound format: 128 kb/s for two seconds, at once.
        QCOMPARE(estimate->text(), QStringLiteral("≈ 32 kB"));
        QVERIFY(estimate->isVisible());

        // A quality-bound one is measured in the background.
        choose(form, QStringLiteral("FLAC Audio (sin pérdida)"));
        QCOMPARE(estimate->text(), QStringLiteral("calculando…"));
        QTRY_VERIFY_WITH_TIMEOUT(estimate->text().startsWith(QStringLiteral("≈ ")), Patience);
        QVERIFY2(estimate->text().contains(QStringLiteral(" · ")), qPrintable(estimate->text()));

        // A format this source cannot be converted to has no estimate.
        choose(form, QStringLiteral("MP4 para compartir (hasta 25 MB)"));
        QVERIFY(estimate->text().isEmpty());
    }

    // Without a converter to measure with, a quality-bound format shows nothing.
    void noMeasureWithoutConverter()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        choose(form, QStringLiteral("FLAC Audio (sin pérdida)"));
        pick(form, m_tone);
        QVERIFY(child<QLabel>(form, "EstimateText")->text().isEmpty());
    }

    // A long queue is described a few files in, one prober at a time.
    void queueDescribedInPart()
    {
        QStringList paths;
        for (int i = 1; i <= 25; ++i) {
            paths << m_work.filePath(QStringLiteral("q/clip%1.wav").arg(i));
            QVERIFY(QDir().mkpath(m_work.filePath(QStringLiteral("q"))));
            QVERIFY(QFile::exists(paths.last()) || QFile::copy(m_tone, paths.last()));
        }
        Form1 form(&m_dialogs, m_noConverter.path());
        form.OpenSources(paths);
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Loaded clip1.wav (y 24 más)"));
        QTRY_VERIFY_WITH_TIMEOUT(!details(form).contains(QStringLiteral("Leyendo")), Patience);
        const QString shown = details(form);
        QVERIFY2(shown.contains(paths.at(19) + QStringLiteral("\n  Archivo: WAV, 0:02, 353 kB")), qPrintable(shown));
        QVERIFY(!shown.contains(paths.at(20) + QStringLiteral("\n  Archivo")));
        QVERIFY(shown.contains(QStringLiteral("Se describen los 20 primeros; 5 archivos más sin describir")));
        // Every source is still listed, last.
        QVERIFY(shown.endsWith(paths.join(u'\n')));
    }
};

QTEST_MAIN(TestForm1Insight)
#include "tst_form1_insight.moc"
