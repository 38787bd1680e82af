#pragma once

#include <QString>

class QNetworkRequest;

// TLS trust independent of the machine's certificate store: the authorities
// of "bundled_cacert.pem" in the program folder become the only trust
// anchors of the process-wide default TLS configuration, with TLS 1.2 as
// the floor. Searched in the program folder only ("ssl/bundled_cacert.pem",
// then "bundled_cacert.pem"), never in the working folder, whose owner
// would otherwise choose the trust anchors of every request.
void keyloomConfigureOsIndependentSsl();

// Logs whether the TLS library is loaded and which versions are in use.
void keyloomLogSslSelfTest();

// Gives the request the current default TLS configuration; null is ignored.
void keyloomApplySslConfiguration(QNetworkRequest *request);

namespace ssl_trust_test_seams {

// The folder searched in place of the program folder, so that a test's own
// authority is trusted without being written where the program looks for
// its bundle; empty restores the program folder. Only tests call it: no
// setting or environment of the program widens its trust.
void setBundleFolder(const QString &folder);

} // namespace ssl_trust_test_seams
