#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The device id and roll number by which the online service knows this
// machine and its student, and the two sanitisers applied wherever a roll
// number or a bearer token is read from a file or a reply.

// Device id: the first 24 upper-case hexadecimal characters of the SHA-256 of
// the machine's unique id, else of "<volume serial>|<host name>"; empty when
// none of these can be read. Recomputed on every call.
QString onlineMachineHwidHex();

// Roll number of a device id: the current year followed by the first four
// decimal digits of the SHA-256 (lower-case hex) of the id trimmed and
// upper-cased, padded with '0'. Empty for an empty id.
QString onlineRollNumberDisplayFormat(const QString &hwid);

// The decimal digits of a stored or received roll number, after any number
// of leading "RVX" prefixes (any case) are dropped.
QString onlineSanitizeRollNumber(const QString &text);

// A bearer token without surrounding quotes, one "Bearer " prefix (any case)
// and any character outside printable ASCII.
QString onlineSanitizeBearerToken(const QString &text);

// Where the device id's characteristics come from. Each unset member falls
// back to the system: QSysInfo::machineUniqueId, the system volume serial,
// QSysInfo::machineHostName.
struct OnlineMachineIdentitySource
{
    std::function<QByteArray()> machineUniqueId;
    std::function<QString()> volumeSerialHex; // eight upper-case hex digits or empty
    std::function<QString()> hostName;
};

// Replaces the source for the rest of the process (tests); a default
// source restores the system.
void onlineSetMachineIdentitySource(const OnlineMachineIdentitySource &source);

// The device id rule itself, on given characteristics.
QString onlineDeviceIdFrom(const QByteArray &machineUniqueId, const QString &volumeSerialHex,
                           const QString &hostName);
