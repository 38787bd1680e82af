#pragma once

#include "tests/support/test_certificates.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>

struct TestHttpRequest
{
    QByteArray method;
    QByteArray path;                       // without the query
    QByteArray query;                      // after '?', empty when none
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QList<QPair<QString, QString>> queryItems; // the query decoded, in order

    QString queryValue(const QString &key) const;
};

struct TestHttpReply
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;             // wait this long before answering
    bool dropConnection = false; // close the connection without an answer
    bool stall = false;          // keep the connection open and never answer

    // A JSON answer.
    static TestHttpReply json(const QByteArray &body, int status = 200);
    // An answer that sends the client to location (a Location header).
    static TestHttpReply redirect(const QByteArray &location, int status = 302);
};

// A small HTTPS server on 127.0.0.1 for tests: it presents the server
// certificate it is given, logs every request and answers as the test
// scripts it. Replies are queued per method and path; the last reply of a
// queue repeats. A handler, when set, answers instead. Unscripted requests
// get 404. Each connection carries one request.
class TestHttpsServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit TestHttpsServer(const TestCertificates &certificates, QObject *parent = nullptr);

    // Listens on 127.0.0.1 on a free port.
    bool listenLocally();
    QUrl url(const QString &pathAndQuery) const;

    void enqueueReply(const QByteArray &method, const QByteArray &path, const TestHttpReply &reply);
    void setHandler(std::function<TestHttpReply(const TestHttpRequest &)> handler);

    QList<TestHttpRequest> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    int failedHandshakes() const { return m_failedHandshakes; }

signals:
    void requestReceived(const TestHttpRequest &request);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    TestHttpReply replyFor(const TestHttpRequest &request);

    TestCertificates m_certificates;
    QHash<QByteArray, QList<TestHttpReply>> m_replies;
    std::function<TestHttpReply(const TestHttpRequest &)> m_handler;
    QList<TestHttpRequest> m_requests;
    int m_failedHandshakes = 0;
};
