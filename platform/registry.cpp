#include "platform/registry.h"

#include "platform/regular_file.h"

#include <QSettings>
#include <QStandardPaths>

QString KeyloomRegistryFilePath(KeyloomRegistryHive hive)
{
    if (hive == KeyloomRegistryHive::LocalMachine)
        return QStringLiteral("/etc/xdg/Keyloom/registry.ini");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Keyloom/registry.ini");
}

KeyloomRegistryValue KeyloomRegistryParseValue(const QString &stored)
{
    KeyloomRegistryValue value;
    value.exists = true;
    static const QString kDwordPrefix = QStringLiteral("dword:");
    if (stored.startsWith(kDwordPrefix) && stored.size() == kDwordPrefix.size() + 8) {
        bool ok = false;
        const quint32 number = stored.mid(kDwordPrefix.size()).toUInt(&ok, 16);
        if (ok) {
            value.isDword = true;
            value.dword = number;
            return value;
        }
    }
    value.text = stored;
    return value;
}

namespace {

// The registry stand-in is a few lines; anything larger is not one.
constexpr qint64 kMaxRegistryFileBytes = 1024 * 1024;

} // namespace

KeyloomRegistryValue KeyloomRegistryRead(KeyloomRegistryHive hive, const QString &keyPath,
                                         const QString &valueName)
{
    const QString path = KeyloomRegistryFilePath(hive);
    // Only a regular file is handed to QSettings: a FIFO in its place would
    // hold the read for ever. The registry is only read: nothing is moved aside.
    if (KeyloomProbeRegularFile(path, kMaxRegistryFileBytes) != KeyloomFileRead::Read)
        return {};
    QSettings file(path, QSettings::IniFormat);
    // QSettings reads "[Software\Keyloom\Install]" as the group path Software/Keyloom/Install.
    const QString key = QString(keyPath).replace('\\', '/') + '/' + valueName;
    const QVariant stored = file.value(key);
    if (!stored.isValid())
        return {};
    // A value with a comma is read back as a list; rejoin it as the text it was.
    const QString text = stored.type() == QVariant::StringList
                             ? stored.toStringList().join(QStringLiteral(", "))
                             : stored.toString();
    return KeyloomRegistryParseValue(text);
}

QVariant KeyloomRegistryValueAsVariant(const KeyloomRegistryValue &value)
{
    if (!value.exists)
        return {};
    if (value.isDword)
        return QVariant(value.dword);
    return QVariant(value.text);
}
