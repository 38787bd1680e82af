#pragma once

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
