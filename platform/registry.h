#pragma once

#include <QString>
#include <QVariant>

// Read-only stand-in for the two registry hives: one INI file per hive, the
// group being the key path ("[Software\Keyloom\Install]"). A value written
// "dword:XXXXXXXX" (hex) is a REG_DWORD; any other text is a REG_SZ.
//   current user: $XDG_CONFIG_HOME/Keyloom/registry.ini (else ~/.config/...)
//   machine:      /etc/xdg/Keyloom/registry.ini

enum class KeyloomRegistryHive { CurrentUser, LocalMachine };

struct KeyloomRegistryValue
{
    bool exists = false;
    bool isDword = false;
    quint32 dword = 0;
    QString text; // the raw text of a REG_SZ value
};

QString KeyloomRegistryFilePath(KeyloomRegistryHive hive);

// Parses one stored value text into its typed form (exists is set).
KeyloomRegistryValue KeyloomRegistryParseValue(const QString &stored);

KeyloomRegistryValue KeyloomRegistryRead(KeyloomRegistryHive hive, const QString &keyPath,
                                         const QString &valueName);

// The value as the native settings format would return it: a REG_DWORD as an
// unsigned integer, a REG_SZ as text, a missing value as an invalid variant.
QVariant KeyloomRegistryValueAsVariant(const KeyloomRegistryValue &value);
