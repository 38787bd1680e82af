/*
 * Checks the embedded Kruti Dev fonts from two sides: through the application's font functions,
 * comparing family names and log lines, and by loading the font resources into QRawFont, which
 * gives glyph indexes, advances and outlines without the font database. The first slot has to run
 * before anything else asks for a font, since registration happens once in a process and its log
 * lines can be captured only then. The slots that use QRawFont depend on neither that order nor
 * each other.
 */
#include "engine/text/kruti_dev_reading.h"
#include "foundation/ui/keyloom_fonts.h"
#include "tests/support/message_capture.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>
#include <QtTest>

namespace {

// The single Kruti code points of the encoding table.
QVector<uint> table_code_points()
{
    QVector<uint> points;
    for (const engine_text::KrutiDevGlyph &glyph : engine_text::kruti_dev_glyphs()) {
        // Longer entries are left out because supportsCharacter, which gets these points, takes
        // one code point at a time.
        if (glyph.kruti.size() == 1)
            points << uint(glyph.kruti.front());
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
        // The capture has to stand before the first font call, or the registration lines would be
        // gone.
        MessageCapture capture;
        // No explicit load first: asking for the family registers the fonts.
        const QString family = app_font_hindi();
        const QStringList messages = capture.lines();

        QCOMPARE(family, QStringLiteral("Keyloom Kruti Dev"));
        QCOMPARE(app_font_hindi_devlys(), QStringLiteral("Keyloom Kruti Dev"));
        QVERIFY(QFontDatabase().families().contains(family));
        QVERIFY(messages.contains(QStringLiteral("[EMBEDDED_FONT] active_kruti_family=Keyloom Kruti Dev "
                                                 "active_devlys_family=Keyloom Kruti Dev "
                                                 "kruti_in_database=true devlys_in_database=true")));
        // value(0) gives an empty string when nothing was logged, so the check fails with a
        // message instead of stopping on a bad index. The font id is only known at run time, so
        // the line is compared up to it and then at its end.
        const QString krutiLine = messages.value(0);
        QVERIFY2(
            krutiLine.startsWith(QStringLiteral("[EMBEDDED_FONT] KrutiDev path=:/fonts/fonts/KrutiDev010.ttf "
                                                "exists=true font_id=")),
            qPrintable(krutiLine));
        QVERIFY(krutiLine.endsWith(QStringLiteral("families=Keyloom Kruti Dev")));
    }

    void laterCallsDoNotRegisterAgain()
    {
        // Registers the fonts before the capture starts, so the slot also holds when it is run
        // alone.
        app_font_hindi();
        MessageCapture capture;
        keyloom_load_embedded_fonts_once();
        app_font_hindi();
        const QStringList messages = capture.lines();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
    }

    void everyCodePointOfTheEncodingHasAGlyph()
    {
        const QVector<uint> points = table_code_points();
        // With an empty or cut table the loop below would pass without checking anything.
        QVERIFY(points.size() > 150);
        for (const char *resource : {kKrutiResource, kDevLysResource}) {
            QFile file(QString::fromUtf8(resource));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QRawFont font(file.readAll(), 24);
            QVERIFY(font.isValid());
            // Both resources carry the same family name, which is why the first slot expects one
            // name for Kruti Dev and DevLys alike.
            QCOMPARE(font.familyName(), QStringLiteral("Keyloom Kruti Dev"));
            for (uint point : points)
                QVERIFY2(font.supportsCharacter(point), qPrintable(QString::number(point, 16)));
            // Unicode Devanagari is left to a real Devanagari font.
            QVERIFY(!font.supportsCharacter(0x0915u));
        }
    }

    void windowsQuotesDrawTheHalfFormsOfShaAndSsa()
    {
        // Kruti Dev text from other sources writes ष् and श् as the bytes 0x91 to 0x94.
        QFile file(QString::fromUtf8(kKrutiResource));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QRawFont font(file.readAll(), 24);
        const QVector<quint32> quotes =
            font.glyphIndexesForString(QStringLiteral("\u2018\u2019\u201c\u201d"));
        // Position by position the partners of the four quotes: U+2018 and U+2019 must give the
        // glyph of the double quote key, U+201C and U+201D that of the apostrophe.
        const QVector<quint32> halfForms = font.glyphIndexesForString(QStringLiteral("\"\"''"));
        QCOMPARE(quotes.size(), 4);
        // Index 0 is the glyph for a missing character. Without this check a font lacking all
        // these characters would pass, as eight zeros compare equal.
        QVERIFY(halfForms.at(0) != 0 && halfForms.at(2) != 0 && halfForms.at(0) != halfForms.at(2));
        QCOMPARE(quotes, halfForms);
    }

    void rakarAfterAStemIsASmallStrokeUnderTheLetterBefore()
    {
        QFile file(QString::fromUtf8(kKrutiResource));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // At a pixel size of 100 one unit is a hundredth of the em, which gives the tolerances
        // below their scale.
        const QRawFont font(file.readAll(), 100);
        // The order fixes the indexes used below: 0 the stroke, 1 the caret, 2 ग and 3 ु.
        const QVector<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("z\u00aaxq"));
        QCOMPARE(glyphs.size(), 4);
        const QVector<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
        // Each box is measured from its own glyph's origin. A mark without width starts where the
        // letter before it ended, so that letter spans from minus its advance to 0 in the mark's
        // coordinates.
        const QRectF stroke = font.pathForGlyph(glyphs.at(0)).boundingRect();
        const QRectF caret = font.pathForGlyph(glyphs.at(1)).boundingRect();
        const QRectF ga = font.pathForGlyph(glyphs.at(2)).boundingRect();
        const QRectF u = font.pathForGlyph(glyphs.at(3)).boundingRect();
        QCOMPARE(advances.at(0).x(), 0.0);
        // No width, left of the origin within ग before it, in the lower half
        // of ग (y grows downwards) and clear of a following ु.
        QVERIFY2(stroke.right() < 0 && stroke.left() > -advances.at(2).x(),
                 qPrintable(QString::number(stroke.right())));
        QVERIFY(stroke.bottom() <= ga.bottom() + 1);
        QVERIFY(stroke.top() > ga.top() + ga.height() / 2);
        // The stroke may reach at most a quarter of the way down into the ु, so the two stay apart
        // when both are written under one letter.
        QVERIFY(stroke.bottom() <= u.top() + u.height() / 4);
        // The round-bottomed letters keep the caret below the line.
        QVERIFY(glyphs.at(0) != glyphs.at(1));
        QVERIFY(caret.bottom() > ga.bottom() + 10);
    }

    void nuktaSitsUnderTheLetterBefore()
    {
        QFile file(QString::fromUtf8(kKrutiResource));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QRawFont font(file.readAll(), 100);
        const QVector<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("+Mx"));
        QCOMPARE(glyphs.size(), 3);
        // Only the advance of the third glyph, ग, is used; the dot's height is compared with ड
        // alone.
        const QVector<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
        const QRectF dot = font.pathForGlyph(glyphs.at(0)).boundingRect();
        const QRectF dda = font.pathForGlyph(glyphs.at(1)).boundingRect();
        QCOMPARE(advances.at(0).x(), 0.0);
        // Under ड (the most written nukta letter) and within ग, the narrowest one.
        QVERIFY(dot.top() > dda.bottom());
        // The same rule as for the rakar stroke: left of the origin, but not further than the
        // letter before it is wide.
        QVERIFY2(dot.right() < 0 && dot.left() > -advances.at(2).x(),
                 qPrintable(QString::number(dot.left())));
    }

    void englishNames()
    {
        QCOMPARE(app_font_english(), QStringLiteral("Segoe UI"));
        QCOMPARE(app_font_english_css_stack(), QStringLiteral("'Segoe UI', Arial, sans-serif"));
    }
};

QTEST_MAIN(TestKeyloomFonts)
#include "tst_keyloom_fonts.moc"
