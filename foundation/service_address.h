#pragma once

#include <QUrl>

// Whether an address names a service one may ask: it has a host, and the
// host does not lie under the reserved ".invalid" domain (RFC 6761), which
// never resolves and where the build's default addresses lie when no
// service is known. No request is made for an address that does not: the
// caller says at once that no service is set, without asking the system's
// name server.
bool keyloomServiceAddressIsSet(const QUrl &url);

// The one test of an https address: valid, absolute, of the https scheme (in
// any case) and with a host. Every address the program asks a service at,
// downloads from or hands to the browser passes it.
bool keyloomIsHttpsAddress(const QUrl &url);
