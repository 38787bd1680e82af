#include "foundation/ui/keyloom_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QtTest>

namespace {

QStringList g_messages;

void capture_message(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

// The single Kruti code points of the encoding table (first column).
QVector<uint> table_code_points()
{
    QVector<uint> points;
    QFile file(QStringLiteral(KEYLOOM_KRUTI_TABLE));
    if (!file.open(QIODevice::ReadOnly))
        return points;
    bool header = true;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (header) {
            header = false;
            continue;
        }
        const QString kruti = line.section(QLatin1Char('\t'), 0, 0);
        if (kruti.contains(QLatin1Char(' ')))
            continue;
        bool ok = false;
        points << kruti.mid(2).toUInt(&ok, 16);
        if (!ok)
            points.clear();
    }
    return points;
}

} // namespace

class TestKeyloomFonts : public QObject
{
    Q_OBJECT

private slots:
    void hindiFamilyIsRegisteredOnFirstUse()
    {
        qInstallMessageHandler(capture_message);
        // No explicit load first: asking for the family registers the fonts.
        const QString family = app_font_hindi();
        qInstallMessageHandler(nullptr);

        QCOMPARE(family, QStringLiteral("Keyloom Kruti Dev"));
        QCOMPARE(app_font_hindi_devlys(), QStringLiteral("Keyloom Kruti Dev"));
        QVERIFY(QFontDatabase().families().contains(family));
        QVERIFY(g_messages.contains(QStringLiteral("[EMBEDDED_FONT] active_kruti_family=Keyloom Kruti Dev "
                                                   "active_devlys_family=Keyloom Kruti Dev "
                                                   "kruti_in_database=true devlys_in_database=true")));
        const QString krutiLine = g_messages.value(0);
        QVERIFY2(
            krutiLine.startsWith(QStringLiteral("[EMBEDDED_FONT] KrutiDev path=:/fonts/fonts/KrutiDev010.ttf "
                                                "exists=true font_id=")),
            qPrintable(krutiLine));
        QVERIFY(krutiLine.endsWith(QStringLiteral("families=Keyloom Kruti Dev")));
    }

    void laterCallsDoNotRegisterAgain()
    {
        app_font_hindi();
        g_messages.clear();
        qInstallMessageHandler(capture_message);
        keyloom_load_embedded_fonts_once();
        app_font_hindi();
        qInstallMessageHandler(nullptr);
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join('\n')));
    }

    void everyCodePointOfTheEncodingHasAGlyph()
    {
        const QVector<uint> points = table_code_points();
        QVERIFY2(points.size() > 150, "the encoding table could not be read");
        for (const char *resource : {kKrutiResource, kDevLysResource}) {
            QFile file(QString::fromUtf8(resource));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QRawFont font(file.readAll(), 24);
            QVERIFY(font.isValid());
            QCOMPARE(font.familyName(), QStringLiteral("Keyloom Kruti Dev"));
            for (uint point : points)
                QVERIFY2(font.supportsCharacter(point), qPrintable(QString::number(point, 16)));
            // Unicode Devanagari is left to a real Devanagari font.
            QVERIFY(!font.supportsCharacter(0x0915u));
        }
    }

    void englishNames()
    {
        QCOMPARE(app_font_english(), QStringLiteral("Segoe UI"));
        QCOMPARE(app_font_english_css_stack(), QStringLiteral("'Segoe UI', Arial, sans-serif"));
    }
};

QTEST_MAIN(TestKeyloomFonts)
#include "tst_keyloom_fonts.moc"
