/*
 * Serves scripted HTTPS replies to the code under test, one request per connection. Bytes gather
 * in a buffer owned by the connection until parse_request finds a whole request; that request is
 * logged, announced by signal and matched to a reply, which goes out after its delay before the
 * socket closes. The handler, the reply queues, the request log and the handshake counter live in
 * the server object and are shared by its connections. All of it runs on socket and timer events,
 * so a test must keep an event loop turning while it waits.
 */
#include "tests/support/test_https_server.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace {

// The query is no part of the key, so "GET /a?x=1" and "GET /a?x=2" draw from the same queue.
QByteArray route_key(const QByteArray &method, const QByteArray &path)
{
    return method + ' ' + path;
}

QByteArray reason_phrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Parses a complete request from buffer; false while more bytes are needed.
bool parse_request(const QByteArray &buffer, TestHttpRequest *request)
{
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    // A false result may leave the request partly filled, so callers must use it only on true.
    if (headerEnd < 0)
        return false;
    // Splitting at '\n' leaves a '\r' on the lines; the trimmed() calls below remove it.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request->method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const int question = target.indexOf('?');
    // For "/a?x=1" question is 2, which gives the path "/a" and the query "x=1".
    request->path = question < 0 ? target : target.left(question);
    request->query = question < 0 ? QByteArray() : target.mid(question + 1);
    request->headers.clear();
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        // Lines without a name before the colon are skipped. A repeated header keeps its last
        // value, because insert replaces.
        if (colon > 0)
            request->headers.insert(lines[i].left(colon).trimmed().toLower(),
                                    lines[i].mid(colon + 1).trimmed());
    }
    const int length = request->headers.value("content-length", "0").toInt();
    // The body counts from after the four-byte blank line: with headerEnd 50 and a Content-Length
    // of 10, the buffer must reach 64 bytes. A missing or unreadable length counts as 0.
    if (buffer.size() - headerEnd - 4 < length)
        return false;
    request->body = buffer.mid(headerEnd + 4, length);
    request->queryItems = QUrlQuery(QString::fromUtf8(request->query)).queryItems(QUrl::FullyDecoded);
    return true;
}

QByteArray serialised(const TestHttpReply &reply)
{
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason_phrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto &header : reply.headers)
        out += header.first + ": " + header.second + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out + reply.body;
}

} // namespace

// A repeated key gives its first value, a missing one a null string.
QString TestHttpRequest::queryValue(const QString &key) const
{
    for (const auto &item : queryItems) {
        if (item.first == key)
            return item.second;
    }
    return QString();
}

TestHttpReply TestHttpReply::json(const QByteArray &body, int status)
{
    TestHttpReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

TestHttpReply TestHttpReply::redirect(const QByteArray &location, int status)
{
    TestHttpReply reply;
    reply.status = status;
    // An empty type makes serialised() leave out the Content-Type line.
    reply.contentType.clear();
    reply.headers.append(qMakePair(QByteArray("Location"), location));
    return reply;
}

TestHttpsServer::TestHttpsServer(const TestCertificates &certificates, QObject *parent)
    : QTcpServer(parent), m_certificates(certificates)
{
}

bool TestHttpsServer::listenLocally()
{
    // Port 0 lets the system pick a free port, so url() is right only after this has succeeded.
    return listen(QHostAddress(QHostAddress::LocalHost), 0);
}

QUrl TestHttpsServer::url(const QString &pathAndQuery) const
{
    // The path goes in last, so an escape in it such as %20 is not taken for a place marker.
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(pathAndQuery));
}

void TestHttpsServer::enqueueReply(const QByteArray &method, const QByteArray &path,
                                   const TestHttpReply &reply)
{
    m_replies[route_key(method, path)].append(reply);
}

void TestHttpsServer::setHandler(std::function<TestHttpReply(const TestHttpRequest &)> handler)
{
    m_handler = std::move(handler);
}

TestHttpReply TestHttpsServer::replyFor(const TestHttpRequest &request)
{
    // A handler leaves the queues untouched; setting an empty function brings them back into use.
    if (m_handler)
        return m_handler(request);
    QList<TestHttpReply> &queue = m_replies[route_key(request.method, request.path)];
    if (queue.isEmpty()) {
        TestHttpReply missing;
        missing.status = 404;
        missing.body = "{\"error\":\"not scripted\"}";
        return missing;
    }
    // With A and B queued, the first request takes A, and B stays to answer the second and later
    // ones.
    return queue.size() > 1 ? queue.takeFirst() : queue.first();
}

void TestHttpsServer::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificates.serverCertificate);
    socket->setPrivateKey(m_certificates.serverKey);
    socket->setProtocol(QSsl::TlsV1_2OrLater);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);

    // The lambdas hold copies of these pointers, so successive readyRead signals work on the same
    // buffer and flag.
    auto buffer = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer, answered] {
        *buffer += socket->readAll();
        TestHttpRequest request;
        if (*answered || !parse_request(*buffer, &request))
            return;
        *answered = true;
        // Logging comes before the signal, so a directly connected slot finds the request in
        // requests(); the reply is looked up after it, so that slot can still script one.
        m_requests.append(request);
        emit requestReceived(request);
        const TestHttpReply reply = replyFor(request);
        if (reply.stall)
            return;
        // With the socket as context, the timer's callback is dropped if the socket is deleted
        // during the delay.
        QTimer::singleShot(reply.delayMs, socket, [socket, reply] {
            if (!reply.dropConnection)
                socket->write(serialised(reply));
            // Pending bytes are still written before the connection closes.
            socket->disconnectFromHost();
        });
    });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QAbstractSocket::errorOccurred, this,
            [this, socket, answered](QAbstractSocket::SocketError) {
                // A client that refuses our certificate breaks the handshake.
                if (!socket->isEncrypted() && !*answered)
                    ++m_failedHandshakes;
                socket->deleteLater();
            });
    // Encryption starts last, since the handshake needs the certificate and key, and its signals
    // need their connections.
    socket->startServerEncryption();
}
