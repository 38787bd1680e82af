/*
 * Checks that a Windows-1252 code typed on the keypad while Alt is held reaches the focused window
 * as one character. The helpers send made-up key events to a shared recording window, and each
 * test compares the text it gathered once Alt is released. The composer is installed and the
 * window activated once, before the other tests run; the record is emptied before each test. The
 * character table and the event query are checked by direct calls, without sending events.
 */
#include "platform/ui/alt_code_composer.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QtTest>

namespace {

// A focused window that records the key presses (other than Alt) it receives.
class RecordingWindow : public QWindow
{
public:
    QString typed;
    // Counted apart from the text, so a stray press that carries no text still shows up.
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() != Qt::Key_Alt)
            ++presses;
        typed += event->text();
    }
};

} // namespace

class TestAltCodeComposer : public QObject
{
    Q_OBJECT

private:
    RecordingWindow *window = nullptr;

    void press(int key, Qt::KeyboardModifiers mods, const QString &text = QString(), bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, mods, text, autoRepeat);
        // sendEvent returns only after the event has been handled, so an event on the stack is
        // enough and the result can be compared straight away.
        QCoreApplication::sendEvent(window, &event);
    }
    void release(int key, Qt::KeyboardModifiers mods, const QString &text = QString())
    {
        QKeyEvent event(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(window, &event);
    }
    // Alt held, the digits on the keypad (with Num Lock on), Alt released.
    void typeAltCode(const QString &digits)
    {
        press(Qt::Key_Alt, Qt::AltModifier);
        for (const QChar d : digits) {
            // Expects decimal digits only: '2' gives Key_0 + 2, which is Key_2, while digitValue()
            // is -1 for a non-digit.
            const int key = Qt::Key_0 + d.digitValue();
            press(key, Qt::AltModifier | Qt::KeypadModifier, QString(d));
            release(key, Qt::AltModifier | Qt::KeypadModifier, QString(d));
        }
        // The character is expected on this release, so callers compare only after it. The
        // modifiers no longer include Alt.
        release(Qt::Key_Alt, Qt::NoModifier);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(keyloomInstallAltCodeComposer());
        // Installing again must be harmless: repeated calls have to return the same value.
        QCOMPARE(keyloomInstallAltCodeComposer(), keyloomInstallAltCodeComposer());
        window = new RecordingWindow;
        window->resize(200, 100);
        window->show();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(QGuiApplication::focusObject(), static_cast<QObject *>(window));
    }
    void cleanupTestCase() { delete window; }
    // Runs before each test function and each data row, so text from one row can't leak into the
    // next through the shared window.
    void init()
    {
        window->typed.clear();
        window->presses = 0;
    }

    void windows1252Table_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("unit");
        QTest::newRow("space") << 32 << 0x20;
        QTest::newRow("A") << 65 << 0x41;
        // From 128 to 159 the code and the Unicode value differ, so these rows need a real table;
        // from 160 up they are equal, as in 204 = 0xCC.
        QTest::newRow("euro") << 128 << 0x20AC;
        QTest::newRow("modifier circumflex") << 136 << 0x02C6;
        QTest::newRow("florin is 131") << 131 << 0x0192;
        QTest::newRow("trade mark") << 153 << 0x2122;
        QTest::newRow("nbsp") << 160 << 0xA0;
        QTest::newRow("I grave") << 204 << 0xCC;
        QTest::newRow("i acute") << 237 << 0xED;
        QTest::newRow("y diaeresis") << 255 << 0xFF;
        // Codes without a printable character, or outside 0 to 255, must give the null character,
        // unit 0.
        QTest::newRow("unassigned 129") << 129 << 0;
        QTest::newRow("unassigned 157") << 157 << 0;
        QTest::newRow("control") << 9 << 0;
        QTest::newRow("delete") << 127 << 0;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("above 255") << 256 << 0;
        QTest::newRow("negative") << -1 << 0;
    }
    void windows1252Table()
    {
        QFETCH(int, code);
        QFETCH(int, unit);
        QCOMPARE(int(KeyloomAltCodeComposer::windows1252Character(code).unicode()), unit);
    }

    void codesTypedOnTheKeypadArriveAsOneCharacter_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0216 Ø") << "0216" << QStringLiteral("\u00D8");
        QTest::newRow("0161 ¡") << "0161" << QStringLiteral("\u00A1");
        QTest::newRow("0136 ˆ") << "0136" << QStringLiteral("\u02C6");
        QTest::newRow("0153 ™") << "0153" << QStringLiteral("\u2122");
        QTest::newRow("without leading zero") << "197" << QStringLiteral("\u00C5");
        QTest::newRow("out of range") << "0300" << QString();
        QTest::newRow("control code") << "0013" << QString();
        // The value 216 would be valid, so it is the fifth digit that must make the code yield
        // nothing.
        QTest::newRow("five digits") << "00216" << QString();
    }
    void codesTypedOnTheKeypadArriveAsOneCharacter()
    {
        QFETCH(QString, digits);
        QFETCH(QString, expected);
        typeAltCode(digits);
        QCOMPARE(window->typed, expected);
        // A valid code makes exactly one press; a rejected one makes none, so the digits
        // themselves must not reach the window either.
        QCOMPARE(window->presses, expected.isEmpty() ? 0 : 1);
    }

    void numLockOffKeypadKeysCountAsDigits()
    {
        // Keypad 0 2 1 6 with Num Lock off: Insert, Down, End, Right.
        press(Qt::Key_Alt, Qt::AltModifier);
        for (int key : {Qt::Key_Insert, Qt::Key_Down, Qt::Key_End, Qt::Key_Right}) {
            // No text is passed, so the digit can only be worked out from the key and its
            // modifiers.
            press(key, Qt::AltModifier | Qt::KeypadModifier);
            release(key, Qt::AltModifier | Qt::KeypadModifier);
        }
        release(Qt::Key_Alt, Qt::NoModifier);
        QCOMPARE(window->typed, QStringLiteral("\u00D8"));
    }

    void autoRepeatAddsNoDigit()
    {
        press(Qt::Key_Alt, Qt::AltModifier);
        press(Qt::Key_2, Qt::AltModifier | Qt::KeypadModifier, "2");
        press(Qt::Key_2, Qt::AltModifier | Qt::KeypadModifier, "2", true);
        press(Qt::Key_2, Qt::AltModifier | Qt::KeypadModifier, "2", true);
        press(Qt::Key_1, Qt::AltModifier | Qt::KeypadModifier, "1");
        press(Qt::Key_6, Qt::AltModifier | Qt::KeypadModifier, "6");
        release(Qt::Key_Alt, Qt::NoModifier);
        // The repeats must be dropped: 2, 1, 6 gives 216 = 0xD8, whereas counting them would give
        // 22216.
        QCOMPARE(window->typed, QStringLiteral("\u00D8"));
    }

    void anotherKeyInterruptsTheCodeAndPassesThrough()
    {
        press(Qt::Key_Alt, Qt::AltModifier);
        press(Qt::Key_2, Qt::AltModifier | Qt::KeypadModifier, "2");
        press(Qt::Key_X, Qt::AltModifier, "x");
        release(Qt::Key_Alt, Qt::NoModifier);
        // The 2 typed before the X is discarded, and releasing Alt adds nothing.
        QCOMPARE(window->typed, QStringLiteral("x"));
        // Nothing is left pending: the next code starts afresh.
        window->typed.clear();
        typeAltCode("0197");
        QCOMPARE(window->typed, QStringLiteral("\u00C5"));
    }

    void numLockBetweenDigitsDoesNotInterrupt()
    {
        press(Qt::Key_Alt, Qt::AltModifier);
        for (const char *digit : {"0", "1", "9", "7"}) {
            press(Qt::Key_NumLock, Qt::AltModifier);
            release(Qt::Key_NumLock, Qt::AltModifier);
            // No digit release is sent here, so the press alone has to count.
            press(Qt::Key_0 + (digit[0] - '0'), Qt::AltModifier | Qt::KeypadModifier, digit);
        }
        release(Qt::Key_Alt, Qt::NoModifier);
        QCOMPARE(window->typed, QStringLiteral("\u00C5"));
    }

    void plainKeysAndTopRowDigitsAreLeftAlone()
    {
        press(Qt::Key_1, Qt::NoModifier, "1");
        press(Qt::Key_1, Qt::KeypadModifier, "1");
        press(Qt::Key_Alt, Qt::AltModifier);
        press(Qt::Key_1, Qt::AltModifier, "1"); // top-row digit with Alt
        release(Qt::Key_Alt, Qt::NoModifier);
        // One "1" each from the plain key, the keypad without Alt and the top row with Alt; the
        // last release composes nothing.
        QCOMPARE(window->typed, QStringLiteral("111"));
    }

    void otherFiltersCanAskWhatTheComposerTakes()
    {
        // These events are only passed to claimsEvent, not sent, so asking about a digit must not
        // start a code: the Alt release below stays unclaimed.
        QKeyEvent digit(QEvent::KeyPress, Qt::Key_2, Qt::AltModifier | Qt::KeypadModifier, "2");
        QVERIFY(KeyloomAltCodeComposer::claimsEvent(&digit));
        QKeyEvent plain(QEvent::KeyPress, Qt::Key_2, Qt::KeypadModifier, "2");
        QVERIFY(!KeyloomAltCodeComposer::claimsEvent(&plain));
        QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QVERIFY(!KeyloomAltCodeComposer::claimsEvent(&altUp)); // nothing pending
    }
};

QTEST_MAIN(TestAltCodeComposer)
#include "tst_alt_code_composer.moc"
