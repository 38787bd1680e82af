#pragma once

#include <QMutex>
#include <QStringList>

// Takes the process's diagnostic lines (qDebug, qWarning, ...) while it
// lives, from any thread, in place of the handler installed before it, which
// it puts back when it goes. Only one may live at a time.
class MessageCapture
{
public:
    enum Form {
        MessageOnly, // each line as the message alone
        WithType,    // "<type> <message>", the type one of D, I, W, C or F
    };
    explicit MessageCapture(Form form = MessageOnly);
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList lines() const;
    QStringList linesWith(const QString &text) const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    Form m_form;
    QtMessageHandler m_previous;
    mutable QMutex m_mutex;
    QStringList m_lines;
};
