/*
 * Maps picture names to embedded SVG resources and renders them into pixmaps scaled for the
 * screen.
 */
#include "foundation/ui/keyloom_pictures.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

// The picture resource lives in this static library; Q_INIT_RESOURCE must
// stand outside any namespace.
static int register_picture_resources()
{
    Q_INIT_RESOURCE(keyloom_pictures);
    return 0;
}
static const int g_picture_resources_registered = register_picture_resources();

QString keyloomPicturePath(const QString &name)
{
    return QStringLiteral(":/pictures/%1.svg").arg(name);
}

bool keyloomPictureExists(const QString &name)
{
    return QFile::exists(keyloomPicturePath(name));
}

QPixmap keyloomPixmap(const QString &name, const QSize &size, qreal devicePixelRatio)
{
    // A zero or negative ratio counts as 1. A 24x24 picture at ratio 2 gets 48x48 real pixels, yet
    // is painted in 24x24 coordinates.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QPixmap pixmap(size * ratio);
    // A new pixmap's content is undefined, so it is cleared before the early return can hand it
    // out.
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(ratio);
    QSvgRenderer renderer(keyloomPicturePath(name));
    if (!renderer.isValid())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}
