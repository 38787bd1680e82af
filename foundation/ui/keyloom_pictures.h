#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The program's pictures are drawn as SVG (resources/icons/<name>.svg) and
// embedded in one resource; this is the one way to reach them. The build also
// renders each to icons/<name>.png beside the program for the style sheet and
// the file lookups that read pictures from there.

// ":/pictures/<name>.svg"; name without the extension.
QString keyloomPicturePath(const QString &name);

// True when a picture of that name is embedded.
bool keyloomPictureExists(const QString &name);

// The picture drawn sharp at the given size in device-independent pixels for
// the given device pixel ratio (a transparent pixmap when there is none).
QPixmap keyloomPixmap(const QString &name, const QSize &size, qreal devicePixelRatio = 1.0);
