#include "online/online_profile_file.h"

#include "foundation/typing_ui_preferences.h"
#include "online/online_identity.h"
#include "platform/data_protection.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const char kPortableProfileSessionDir[] = "Keyloom/portable_profile_session";
const QString kTokenKey = QStringLiteral("auth_token");
const QString kSealedTokenKey = QStringLiteral("auth_token_sealed");

// Binds the sealed token to its purpose: a blob sealed for anything else
// does not open here.
const QByteArray kTokenEntropy = QByteArrayLiteral("Keyloom/online-profile/auth_token/v1");

// A profile is a few hundred bytes; a file far larger than that is not one.
constexpr qint64 kMaxProfileFileSize = 1024 * 1024;

const QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;

// Creates the folder and its parents; the folders from base on are made
// private to the user.
void ensurePrivateFolders(const QString &base, const QStringList &parts)
{
    QString path = base;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        QDir().mkpath(path);
        QFile::setPermissions(path, kOwnerFolder);
    }
}

QString installedProfileFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    ensurePrivateFolders(base, {QStringLiteral("Keyloom"), QStringLiteral("online")});
    return base + QStringLiteral("/Keyloom/online");
}

QString privateTemporaryBase()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return runtime;
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

bool parseObject(const QByteArray &bytes, QJsonObject *object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return true;
}

enum class RawRead { Missing, Read, Damaged };

// The file's bytes, read as the foundation reads its files: a regular file
// of at most kMaxProfileFileSize, opened without waiting. A FIFO, a device, a
// folder or a huge file in its place is damaged; one that cannot be opened
// counts as missing.
RawRead readRaw(QByteArray *bytes)
{
    const QString path = onlineProfileFilePath();
    switch (KeyloomReadRegularFile(path, kMaxProfileFileSize, bytes)) {
    case KeyloomFileRead::Read:
        return RawRead::Read;
    case KeyloomFileRead::NotRegular:
        // A FIFO or device is moved aside at once: nothing else may meet it.
        KeyloomMoveSpecialFileAside(path);
        return RawRead::Damaged;
    case KeyloomFileRead::TooLarge:
        return RawRead::Damaged;
    case KeyloomFileRead::Missing:
    case KeyloomFileRead::Unreadable:
        break;
    }
    return RawRead::Missing;
}

bool readObject(QJsonObject *object)
{
    QByteArray bytes;
    return readRaw(&bytes) == RawRead::Read && parseObject(bytes, object);
}

QString openSealedToken(const QJsonValue &value)
{
    if (!value.isString())
        return QString();
    const QByteArray blob = QByteArray::fromBase64(value.toString().toLatin1());
    QByteArray plain;
    if (!KeyloomUnprotectForCurrentUser(blob, kTokenEntropy, &plain))
        return QString();
    return QString::fromUtf8(plain);
}

} // namespace

QString onlineEphemeralProfileRoot()
{
    const QString base = privateTemporaryBase();
    if (base.isEmpty())
        return QString();
    ensurePrivateFolders(base, QString::fromLatin1(kPortableProfileSessionDir).split(QLatin1Char('/')));
    return base + QLatin1Char('/') + QLatin1String(kPortableProfileSessionDir);
}

QString onlineProfileFilePath()
{
    QString folder;
    if (keyloom_is_portable_deployment()) {
        const QString root = onlineEphemeralProfileRoot();
        ensurePrivateFolders(root, {QStringLiteral("online")});
        folder = root + QStringLiteral("/online");
    } else {
        folder = installedProfileFolder();
    }
    return folder + QStringLiteral("/profile.json");
}

QJsonObject onlineProfileReadObject(bool *opened)
{
    QByteArray bytes;
    const RawRead read = readRaw(&bytes);
    if (opened != nullptr)
        *opened = read != RawRead::Missing;
    QJsonObject object;
    if (read != RawRead::Read || !parseObject(bytes, &object))
        return QJsonObject();
    if (object.contains(kSealedTokenKey)) {
        const QString token = openSealedToken(object.value(kSealedTokenKey));
        object.remove(kSealedTokenKey);
        if (!token.isEmpty())
            object.insert(kTokenKey, token);
    }
    return object;
}

bool onlineProfileFileHoldsClearToken()
{
    QJsonObject object;
    return readObject(&object) && object.contains(kTokenKey);
}

bool onlineProfileFileHoldsAnyToken()
{
    QJsonObject object;
    return readObject(&object) && (object.contains(kTokenKey) || object.contains(kSealedTokenKey));
}

bool onlineProfileWriteObject(const QJsonObject &object)
{
    QJsonObject stored = object;
    stored.remove(kSealedTokenKey);
    if (stored.contains(kTokenKey)) {
        const QString token = onlineSanitizeBearerToken(stored.value(kTokenKey).toString());
        stored.remove(kTokenKey);
        if (!token.isEmpty()) {
            QByteArray blob;
            if (!KeyloomProtectForCurrentUser(token.toUtf8(), kTokenEntropy, &blob))
                return false;
            stored.insert(kSealedTokenKey, QString::fromLatin1(blob.toBase64()));
        }
    }

    // What is written must read back: a file past the read limit would read
    // as damaged, and the student would have to register again.
    const QByteArray bytes = QJsonDocument(stored).toJson(QJsonDocument::Indented);
    if (bytes.size() > kMaxProfileFileSize)
        return false;

    const QString path = onlineProfileFilePath();
    QByteArray existing;
    QJsonObject ignored;
    const RawRead read = readRaw(&existing);
    if (read == RawRead::Damaged ||
        (read == RawRead::Read && !existing.trimmed().isEmpty() && !parseObject(existing, &ignored))) {
        // A damaged file may still be read by hand: it is kept aside, and
        // never written over when that fails.
        if (!KeyloomMoveFileAside(path))
            return false;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(kOwnerFile);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
