#include "resources.h"

#include <QFileInfo>
#include <QtGlobal>

#include <cmath>

namespace {

/// The number of device pixels that cover logicalSize, a partly covered one
/// included.
QSize devicePixels(const QSize &logicalSize, qreal devicePixelRatio)
{
    return QSize(int(std::ceil(logicalSize.width() * devicePixelRatio)),
                 int(std::ceil(logicalSize.height() * devicePixelRatio)));
}

/// picture in a format that smooth scaling takes: Qt 6.4 crashes scaling a
/// picture with a palette (the backdrop has one) by most factors.
QImage scalable(const QImage &picture)
{
    if (picture.depth() > 8)
        return picture;
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}

/// picture scaled to deviceSize, smoothly, at devicePixelRatio.
QImage scaledTo(const QImage &picture, const QSize &deviceSize, qreal devicePixelRatio)
{
    QImage scaled = scalable(picture).scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}

} // namespace

void InitVelmoraResources()
{
    Q_INIT_RESOURCE(velmora);
}

QImage VelmoraPicture(const QString &name, qreal devicePixelRatio)
{
    const QString path = QStringLiteral(":/velmora/") + name;
    if (devicePixelRatio > 1) {
        const QFileInfo info(path);
        const QString doubled = QStringLiteral(":/velmora/%1@2x.%2").arg(info.completeBaseName(), info.suffix());
        if (QFileInfo::exists(doubled))
            return QImage(doubled);
    }
    return QImage(path);
}

QImage StretchPicture(const QImage &picture, const QSize &logicalSize, qreal devicePixelRatio)
{
    return scaledTo(picture, devicePixels(logicalSize, devicePixelRatio), devicePixelRatio);
}

QImage CropPicture(const QImage &picture, const QSize &logicalSize, qreal devicePixelRatio)
{
    const qreal pictureRatio = picture.devicePixelRatio();
    QImage cropped = picture.copy(QRect(QPoint(0, 0), devicePixels(logicalSize, pictureRatio)));
    if (!qFuzzyCompare(pictureRatio, devicePixelRatio))
        return scaledTo(cropped, devicePixels(logicalSize, devicePixelRatio), devicePixelRatio);
    cropped.setDevicePixelRatio(devicePixelRatio);
    return cropped;
}
