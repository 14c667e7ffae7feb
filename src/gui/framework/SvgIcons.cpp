#include "SvgIcons.h"

#include <QPainter>
#include <QSvgRenderer>

QString IconResource(const QString& name) {
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

QPixmap RenderSvgPixmap(const QString& resource, QSize logicalSize, qreal pixelRatio) {
    QSvgRenderer renderer(resource);
    if (!renderer.isValid() || logicalSize.isEmpty() || pixelRatio <= 0)
        return {};
    const QSize deviceSize(qRound(logicalSize.width() * pixelRatio),
                           qRound(logicalSize.height() * pixelRatio));
    QPixmap pixmap(deviceSize);
    pixmap.fill(Qt::transparent);
    {
        // Rendered into the device rectangle before the ratio is set, so the
        // picture fills every device pixel even where the ratio does not
        // divide the size evenly.
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), deviceSize));
    }
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}
