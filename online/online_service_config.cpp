/*
 * Hands out the service's base address and the transfer time-out, each replaceable by a test value
 * for as long as one is set.
 */
#include "online/online_service_config.h"

#include "foundation/service_address.h"

#include <QUrl>

#ifndef KEYLOOM_API_BASE_URL
#error "KEYLOOM_API_BASE_URL comes from the CMake setting of the same name"
#endif

const char kApiBaseUrl[] = KEYLOOM_API_BASE_URL;

namespace {

QByteArray g_testBaseUrl;
int g_testTimeoutMs = 0;

} // namespace

QByteArray onlineApiBaseUrl()
{
    return g_testBaseUrl.isEmpty() ? QByteArray(kApiBaseUrl) : g_testBaseUrl;
}

int onlineTransferTimeoutMs()
{
    return g_testTimeoutMs > 0 ? g_testTimeoutMs : kOnlineTransferTimeoutMs;
}

bool onlineSetApiBaseUrlForTesting(const QByteArray &url)
{
    if (url.isEmpty()) {
        g_testBaseUrl.clear();
        return true;
    }
    // Strict parsing makes a malformed address invalid instead of quietly repairing it; a refused
    // address leaves any earlier test value in force.
    if (!keyloomIsHttpsAddress(QUrl(QString::fromUtf8(url), QUrl::StrictMode)))
        return false;
    g_testBaseUrl = url;
    return true;
}

bool onlineSetTransferTimeoutForTesting(int milliseconds)
{
    if (milliseconds < 0 || milliseconds > kOnlineTransferTimeoutMs)
        return false;
    g_testTimeoutMs = milliseconds;
    return true;
}
