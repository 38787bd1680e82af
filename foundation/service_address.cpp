/*
 * Judges addresses by their parsed parts alone, without a lookup or a request.
 */
#include "foundation/service_address.h"

bool keyloomServiceAddressIsSet(const QUrl &url)
{
    // A trailing dot names the same host.
    QString host = url.host().toLower();
    while (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    // The suffix includes its dot: "api.invalid." is refused once its last dot is cut, while
    // "notinvalid" passes.
    return !host.isEmpty() && host != QLatin1String("invalid") && !host.endsWith(QLatin1String(".invalid"));
}

bool keyloomIsHttpsAddress(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}
