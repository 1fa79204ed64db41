/*
 * Turns the English message of a failed conversion into a Spanish sentence for the window. A
 * message counts as a converter failure if it equals one fixed text or matches one pattern; the
 * others pass through unchanged. FailureSentence makes that test first, then takes the cause from
 * FailureCause and puts the file's name before it. FailureCause searches the text after the exit
 * code in a table of known phrases and falls back to a general wording.
 */
#include "failuretext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>

namespace {

/// "Conversion failed (exit code 1): cause" or "Conversion failed (signal 9)".
const QRegularExpression &failurePattern()
{
    // Group 1 holds "exit code 1" or "signal 9", group 2 the cause, empty when no colon follows.
    // The dot must match line breaks too, or a cause of several lines would not be recognised.
    static const QRegularExpression pattern(QStringLiteral("^Conversion failed \\((exit code -?\\d+|signal \\d+)\\)(?:: (.*))?$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

const QString SameFile = QStringLiteral("Source and destination are the same file");

/// A cause FFmpeg or the converter words in English, and how the window words it;
/// the first row whose text the cause contains wins, so longer texts come first.
struct Wording
{
    const char *contains;
    const char *spanish; ///< %1: the format's name
};

// QT_TRANSLATE_NOOP only marks the texts for extraction; the lookup comes later in FailureCause,
// so the context must be "FailureText" in both places.
constexpr std::array Wordings{
    Wording{"no audio or video stream", QT_TRANSLATE_NOOP("FailureText", "no tiene sonido ni imagen que convertir")},
    Wording{"no audio stream", QT_TRANSLATE_NOOP("FailureText", "no tiene sonido: el formato %1 necesita una pista de audio")},
    Wording{"no video stream", QT_TRANSLATE_NOOP("FailureText", "no tiene imagen: el formato %1 necesita una pista de vídeo")},
    Wording{"Invalid data found when processing input",
            QT_TRANSLATE_NOOP("FailureText", "no se puede leer: no es un archivo de audio o vídeo válido, o está dañado")},
    Wording{"No such file or directory", QT_TRANSLATE_NOOP("FailureText", "no se encuentra: ya no está en su carpeta")},
    Wording{"Permission denied",
            QT_TRANSLATE_NOOP("FailureText", "no se pudo convertir: falta permiso para leerlo o para escribir en la carpeta de destino")},
    Wording{"Read-only file system",
            QT_TRANSLATE_NOOP("FailureText", "no se pudo convertir: la carpeta de destino es de solo lectura")},
    Wording{"No space left on device",
            QT_TRANSLATE_NOOP("FailureText", "no se pudo convertir: no queda espacio en el disco de destino")},
    Wording{"cannot encode",
            QT_TRANSLATE_NOOP("FailureText", "no se pudo convertir: el FFmpeg de este equipo no sabe codificar lo que pide el formato %1")},
    Wording{"Unknown encoder",
            QT_TRANSLATE_NOOP("FailureText", "no se pudo convertir: el FFmpeg de este equipo no sabe codificar lo que pide el formato %1")},
    Wording{"already exists", QT_TRANSLATE_NOOP("FailureText", "no se convirtió: el archivo de destino ya existe")},
    Wording{"over its limit", QT_TRANSLATE_NOOP("FailureText", "no cabe en el tamaño máximo del formato %1")},
    Wording{"ffmpeg not found",
            QT_TRANSLATE_NOOP("FailureText", "no se pudo convertir: falta FFmpeg en este equipo (paquete ffmpeg)")},
    Wording{"ffprobe not found",
            QT_TRANSLATE_NOOP("FailureText", "no se pudo convertir: falta FFmpeg en este equipo (paquete ffmpeg)")},
    Wording{"Error setting option",
            QT_TRANSLATE_NOOP("FailureText", "no se pudo convertir: FFmpeg no acepta una de las opciones del formato %1")},
    Wording{"is not supported",
            QT_TRANSLATE_NOOP("FailureText", "no se pudo convertir: FFmpeg no acepta una de las opciones del formato %1")},
    Wording{"Invalid argument",
            QT_TRANSLATE_NOOP("FailureText", "no se pudo convertir: FFmpeg no acepta una de las opciones del formato %1")},
    Wording{"ended by signal",
            QT_TRANSLATE_NOOP("FailureText", "no se terminó: el convertidor se detuvo antes de acabar")},
};

} // namespace

bool IsConverterFailure(const QString &message)
{
    return message == SameFile || failurePattern().match(message).hasMatch();
}

// "Conversion failed (exit code 1): The source has no audio stream" with format "MP3" gives "no
// tiene sonido: el formato MP3 necesita una pista de audio".
QString FailureCause(const QString &format, const QString &message)
{
    if (message == SameFile)
        return QCoreApplication::translate("FailureText", "es a la vez el origen y el destino");
    const QRegularExpressionMatch match = failurePattern().match(message);
    if (!match.hasMatch())
        return message;
    // A signal is settled before the table is searched, whatever cause text follows it.
    if (match.captured(1).startsWith(QLatin1String("signal")))
        return QCoreApplication::translate("FailureText", "no se terminó: el convertidor se detuvo antes de acabar");
    const QString cause = match.captured(2);
    for (const Wording &wording : Wordings) {
        if (cause.contains(QLatin1String(wording.contains), Qt::CaseInsensitive)) {
            const QString text = QCoreApplication::translate("FailureText", wording.spanish);
            // Not every wording names the format, and QString::arg warns when there is no place
            // marker to fill.
            return text.contains(QLatin1String("%1")) ? text.arg(format) : text;
        }
    }
    // Reached by an unlisted cause and by an exit code without one, since an empty cause contains
    // none of the phrases.
    return QCoreApplication::translate("FailureText", "no se pudo convertir al formato %1; el motivo está en Detalles").arg(format);
}

QString FailureSentence(const QString &sourcePath, const QString &format, const QString &message)
{
    // AVC1_ErrorEvent compares the result with the message to see whether it was reworded, so this
    // must return it untouched.
    if (!IsConverterFailure(message))
        return message;
    const QString name = QFileInfo(sourcePath).fileName();
    QString cause = FailureCause(format, message);
    // Without a file name, as for an empty path, the cause opens the sentence and needs a capital:
    // "no tiene..." becomes "No tiene...".
    if (name.isEmpty()) {
        cause[0] = cause[0].toUpper();
        return cause;
    }
    return name + QLatin1Char(' ') + cause;
}
