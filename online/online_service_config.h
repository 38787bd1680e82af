#pragma once

#include <QByteArray>

// The online service's API base, an https address ending in /api/v1, fixed
// at build time (CMake setting KEYLOOM_API_BASE_URL). No setting, option or
// environment variable changes it for the service client.
extern const char kApiBaseUrl[];

// Transfer time-out of every request of the service client.
constexpr int kOnlineTransferTimeoutMs = 30000;

// The base and time-out in force: the built-in values unless a test has
// set its own through the seams below.
QByteArray onlineApiBaseUrl();
int onlineTransferTimeoutMs();

// Test seams. The base must be an absolute https address (true when taken;
// an empty address restores kApiBaseUrl). The time-out may only be shortened
// (1 ms to kOnlineTransferTimeoutMs; 0 restores it).
bool onlineSetApiBaseUrlForTesting(const QByteArray &url);
bool onlineSetTransferTimeoutForTesting(int milliseconds);
