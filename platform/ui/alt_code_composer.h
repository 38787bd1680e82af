#pragma once

#include <QObject>
#include <QString>

class QEvent;
class QKeyEvent;

// X11 and Wayland have no Alt + numeric keypad input. This application event
// filter stands in for it: keypad digits typed while Alt is held are
// collected, and when Alt is released the Windows-1252 character of that
// decimal code is delivered to the focused object as an ordinary key press
// carrying the character as its text.
//
// Codes that name no printable character (0 to 31, 127, the five unassigned
// Windows-1252 codes, anything above 255) deliver nothing. Any other key
// pressed while digits are pending cancels the code and goes on as usual.
class KeyloomAltCodeComposer : public QObject
{
    Q_OBJECT

public:
    explicit KeyloomAltCodeComposer(QObject *parent = nullptr);
    ~KeyloomAltCodeComposer() override;

    // The character Alt + code types on Windows with the ANSI code page, or
    // a null QChar when the code types nothing printable.
    static QChar windows1252Character(int code);

    // The keypad digit a key event stands for (0 to 9), or -1. With Num Lock
    // off the keypad sends navigation keys; Windows reads them as digits too.
    static int keypadDigit(const QKeyEvent *event);

    // True when the composer installed by keyloomInstallAltCodeComposer will
    // take this event (an Alt + keypad digit, or the Alt release that ends a
    // code). Other application-wide key filters leave such events alone so
    // that the order in which the filters were installed does not matter.
    static bool claimsEvent(const QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool wouldClaim(const QEvent *event) const;
    void deliver(QChar ch);

    QString m_digits;
    bool m_overflow = false;
};

// Installs one composer on the application object (parented to it); later
// calls return the same one. Returns null before an application exists.
KeyloomAltCodeComposer *keyloomInstallAltCodeComposer();
