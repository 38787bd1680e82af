#pragma once

#include <QObject>
#include <QString>

// Widgets of a window as a test finds them: by object name or by caption. A
// widget that is not there stops the test at once, since every later step
// would only fail for that reason.

template <typename T> T *child(const QObject &parent, const QString &name)
{
    T *found = parent.findChild<T *>(name);
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}

// The first child of that type showing that text (a button, radio button or
// check box by its caption).
template <typename T> T *childWithText(const QObject &parent, const QString &text)
{
    for (T *candidate : parent.findChildren<T *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    qFatal("no %s with the text %s", T::staticMetaObject.className(), qPrintable(text));
    return nullptr;
}
