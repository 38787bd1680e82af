/*
 * Checks which addresses pass as https: the scheme has to be exactly https in any case, and a host
 * has to be present. Each row is one address with the expected answer.
 */
#include "foundation/service_address.h"

#include <QtTest>

// The one https test, which the online client's service address, the update
// check's base and answer, the download and the mandatory dialog's browser
// hand-off all ask.
class TestServiceAddress : public QObject
{
    Q_OBJECT

private slots:
    void httpsAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("https");
        QTest::newRow("https with a path") << "https://keyloom.example/api/v1" << true;
        QTest::newRow("https, host only") << "https://keyloom.example" << true;
        QTest::newRow("https with a port") << "https://127.0.0.1:8443/x" << true;
        QTest::newRow("scheme in upper case") << "HTTPS://keyloom.example/x" << true;
        QTest::newRow("scheme in mixed case") << "HtTpS://keyloom.example/x" << true;
        QTest::newRow("plain http") << "http://keyloom.example/x" << false;
        QTest::newRow("another scheme") << "ftp://keyloom.example/x" << false;
        QTest::newRow("a file") << "file:///etc/passwd" << false;
        // Three slashes leave the host empty, and the next row has no host part at all, so the
        // right scheme alone is not enough.
        QTest::newRow("no host") << "https:///x" << false;
        QTest::newRow("no slashes") << "https:keyloom.example/x" << false;
        QTest::newRow("no scheme") << "//keyloom.example/x" << false;
        QTest::newRow("a scheme that only begins so") << "httpsx://keyloom.example/x" << false;
        QTest::newRow("empty") << "" << false;
    }

    void httpsAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, https);
        // Tolerant parsing repairs some malformed input and strict parsing rejects it; the answer
        // has to be the same for an address read either way.
        QCOMPARE(keyloomIsHttpsAddress(QUrl(address, QUrl::TolerantMode)), https);
        QCOMPARE(keyloomIsHttpsAddress(QUrl(address, QUrl::StrictMode)), https);
    }
};

// The test needs no event loop, so no application object is made.
QTEST_APPLESS_MAIN(TestServiceAddress)
#include "tst_service_address.moc"
