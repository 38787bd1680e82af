#pragma once

#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

// The student's picture on the live-test page's profile card.

// The embedded picture of that name, else the picture file; a null pixmap
// when neither gives a picture.
QPixmap findOnlineProfileAvatarPicture(const QString &pictureName, const QString &filePath);

// The 64x64 avatar label: the picture in a round frame ("sidebarAvatar"), or
// a dashed "Photo" placeholder ("sidebarAvatarMissing") for a null picture.
QLabel *makeOnlineProfileAvatar(const QPixmap &picture, QWidget *parent);
