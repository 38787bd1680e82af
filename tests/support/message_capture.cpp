/*
 * Collects Qt's diagnostic messages in a list. Qt's handler is a plain function pointer with no
 * room for an object, so the static handle() finds the living capture through g_capture, and a
 * mutex guards the list it shares with the readers.
 */
#include "tests/support/message_capture.h"

#include <QMutexLocker>

namespace {

MessageCapture *g_capture = nullptr;

QString type_letter(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("D");
    case QtInfoMsg:
        return QStringLiteral("I");
    case QtWarningMsg:
        return QStringLiteral("W");
    case QtCriticalMsg:
        return QStringLiteral("C");
    case QtFatalMsg:
        return QStringLiteral("F");
    }
    return QStringLiteral("?");
}

} // namespace

MessageCapture::MessageCapture(Form form) : m_form(form)
{
    if (g_capture)
        qFatal("one message capture at a time");
    // Set before the handler is installed, so the first message already finds its object.
    g_capture = this;
    m_previous = qInstallMessageHandler(&MessageCapture::handle);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
}

void MessageCapture::handle(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    MessageCapture *capture = g_capture;
    if (!capture)
        return;
    QMutexLocker lock(&capture->m_mutex);
    capture->m_lines << (capture->m_form == WithType ? type_letter(type) + QLatin1Char(' ') + message
                                                     : message);
}

QStringList MessageCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

QStringList MessageCapture::linesWith(const QString &text) const
{
    // lines() hands over a copy, so the filtering, which is case-sensitive, runs without the mutex
    // held.
    return lines().filter(text);
}

void MessageCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}
