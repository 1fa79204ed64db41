#include "requestchecktext.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

using Kind = velmora::RequestProblem::Kind;

namespace {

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

QString StartRefusalSentence(const velmora::MediaDescription &source, const QString &format,
                             const velmora::RequestProblem &problem)
{
    const QString name = velmora::SanitisedText(QFileInfo(source.file).fileName());
    switch (problem.kind) {
    case Kind::None: return QString();
    case Kind::NoStreams: return QCoreApplication::translate("RequestCheckText", "%1 no tiene sonido ni imagen que convertir").arg(name);
    case Kind::NoSound: return QCoreApplication::translate("RequestCheckText", "%1 no tiene sonido: el formato %2 necesita una pista de audio").arg(name, format);
    case Kind::NoPicture: return QCoreApplication::translate("RequestCheckText", "%1 no tiene imagen: el formato %2 necesita una pista de vídeo").arg(name, format);
    case Kind::TooLong:
        return QCoreApplication::translate("RequestCheckText", "%1 dura %2, demasiado para el formato %3 con una calidad que se pueda ver")
            .arg(name, velmora::SpanishDuration(source.duration), format);
    case Kind::UnknownDuration:
        return QCoreApplication::translate("RequestCheckText", "%1 no dice cuánto dura, y el formato %2 lo necesita para no pasar de su tamaño").arg(name, format);
    case Kind::CannotCopy:
        if (problem.stream)
            return QCoreApplication::translate("RequestCheckText", "%1 tiene una pista de %2 en %3 que el formato %4 no puede guardar sin recodificar; "
                      "«MKV (copiar sin recodificar)» sí puede")
                .arg(name, kindName(*problem.stream), velmora::SanitisedText(problem.stream->codecDisplayName()), format);
        break;
    case Kind::TurnedCopy:
        if (problem.stream)
            return QCoreApplication::translate("RequestCheckText", "%1 tiene la imagen girada %2°, y el formato %3 no puede guardarla así sin recodificar; "
                      "«MP4 (copiar sin recodificar)» sí puede")
                .arg(name, QString::number(std::abs(problem.stream->rotation)), format);
        break;
    case Kind::Other: break;
    }
    return QCoreApplication::translate("RequestCheckText", "%1 no se puede convertir al formato %2; el motivo está en Detalles").arg(name, format);
}
