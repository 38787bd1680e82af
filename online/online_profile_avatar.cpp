/*
 * Finds the student's picture, from the embedded set or from a file, and turns it into a
 * fixed-size label, with a null pixmap standing for "no picture" between the two steps.
 */
#include "online/online_profile_avatar.h"

#include "foundation/ui/keyloom_pictures.h"

#include <QFile>
#include <QLabel>

namespace {

// The style sheets below use a radius of 32, half this side, to get a circle; change them
// together.
constexpr int kAvatarSide = 64;

} // namespace

QPixmap findOnlineProfileAvatarPicture(const QString &pictureName, const QString &filePath)
{
    // The embedded picture is drawn at the avatar's size rather than scaled.
    if (keyloomPictureExists(pictureName))
        return keyloomPixmap(pictureName, QSize(kAvatarSide, kAvatarSide));
    QPixmap picture;
    // A missing or unreadable file leaves the pixmap null, which makeOnlineProfileAvatar shows as
    // the placeholder.
    if (QFile::exists(filePath))
        picture.load(filePath);
    return picture;
}

QLabel *makeOnlineProfileAvatar(const QPixmap &picture, QWidget *parent)
{
    auto *avatar = new QLabel(parent);
    avatar->setFixedSize(kAvatarSide, kAvatarSide);
    avatar->setAlignment(Qt::AlignCenter);
    if (!picture.isNull()) {
        avatar->setObjectName(QStringLiteral("sidebarAvatar"));
        // The proportions are kept: a 128x64 picture becomes 64x32 and is centred in the label.
        avatar->setPixmap(
            picture.scaled(kAvatarSide, kAvatarSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        avatar->setStyleSheet(QStringLiteral(
            "border: 1px solid #d0d0d0; border-radius: 32px; background: white; padding: 0px;"));
    } else {
        avatar->setObjectName(QStringLiteral("sidebarAvatarMissing"));
        avatar->setText(QStringLiteral("Photo"));
        avatar->setToolTip(QStringLiteral("Expected: icons/profile.png"));
        avatar->setStyleSheet(
            QStringLiteral("background: #fafafa; border: 1px dashed #d0d0d0; border-radius: "
                           "32px;color: #999999; font-size: 9pt; padding: 0px;"));
    }
    return avatar;
}
