/*
 * Checks the key labels of the virtual keyboard and the Alt-code helpers for Hindi text: which
 * code a character needs, which words contain one, the hint shown for it, and how text is filtered
 * when such words are left out. Most tests call a helper directly and compare its result. The
 * round trip goes further: it takes the code a helper gives, types it as raw key events into a
 * recording widget, and requires the same character back. Qt Test runs a slot once per row of the
 * matching slot ending in _data, and QFETCH reads the columns by name.
 */
#include "learning/kruti_alt_code_helpers.h"
#include "learning/kruti_key_labels.h"
#include "learning/virtual_keyboard_widget.h"
#include "platform/ui/alt_code_composer.h"
#include "tests/learning/alt_code_typing.h"

#include "foundation/ui/keyloom_fonts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>
#include <QtTest>

namespace {

// Collects the text of the key presses that reach it. The digit events from typeAltCode carry text
// of their own, so a digit that got through would show up here next to the composed character.
class RecordingWidget : public QWidget
{
public:
    // Grows with each press, so it has to be cleared before each character under test.
    QString typed;

protected:
    void keyPressEvent(QKeyEvent *event) override { typed += event->text(); }
};

// The 19 Alt-code characters beyond Latin-1.
const QString kFurtherAltCodeCharacters = QStringLiteral(
    "\u0152\u0153\u0160\u0161\u017D\u017E\u02C6\u2013\u2014\u2018\u2019\u201C\u201D\u2022\u2026\u2030"
    "\u2039\u203A\u2122");

} // namespace

class TestKrutiKeysAndAltCodes : public QObject
{
    Q_OBJECT

private slots:
    // Rows with found set to false expect "u" and "l", the values the test puts into the outputs
    // beforehand, so they prove that a failed lookup leaves both outputs alone.
    void dualLabels_data()
    {
        QTest::addColumn<QString>("mapId");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::newRow("q") << "q" << true << "Q"
                           << "q";
        QTest::newRow("grave") << "`" << true << "~"
                               << "`";
        QTest::newRow("2") << "2" << true << "@"
                           << "2";
        QTest::newRow("backslash") << "\\" << true << "|"
                                   << "\\";
        QTest::newRow("apostrophe") << "'" << true << "\""
                                    << "'";
        QTest::newRow("slash") << "/" << true << "?"
                               << "/";
        QTest::newRow("backspace") << "backspace" << false << "u"
                                   << "l";
        QTest::newRow("space bar") << " " << false << "u"
                                   << "l";
        // Map ids are case sensitive: "q" has labels, "Q" has none.
        QTest::newRow("upper case Q is no map id") << "Q" << false << "u"
                                                   << "l";
    }
    void dualLabels()
    {
        QFETCH(QString, mapId);
        QFETCH(bool, found);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        // Preset values that match no expected label of a found key. Without them, an untouched
        // output could not be told from a written one.
        QString gotUpper = QStringLiteral("u");
        QString gotLower = QStringLiteral("l");
        QCOMPARE(VirtualKeyboardWidget::hindiDualLabelsForMapId(mapId, &gotUpper, &gotLower), found);
        QCOMPARE(gotUpper, upper);
        QCOMPARE(gotLower, lower);
    }

    // With either pointer null the lookup must return false and leave the other output as it was.
    // The same string serves once as the upper and once as the lower output.
    void dualLabelsNeedBothOutputs()
    {
        QString out = QStringLiteral("kept");
        QVERIFY(!VirtualKeyboardWidget::hindiDualLabelsForMapId(QStringLiteral("q"), &out, nullptr));
        QVERIFY(!VirtualKeyboardWidget::hindiDualLabelsForMapId(QStringLiteral("q"), nullptr, &out));
        QCOMPARE(out, QStringLiteral("kept"));
    }

    void everyKeyIsInExactlyOneSet()
    {
        VirtualKeyboardWidget keyboard;
        QCOMPARE(keyboard.keyCount(), 63);
        int dual = 0;
        // These ids are looked up by name, which pins their exact spelling; the loop over the
        // labels below only sees ids the widget itself reports.
        const QStringList ids = {"`",     "1",       "=",      "backspace", "tab",   "q",       "]",
                                 "\\",    "caps",    "a",      "'",         "enter", "shift_l", "z",
                                 "/",     "shift_r", "ctrl_l", "fn",        "win",   "alt_l",   " ",
                                 "alt_r", "left",    "up",     "down",      "right"};
        for (const QString &id : ids) {
            QVERIFY2(keyboard.keyById(id), qPrintable(id));
            // Comparing two bools with != is an exclusive or: it fails when an id is in both sets
            // and also when it is in neither.
            QVERIFY(VirtualKeyboardWidget::isHindiDualMapId(id) !=
                    VirtualKeyboardWidget::isModifierOrActionMapId(id));
        }
        // Any QLabel inside the keyboard is taken for a key, so a label added for another purpose
        // fails here unless it has a map id.
        for (QLabel *key : keyboard.findChildren<QLabel *>()) {
            const QString id = keyboard.mapIdForKey(key);
            QVERIFY(!id.isEmpty());
            QVERIFY(VirtualKeyboardWidget::isHindiDualMapId(id) !=
                    VirtualKeyboardWidget::isModifierOrActionMapId(id));
            dual += VirtualKeyboardWidget::isHindiDualMapId(id) ? 1 : 0;
        }
        // Of the 63 keys, 47 carry two labels, which leaves 16 modifier or action keys.
        QCOMPARE(dual, 47);
        // The space bar's id is a single blank; the words "Space" and "Shift" are not ids.
        QVERIFY(VirtualKeyboardWidget::isModifierOrActionMapId(QStringLiteral(" ")));
        QVERIFY(!VirtualKeyboardWidget::isModifierOrActionMapId(QStringLiteral("Space")));
        QVERIFY(!VirtualKeyboardWidget::isModifierOrActionMapId(QStringLiteral("Shift")));
    }

    void krutiFamilyReplacesOnlyTheDefaultFamilyList()
    {
        const QString qss = VirtualKeyboardWidget::defaultKeyQss();
        // Without the Kruti flag the style sheet must come back unchanged.
        QCOMPARE(keyQssWithOptionalKruti(qss, false), qss);
        const QString kruti = keyQssWithOptionalKruti(qss, true);
        QVERIFY(!kruti.contains(QLatin1String(kKeyDefaultFamilyList)));
        QVERIFY(kruti.contains(
            QStringLiteral("\"%1\", \"Kruti Dev 010\", \"DevLys 010\", sans-serif").arg(app_font_hindi())));
        QVERIFY(kruti.contains(QStringLiteral("background-color: #E8EAED")));
        // A style sheet without the default family list has nothing to replace, so it stays the
        // same even with the flag on.
        const QString other = QStringLiteral("QLabel { font-family: Arial; }");
        QCOMPARE(keyQssWithOptionalKruti(other, true), other);
    }

    void wordsWithAltCodes_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("contains");
        QTest::newRow("ascii") << "dkj" << false;
        QTest::newRow("blanks") << "   " << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("A tilde") << "b\u00C3" << true;
        QTest::newRow("nbsp inside") << "d\u00A0j" << true;
        // Trimming strips U+00A0 as white space, so only "dj" is left to examine; in the row above
        // it the same character sits inside the word and counts.
        QTest::newRow("nbsp at the ends is trimmed") << "\u00A0dj\u00A0" << false;
        QTest::newRow("right quote") << "d\u2019" << true;
        QTest::newRow("circumflex") << "\u02C6" << true;
        QTest::newRow("florin") << "d\u0192" << false;
        QTest::newRow("euro") << "\u20AC" << false;
        QTest::newRow("Devanagari") << "\u0915" << false;
    }
    void wordsWithAltCodes()
    {
        QFETCH(QString, word);
        QFETCH(bool, contains);
        QCOMPARE(hindi_word_contains_alt_code(word), contains);
    }

    // Codes are four digits with a leading zero. A Latin-1 character uses its own value, as U+00C3
    // is 195 and gives "0195"; one beyond Latin-1 uses its Windows-1252 position, as U+2122 gives
    // "0153". An empty code means the character has none.
    void numpadCodes_data()
    {
        QTest::addColumn<QString>("ch");
        QTest::addColumn<QString>("code");
        QTest::newRow("A tilde") << "\u00C3"
                                 << "0195";
        QTest::newRow("nbsp") << "\u00A0"
                              << "0160";
        QTest::newRow("trade mark") << "\u2122"
                                    << "0153";
        QTest::newRow("O slash") << "\u00D8"
                                 << "0216";
        QTest::newRow("i acute types with its own code") << "\u00ED"
                                                         << "0237";
        QTest::newRow("i circumflex") << "\u00EE"
                                      << "0238";
        QTest::newRow("i diaeresis") << "\u00EF"
                                     << "0239";
        QTest::newRow("modifier circumflex types with 136") << "\u02C6"
                                                            << "0136";
        QTest::newRow("A") << "A"
                           << "";
        QTest::newRow("delete") << "\u007F"
                                << "";
        QTest::newRow("florin") << "\u0192"
                                << "";
        QTest::newRow("euro") << "\u20AC"
                              << "";
        QTest::newRow("Devanagari ka") << "\u0915"
                                       << "";
    }
    void numpadCodes()
    {
        QFETCH(QString, ch);
        QFETCH(QString, code);
        QCOMPARE(kruti_alt_numpad_code_for_keystroke(ch.at(0)), code);
    }

    // Every hint must name a code that types its own character; a student who
    // follows the hint can then go on.
    void everyHintedCodeTypesItsOwnCharacter()
    {
        // The composer has to be in place before the first code is typed, since it turns the
        // digits into a character.
        QVERIFY(keyloomInstallAltCodeComposer());
        RecordingWidget target;
        target.setFocusPolicy(Qt::StrongFocus);
        target.show();
        target.activateWindow();
        target.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&target));

        QString characters = kFurtherAltCodeCharacters;
        for (ushort unit = 0xA0; unit <= 0xFF; ++unit)
            characters += QChar(unit);
        // U+00A0 to U+00FF is 96 characters, so 115 are tried in all; the check catches a list
        // that was cut short.
        QCOMPARE(characters.size(), 19 + 96);
        for (const QChar ch : characters) {
            // A lone no-break space is trimmed away as a word, but its code still types it.
            QVERIFY(hindi_word_contains_alt_code(QString(ch)) || ch.isSpace());
            const QString code = kruti_alt_numpad_code_for_keystroke(ch);
            // Stops the test before typing if a character has no code, because an empty one would
            // only press and release Alt.
            QCOMPARE(code.size(), 4);
            target.typed.clear();
            typeAltCode(&target, code);
            QVERIFY2(target.typed == QString(ch), qPrintable(QStringLiteral("U+%1 via Alt+%2 gave '%3'")
                                                                 .arg(ch.unicode(), 4, 16, QLatin1Char('0'))
                                                                 .arg(code, target.typed)));
        }
    }

    void helperHtml()
    {
        QVERIFY(kruti_alt_key_helper_html(QChar('d')).isEmpty());
        const QString hint = kruti_alt_key_helper_html(QChar(0x00C3));
        QVERIFY(hint.startsWith(QStringLiteral("Hint: To type '<span style=\"font-family:'")));
        QVERIFY(hint.contains(QStringLiteral("font-size:18pt;font-weight:700;\">\u00C3</span>'")));
        QVERIFY(hint.endsWith(QStringLiteral(", press <b>Alt + 0195</b>.")));
        // The font family goes into HTML, so it is expected in its escaped form.
        QVERIFY(hint.contains(app_font_hindi().toHtmlEscaped()));
    }

    void filteringAltCodeWords()
    {
        // Any run of blanks, tabs or line breaks separates words, and the kept words are joined by
        // one blank.
        QCOMPARE(hindi_filter_alt_key_words(QStringLiteral("dj  lj\nxj\r\nHkk")),
                 QStringLiteral("dj lj xj Hkk"));
        // When each word needs an Alt code, the result is an empty string.
        QCOMPARE(hindi_filter_alt_key_words(QStringLiteral("\u00D8e ç\u00E2 \u00C5ij")), QString());
        QCOMPARE(hindi_filter_alt_key_words(QStringLiteral(" \n\t ")), QString());
        QCOMPARE(hindi_filter_alt_key_words(QString()), QString());
        QCOMPARE(hindi_filter_alt_key_words(QStringLiteral("dj \u00D8e lj")), QStringLiteral("dj lj"));
    }

    void referenceForDisplay()
    {
        const QString text = QStringLiteral("dj  \u00D8e\nlj ");
        // With true the text is returned exactly, double blank, line break and trailing blank
        // included. With false the word holding U+00D8 is dropped and the rest closes up to "dj
        // lj".
        QCOMPARE(kruti_reference_text_for_display(text, true), text);
        QCOMPARE(kruti_reference_text_for_display(text, false), QStringLiteral("dj lj"));
        QCOMPARE(kruti_reference_text_for_display(QStringLiteral("dj\n\nlj"), false),
                 QStringLiteral("dj lj"));
        QCOMPARE(kruti_reference_text_for_display(QString(), false), QString());
    }
};

// QTEST_MAIN supplies a main function with the QApplication that widgets need. The moc include
// after it is required because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestKrutiKeysAndAltCodes)
#include "tst_kruti_keys_and_alt_codes.moc"
