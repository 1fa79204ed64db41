/*
 * Checks the Spanish wording that two free functions give for a conversion that produced no file.
 * FailureSentence takes the source path, the format name and the job's English message;
 * UnconvertedLine takes a filled-in queue file and the format name. Both tests are data-driven: Qt
 * Test runs the slot ending in _data first, then the slot of the same name once per row. Texts are
 * compared whole, so changing one word or accent of the wording means changing it here as well.
 */
#include "failuretext.h"
#include "progressview.h"

#include <QTest>

/// How the window words a failure: the file first, then the cause in Spanish,
/// the converter's English kept for the details.
class TestFailureText : public QObject
{
    Q_OBJECT

private slots:
    // The file name in every sentence comes from the path that sentence() passes in, not from the
    // message: the "permission" row reports /out/clip.mp3, yet its sentence names clip.mp4.
    void sentence_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");

        const QString mp3 = QStringLiteral("MP3 Sound (MP3)");
        // This message and the one in the next row differ in their capital letter and their
        // ending, but must both give the same sentence.
        QTest::newRow("no sound") << "Conversion failed (exit code 1): The source has no audio stream" << mp3
                                  << "clip.mp4 no tiene sonido: el formato MP3 Sound (MP3) necesita una pista de audio";
        QTest::newRow("refused before FFmpeg ran")
            << "Conversion failed (exit code 1): the source has no audio stream, and this format writes only sound" << mp3
            << "clip.mp4 no tiene sonido: el formato MP3 Sound (MP3) necesita una pista de audio";
        // Close in wording to the rows above, but it has to be told apart from them: here there is
        // no picture either, so the sentence leaves the format out.
        QTest::newRow("nothing to convert")
            << "Conversion failed (exit code 1): The source has no audio or video stream" << mp3
            << "clip.mp4 no tiene sonido ni imagen que convertir";
        QTest::newRow("not a media file") << "Conversion failed (exit code 1): clip.mp4: Invalid data found when processing input"
                                          << mp3 << "clip.mp4 no se puede leer: no es un archivo de audio o vídeo válido, o está dañado";
        // The path in the message is the destination, while the sentence allows for both sides,
        // reading the source and writing the result.
        QTest::newRow("permission") << "Conversion failed (exit code 1): /out/clip.mp3: Permission denied" << mp3
                                    << "clip.mp4 no se pudo convertir: falta permiso para leerlo o para escribir en la carpeta de destino";
        QTest::newRow("disk full") << "Conversion failed (exit code 1): No space left on device" << mp3
                                   << "clip.mp4 no se pudo convertir: no queda espacio en el disco de destino";
        QTest::newRow("an option FFmpeg refuses")
            << "Conversion failed (exit code 1): Error setting option b to value h265x." << "Formato Personalizado"
            << "clip.mp4 no se pudo convertir: FFmpeg no acepta una de las opciones del formato Formato Personalizado";
        QTest::newRow("an encoder this FFmpeg lacks")
            << "Conversion failed (exit code 1): This FFmpeg cannot encode the video codec 'h263p'" << "3GP (for Mobile)"
            << "clip.mp4 no se pudo convertir: el FFmpeg de este equipo no sabe codificar lo que pide el formato 3GP (for Mobile)";
        // A signal takes the place of the exit code and no cause follows it, so the opening words
        // alone must be enough to choose the sentence.
        QTest::newRow("killed") << "Conversion failed (signal 9)" << mp3
                                << "clip.mp4 no se terminó: el convertidor se detuvo antes de acabar";
        // The fallback: when no cause is recognised, the sentence sends the user to the details
        // instead of showing the English text.
        QTest::newRow("a cause not known by name")
            << "Conversion failed (exit code 3): bad input" << mp3
            << "clip.mp4 no se pudo convertir al formato MP3 Sound (MP3); el motivo está en Detalles";
        QTest::newRow("source is destination") << "Source and destination are the same file" << mp3
                                               << "clip.mp4 es a la vez el origen y el destino";
        // The job's own refusals of a request keep their words.
        QTest::newRow("no source") << "No source filename defined" << mp3 << "No source filename defined";
        QTest::newRow("no destination") << "No destination filename defined" << mp3 << "No destination filename defined";
    }

    void sentence()
    {
        QFETCH(QString, message);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        // The folder has an accented name and must not appear in the result; only the last part of
        // the path does.
        QCOMPARE(FailureSentence(QStringLiteral("/home/ana/vídeos/clip.mp4"), format, message), expected);
    }

    // In a queue's details the cause follows the file's path, with the converter's
    // words after it; reasons the queue gives itself are Spanish too.
    void queueLines_data()
    {
        // State and reason travel as plain ints, so the enums need no metatype declaration;
        // queueLines() casts them back.
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("ran");
        QTest::addColumn<QString>("expected");
        using velmora::FileState;
        using velmora::QueueReason;
        // For a converter failure the subject is the whole English message. The file name that
        // opens a sentence elsewhere is dropped here, as the line already starts with the path.
        QTest::newRow("failed")
            << int(FileState::Failed) << int(QueueReason::ConverterFailed)
            << "Conversion failed (exit code 1): Invalid data found when processing input" << true
            << "/m/a.wav: no se puede leer: no es un archivo de audio o vídeo válido, o está dañado "
               "(Conversion failed (exit code 1): Invalid data found when processing input)";
        // Here the subject is the destination that was already there; in the next row it is the
        // other source competing for the same destination.
        QTest::newRow("kept") << int(FileState::Skipped) << int(QueueReason::DestinationExists) << "/o/a.mp3" << false
                              << "/m/a.wav: el destino /o/a.mp3 ya existe y se ha conservado";
        QTest::newRow("same destination") << int(FileState::Failed) << int(QueueReason::SameDestination) << "/n/a.wav"
                                          << false << "/m/a.wav: tiene el mismo destino que /n/a.wav";
        // This row and the next share state and reason, so only the ran flag decides between
        // "durante la conversión" and "antes de empezar".
        QTest::newRow("cancelled running") << int(FileState::Cancelled) << int(QueueReason::None) << "" << true
                                           << "/m/a.wav: cancelado durante la conversión";
        QTest::newRow("cancelled waiting") << int(FileState::Cancelled) << int(QueueReason::None) << "" << false
                                           << "/m/a.wav: cancelado antes de empezar";
    }

    void queueLines()
    {
        QFETCH(int, state);
        QFETCH(int, reason);
        QFETCH(QString, subject);
        QFETCH(bool, ran);
        QFETCH(QString, expected);
        // No queue runs: the record is filled in by hand with just the fields that the rows vary,
        // plus a fixed source.
        velmora::QueueFile file;
        file.source = velmora::QueueSource::fromPath(QStringLiteral("/m/a.wav"));
        file.state = velmora::FileState(state);
        file.reasonKind = velmora::QueueReason(reason);
        file.reasonSubject = subject;
        file.ran = ran;
        QCOMPARE(UnconvertedLine(file, QStringLiteral("MP3 Sound (MP3)")), expected);
    }
};

// The test class is declared in a .cpp, so the moc output has to be included below it; without
// that its meta-object would be missing at link time.
QTEST_MAIN(TestFailureText)
#include "tst_failuretext.moc"
