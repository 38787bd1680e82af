/*
 * Checks which names the font functions give when the font resources are gone, and that each
 * failed registration is logged as a warning. This needs a process of its own, with the resources
 * unregistered before the first font call, because fonts are loaded once and the result is kept.
 */
#include "foundation/ui/keyloom_fonts.h"
#include "tests/support/message_capture.h"

#include <QFile>
#include <QtTest>

// Q_CLEANUP_RESOURCE must stand outside any namespace.
static void unregister_font_resources()
{
    Q_CLEANUP_RESOURCE(keyloom_fonts);
}

class TestKeyloomFontsFallback : public QObject
{
    Q_OBJECT

private slots:
    void missingResourcesGiveTheFallbackNames()
    {
        unregister_font_resources();
        // Shows that the removal took effect; otherwise the real fonts would load and the name
        // checks would fail for another reason.
        QVERIFY(!QFile::exists(QString::fromUtf8(kKrutiResource)));

        // With types, each line starts with a letter, so the test can tell the path report (I)
        // from the warnings (W).
        MessageCapture capture(MessageCapture::WithType);
        keyloom_load_embedded_fonts_once();
        const QStringList messages = capture.lines();

        QCOMPARE(app_font_hindi(), QStringLiteral("Kruti Dev 010"));
        QCOMPARE(app_font_hindi_devlys(), QStringLiteral("DevLys 010"));
        QVERIFY2(
            messages.contains(QStringLiteral("I [EMBEDDED_FONT] KrutiDev path=:/fonts/fonts/KrutiDev010.ttf "
                                             "exists=false font_id=-1 families=")),
            qPrintable(messages.join('\n')));
        QVERIFY(messages.contains(QStringLiteral(
            "W [EMBEDDED_FONT] KrutiDev registration failed; using fallback name \"Kruti Dev 010\"")));
        QVERIFY(messages.contains(QStringLiteral(
            "W [EMBEDDED_FONT] DevLys registration failed; using fallback name \"DevLys 010\"")));
    }
};

QTEST_MAIN(TestKeyloomFontsFallback)
#include "tst_keyloom_fonts_fallback.moc"
