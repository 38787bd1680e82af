/*
 * Derives a device id from characteristics of the machine and a roll number from such an id, and
 * reduces roll numbers and bearer tokens to their permitted characters. The three readers ask the
 * replaceable global source first and the system otherwise; onlineMachineHwidHex passes what they
 * return to onlineDeviceIdFrom, which does the hashing. The source is a plain global without a
 * lock, so it must not be replaced while another thread asks for the id.
 */
#include "online/online_identity.h"

#include "platform/volume_info.h"

#include <QCryptographicHash>
#include <QDate>
#include <QSysInfo>

namespace {

OnlineMachineIdentitySource g_identitySource;

const QString kRollPrefix = QStringLiteral("RVX");
const QString kBearerPrefix = QStringLiteral("Bearer ");

QString normalizeHexId(const QByteArray &bytes)
{
    if (bytes.isNull())
        return QString();
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

QString readSystemVolumeSerialHex()
{
    if (g_identitySource.volumeSerialHex)
        return g_identitySource.volumeSerialHex();
    return QString::fromStdString(KeyloomSystemVolumeSerialHex());
}

QByteArray readMachineUniqueId()
{
    if (g_identitySource.machineUniqueId)
        return g_identitySource.machineUniqueId();
    return QSysInfo::machineUniqueId();
}

QString readHostName()
{
    if (g_identitySource.hostName)
        return g_identitySource.hostName();
    return QSysInfo::machineHostName();
}

} // namespace

QString onlineDeviceIdFrom(const QByteArray &machineUniqueId, const QString &volumeSerialHex,
                           const QString &hostName)
{
    // Keeps 96 of the hash's 256 bits. The hash, the cut and the letter case are all part of the
    // id: changing one gives machines a different id.
    if (!machineUniqueId.isEmpty())
        return normalizeHexId(QCryptographicHash::hash(machineUniqueId, QCryptographicHash::Sha256)).left(24);
    // Trimmed and lower-cased, so "PC-1" and "pc-1 " lead to the same id.
    const QString host = hostName.trimmed().toLower();
    if (volumeSerialHex.isEmpty() && host.isEmpty())
        return QString();
    const QString fallback = volumeSerialHex + QLatin1Char('|') + host;
    return normalizeHexId(QCryptographicHash::hash(fallback.toUtf8(), QCryptographicHash::Sha256)).left(24);
}

QString onlineMachineHwidHex()
{
    const QByteArray machineId = readMachineUniqueId();
    // The volume serial and host name are read only if there is no machine id.
    if (!machineId.isEmpty())
        return onlineDeviceIdFrom(machineId, QString(), QString());
    return onlineDeviceIdFrom(QByteArray(), readSystemVolumeSerialHex(), readHostName());
}

void onlineSetMachineIdentitySource(const OnlineMachineIdentitySource &source)
{
    g_identitySource = source;
}

QString onlineRollNumberDisplayFormat(const QString &hwid)
{
    const QString id = hwid.trimmed().toUpper();
    if (id.isEmpty())
        return QString();
    const QByteArray hex = QCryptographicHash::hash(id.toLatin1(), QCryptographicHash::Sha256).toHex();
    QString digits;
    // Letters are skipped: a hash starting with a3f09c7 gives 3097.
    for (const char c : hex) {
        if (c >= '0' && c <= '9') {
            digits += QLatin1Char(c);
            if (digits.size() == 4)
                break;
        }
    }
    while (digits.size() < 4)
        digits += QLatin1Char('0');
    // The year comes from the local clock, so one id gets a different number in another year: 3097
    // becomes 20303097 in 2030.
    return QString::number(QDate::currentDate().year()) + digits;
}

QString onlineSanitizeRollNumber(const QString &text)
{
    QString roll = text.trimmed();
    // Trimming inside the loop also exposes a repeated prefix behind a blank: "RVX rvx 20303097"
    // loses both.
    while (roll.startsWith(kRollPrefix, Qt::CaseInsensitive))
        roll = roll.mid(kRollPrefix.size()).trimmed();
    QString digits;
    for (const QChar c : roll) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

QString onlineSanitizeBearerToken(const QString &text)
{
    QString token = text.trimmed();
    // Quotes go first, because they would hide the prefix tested below. The size test keeps a lone
    // quote from counting as both the opening and the closing one.
    while (token.size() > 1 && token.startsWith(QLatin1Char('"')) && token.endsWith(QLatin1Char('"')))
        token = token.mid(1, token.size() - 2).trimmed();
    if (token.startsWith(kBearerPrefix, Qt::CaseInsensitive))
        token = token.mid(kBearerPrefix.size()).trimmed();
    QString printable;
    printable.reserve(token.size());
    for (const QChar c : token) {
        // Drops line breaks and other control characters from the middle of the token too, where
        // trimmed() does not reach.
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7E)
            printable += c;
    }
    return printable;
}
