/*
 * Words the refusal of a conversion request, in two layers: StartRefusalCause() turns the kind of
 * problem into a clause without a subject, and StartRefusalSentence() puts the file's name before
 * it. The name and a stream's codec pass through SanitisedText() on their way into the text. The
 * translations share one context, given by hand because these are free functions without a tr() of
 * their own.
 */
#include "requestchecktext.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

using Kind = velmora::RequestProblem::Kind;

namespace {

// The word for a stream's kind within "una pista de ..."; a kind without a word of its own is
// called "datos".
QString kindName(const velmora::StreamDescription &stream)
{
    switch (stream.kind) {
    case velmora::StreamDescription::Kind::Video: return QCoreApplication::translate("RequestCheckText", "vídeo");
    case velmora::StreamDescription::Kind::Audio: return QCoreApplication::translate("RequestCheckText", "audio");
    case velmora::StreamDescription::Kind::Subtitle: return QCoreApplication::translate("RequestCheckText", "subtítulos");
    case velmora::StreamDescription::Kind::Other: break;
    }
    return QCoreApplication::translate("RequestCheckText", "datos");
}

} // namespace

QString StartRefusalCause(const velmora::MediaDescription &source, const QString &format,
                          const velmora::RequestProblem &problem)
{
    // A case that breaks out of the switch ends in the general clause, which points to Detalles.
    // CannotCopy and TurnedCopy do so when the problem names no stream, as their own texts need
    // one.
    switch (problem.kind) {
    case Kind::None: return QString();
    case Kind::NoStreams: return QCoreApplication::translate("RequestCheckText", "no tiene sonido ni imagen que convertir");
    case Kind::NoSound: return QCoreApplication::translate("RequestCheckText", "no tiene sonido: el formato %1 necesita una pista de audio").arg(format);
    case Kind::NoPicture: return QCoreApplication::translate("RequestCheckText", "no tiene imagen: el formato %1 necesita una pista de vídeo").arg(format);
    case Kind::TooLong:
        return QCoreApplication::translate("RequestCheckText", "dura %1, demasiado para el formato %2 con una calidad que se pueda ver")
            .arg(velmora::SpanishDuration(source.duration), format);
    case Kind::UnknownDuration:
        return QCoreApplication::translate("RequestCheckText", "no dice cuánto dura, y el formato %1 lo necesita para no pasar de su tamaño").arg(format);
    case Kind::CannotCopy:
        // The three texts go into a single arg() call, which fills the places in one pass, so a
        // "%1" inside a codec's name is not taken for a place.
        if (problem.stream)
            return QCoreApplication::translate("RequestCheckText", "tiene una pista de %1 en %2 que el formato %3 no puede guardar sin recodificar; "
                      "«MKV (copiar sin recodificar)» sí puede")
                .arg(kindName(*problem.stream), velmora::SanitisedText(problem.stream->codecDisplayName()), format);
        break;
    case Kind::TurnedCopy:
        // The sign of the rotation is dropped: both 90 and -90 read "girada 90°".
        if (problem.stream)
            return QCoreApplication::translate("RequestCheckText", "tiene la imagen girada %1°, y el formato %2 no puede guardarla así sin recodificar; "
                      "«MP4 (copiar sin recodificar)» sí puede")
                .arg(QString::number(std::abs(problem.stream->rotation)), format);
        break;
    case Kind::Other: break;
    }
    return QCoreApplication::translate("RequestCheckText", "no se puede convertir al formato %1; el motivo está en Detalles").arg(format);
}

QString StartRefusalSentence(const velmora::MediaDescription &source, const QString &format,
                             const velmora::RequestProblem &problem)
{
    // Without this test a request with no problem would give the file's name followed by a space.
    if (!problem.isProblem())
        return QString();
    return velmora::SanitisedText(QFileInfo(source.file).fileName()) + QLatin1Char(' ')
        + StartRefusalCause(source, format, problem);
}
