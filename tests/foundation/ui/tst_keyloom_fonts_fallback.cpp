#include "foundation/ui/keyloom_fonts.h"

#include <QFile>
#include <QtTest>

namespace {

QStringList g_messages;

void capture_message(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    g_messages << QStringLiteral("%1 %2").arg(
        type == QtWarningMsg ? QStringLiteral("W") : QStringLiteral("I"), message);
}

} // namespace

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
        QVERIFY(!QFile::exists(QString::fromUtf8(kKrutiResource)));

        qInstallMessageHandler(capture_message);
        keyloom_load_embedded_fonts_once();
        qInstallMessageHandler(nullptr);

        QCOMPARE(app_font_hindi(), QStringLiteral("Kruti Dev 010"));
        QCOMPARE(app_font_hindi_devlys(), QStringLiteral("DevLys 010"));
        QVERIFY2(g_messages.contains(
                     QStringLiteral("I [EMBEDDED_FONT] KrutiDev path=:/fonts/fonts/KrutiDev010.ttf "
                                    "exists=false font_id=-1 families=")),
                 qPrintable(g_messages.join('\n')));
        QVERIFY(g_messages.contains(QStringLiteral(
            "W [EMBEDDED_FONT] KrutiDev registration failed; using fallback name \"Kruti Dev 010\"")));
        QVERIFY(g_messages.contains(QStringLiteral(
            "W [EMBEDDED_FONT] DevLys registration failed; using fallback name \"DevLys 010\"")));
    }
};

QTEST_MAIN(TestKeyloomFontsFallback)
#include "tst_keyloom_fonts_fallback.moc"
