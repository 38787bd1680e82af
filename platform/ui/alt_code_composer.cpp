/*
 * Collects decimal digits from the keypad while Alt is down and turns them into one character when
 * Alt comes up. eventFilter() sees key events before their receivers do, keeps the pending code in
 * m_digits and m_overflow, and passes a finished one through windows1252Character() to deliver().
 * From the same state, wouldClaim() tells other filters which events will be swallowed. They reach
 * the installed composer through a file-level pointer, which keyloomInstallAltCodeComposer() sets.
 */
#include "platform/ui/alt_code_composer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

namespace {

// Windows-1252 0x80 to 0x9F; 0 marks the five codes the code page leaves unassigned.
constexpr ushort kWindows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// More digits than this can never name a character; the code is refused.
constexpr int kMaxDigits = 4;

// Becomes null by itself when the application deletes its child, so a later application gets a new
// composer.
QPointer<KeyloomAltCodeComposer> g_installedComposer;

// Alt needs no entry here, since eventFilter() has dealt with it before it asks.
bool isLockOrModifierKey(int key)
{
    switch (key) {
    case Qt::Key_NumLock:
    case Qt::Key_CapsLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

bool altHeld(const QKeyEvent *key)
{
    return key->modifiers().testFlag(Qt::AltModifier);
}

} // namespace

KeyloomAltCodeComposer::KeyloomAltCodeComposer(QObject *parent) : QObject(parent) {}

KeyloomAltCodeComposer::~KeyloomAltCodeComposer() = default;

QChar KeyloomAltCodeComposer::windows1252Character(int code)
{
    if (code < 32 || code > 255 || code == 127)
        return QChar();
    // Only this block differs from Latin-1: 128 gives U+20AC from the table, 129 has no entry and
    // gives a null QChar, and 233 passes straight through as U+00E9.
    if (code >= 0x80 && code <= 0x9F) {
        const ushort unit = kWindows1252High[code - 0x80];
        return unit == 0 ? QChar() : QChar(unit);
    }
    return QChar(static_cast<ushort>(code));
}

int KeyloomAltCodeComposer::keypadDigit(const QKeyEvent *event)
{
    // The navigation block sends the same key codes as the keypad with Num Lock off. Without this
    // test, Alt + Left on the ordinary arrow keys would count as the digit 4.
    if (!event || !event->modifiers().testFlag(Qt::KeypadModifier))
        return -1;
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    switch (key) {
    case Qt::Key_Insert:
        return 0;
    case Qt::Key_End:
        return 1;
    case Qt::Key_Down:
        return 2;
    case Qt::Key_PageDown:
        return 3;
    case Qt::Key_Left:
        return 4;
    case Qt::Key_Clear:
        return 5;
    case Qt::Key_Right:
        return 6;
    case Qt::Key_Home:
        return 7;
    case Qt::Key_Up:
        return 8;
    case Qt::Key_PageUp:
        return 9;
    default:
        return -1;
    }
}

bool KeyloomAltCodeComposer::claimsEvent(const QEvent *event)
{
    return g_installedComposer && g_installedComposer->wouldClaim(event);
}

bool KeyloomAltCodeComposer::wouldClaim(const QEvent *event) const
{
    if (!event || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Must agree with eventFilter(), which swallows an Alt release just when digits or an overflow
    // are pending; an Alt press is never taken.
    if (key->key() == Qt::Key_Alt)
        return event->type() == QEvent::KeyRelease && (!m_digits.isEmpty() || m_overflow);
    return altHeld(key) && keypadDigit(key) >= 0;
}

bool KeyloomAltCodeComposer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);

    if (key->key() == Qt::Key_Alt) {
        if (type == QEvent::KeyPress) {
            // A fresh Alt starts a fresh code, whatever an earlier one left behind.
            m_digits.clear();
            m_overflow = false;
            return false;
        }
        if (m_digits.isEmpty() && !m_overflow)
            return false;
        const bool ok = !m_overflow;
        const int code = ok ? m_digits.toInt() : -1;
        // Cleared before delivery, because the key press that deliver() sends comes back through
        // this same filter and must find no code pending.
        m_digits.clear();
        m_overflow = false;
        const QChar ch = windows1252Character(code);
        if (!ch.isNull())
            deliver(ch);
        return true;
    }

    const int digit = altHeld(key) ? keypadDigit(key) : -1;
    if (digit >= 0) {
        // Auto-repeat is swallowed but not counted, so a key held down adds one digit.
        if (type == QEvent::KeyPress && !key->isAutoRepeat()) {
            // 0233 is read as 233. A fifth digit spoils the whole code rather than being dropped,
            // so 02331 types nothing instead of the character 233.
            if (m_digits.size() >= kMaxDigits)
                m_overflow = true;
            else
                m_digits.append(QChar(u'0' + digit));
        }
        return true;
    }

    // Any other key while a code is pending interrupts it; the key goes on as
    // usual. Lock and modifier keys do not: some tools toggle Num Lock around
    // each keypad key they send.
    if (type == QEvent::KeyPress && (!m_digits.isEmpty() || m_overflow) && !isLockOrModifierKey(key->key())) {
        m_digits.clear();
        m_overflow = false;
    }
    return QObject::eventFilter(watched, event);
}

void KeyloomAltCodeComposer::deliver(QChar ch)
{
    // The window stands in when no object has the focus; with neither, the character is dropped.
    QObject *target = QGuiApplication::focusObject();
    if (!target)
        target = QGuiApplication::focusWindow();
    if (!target)
        return;
    const QString text(ch);
    // Sent at once, so that keys typed after the code, already queued, arrive after it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

KeyloomAltCodeComposer *keyloomInstallAltCodeComposer()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    if (!g_installedComposer) {
        g_installedComposer = new KeyloomAltCodeComposer(app);
        app->installEventFilter(g_installedComposer);
    }
    return g_installedComposer;
}
