#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// QTest's key functions press and release Alt around every key; an Alt code
// needs Alt held across all its digits, so these events are sent as they are.
inline void sendRawKey(QWidget *to, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                       const QString &text = {})
{
    QKeyEvent event(type, key, mods, text);
    QApplication::sendEvent(to, &event);
}

inline void typeAltCode(QWidget *to, const QString &digits)
{
    sendRawKey(to, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    for (const QChar d : digits) {
        const int key = Qt::Key_0 + d.digitValue();
        sendRawKey(to, QEvent::KeyPress, key, Qt::AltModifier | Qt::KeypadModifier, QString(d));
        sendRawKey(to, QEvent::KeyRelease, key, Qt::AltModifier | Qt::KeypadModifier, QString(d));
    }
    sendRawKey(to, QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
}
