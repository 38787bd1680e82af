/*
 * Checks which keys a VirtualKeyboardWidget marks for an expected character, how a wrong-key flash
 * interrupts and restores those marks, and how captions, fonts and sizes follow the language. The
 * keys are QLabels, and the tests read a key's state from the colours in its style sheet.
 * setLanguage() and setExpectedCharacter() together decide the marks, and flashIncorrectKey()
 * covers them for a while, so flash tests wait for its end before they look at the restored keys.
 */
#include "learning/virtual_keyboard_widget.h"

#include "foundation/ui/keyloom_fonts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The three looks of a key as the tests tell them apart: default, expected next, and flashed as
// wrong.
enum class Mark { Default, Expected, Flash };

// Recognises the state by the background colours the widget writes into the style sheet. If those
// colours change in the widget, they must change here too, or marked keys will read as Default.
Mark markOf(const QLabel *key)
{
    const QString qss = key->styleSheet();
    if (qss.contains(QLatin1String("#a8f0b6")))
        return Mark::Expected;
    if (qss.contains(QLatin1String("#ffcccc")))
        return Mark::Flash;
    return Mark::Default;
}

} // namespace

Q_DECLARE_METATYPE(Mark)

class TestVirtualKeyboard : public QObject
{
    Q_OBJECT

private:
    // Ids of every key that is not in its default style.
    static QStringList marked(const VirtualKeyboardWidget &kb)
    {
        QStringList ids;
        for (QLabel *key : kb.findChildren<QLabel *>()) {
            if (markOf(key) != Mark::Default)
                ids << kb.mapIdForKey(key);
        }
        // Sorted so that the result does not depend on the order of the child labels. Expected
        // lists must be in the same order, for example "a" before "shift_r".
        ids.sort();
        return ids;
    }

private slots:
    // English rows expect the character's key alone, even for "A" and "!". Hindi rows add a Shift
    // key when the character is a shifted one, on the side opposite to the hand that types it: "A"
    // goes with the right Shift, "+" with the left.
    void expectedKeyAndShiftHint_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("ch");
        QTest::addColumn<QStringList>("marks");
        QTest::newRow("english A") << "English"
                                   << "A" << QStringList{"a"};
        QTest::newRow("english !") << "English"
                                   << "!" << QStringList{"1"};
        QTest::newRow("hindi A: right shift") << "Hindi"
                                              << "A" << QStringList{"a", "shift_r"};
        QTest::newRow("hindi +: left shift") << "Hindi"
                                             << "+" << QStringList{"=", "shift_l"};
        QTest::newRow("hindi a") << "Hindi"
                                 << "a" << QStringList{"a"};
        QTest::newRow("hindi 1") << "Hindi"
                                 << "1" << QStringList{"1"};
        QTest::newRow("hindi colon") << "Hindi"
                                     << ":" << QStringList{";", "shift_l"};
        QTest::newRow("hindi tilde") << "Hindi"
                                     << "~" << QStringList{"`", "shift_r"};
        QTest::newRow("space") << "Hindi"
                               << " " << QStringList{" "};
        // Tab, line feed and the no-break space all count as the space bar.
        QTest::newRow("tab") << "Hindi"
                             << "\t" << QStringList{" "};
        QTest::newRow("line feed") << "Hindi"
                                   << "\n"
                                   << QStringList{" "};
        QTest::newRow("nbsp") << "Hindi"
                              << "\u00A0" << QStringList{" "};
        // Characters that no key carries leave the keyboard without a mark, and the earlier 'q'
        // mark has to go as well.
        QTest::newRow("devanagari") << "Hindi"
                                    << "\u0915" << QStringList{};
        QTest::newRow("A tilde") << "Hindi"
                                 << "\u00C3" << QStringList{};
        QTest::newRow("times") << "Hindi"
                               << "\u00D7" << QStringList{};
        // A string holding one null character, not an empty one, so that ch.at(0) in the test
        // stays within range.
        QTest::newRow("null") << "Hindi" << QString(QChar()) << QStringList{};
    }
    void expectedKeyAndShiftHint()
    {
        QFETCH(QString, language);
        QFETCH(QString, ch);
        QFETCH(QStringList, marks);
        VirtualKeyboardWidget kb;
        kb.setLanguage(language);
        kb.setExpectedCharacter(QChar('q')); // a mark to be replaced
        kb.setExpectedCharacter(ch.at(0));
        QCOMPARE(marked(kb), marks);
    }

    // The name is compared without regard to case and surrounding white space, but as a whole:
    // "Hindi2" is not Hindi. Names that are not recognised, the empty one included, mean English
    // mode.
    void languageParsing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hindi");
        QTest::newRow("Hindi") << "Hindi" << true;
        QTest::newRow("lower, blanks") << "  hindi \n" << true;
        QTest::newRow("upper") << "HINDI" << true;
        QTest::newRow("longer") << "Hindi2" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("English") << "English" << false;
    }
    void languageParsing()
    {
        QFETCH(QString, name);
        QFETCH(bool, hindi);
        VirtualKeyboardWidget kb;
        kb.setLanguage(name);
        QCOMPARE(kb.hindiMode(), hindi);
    }

    void hindiLabelsInKrutiAndModifiersInEnglish()
    {
        VirtualKeyboardWidget kb;
        kb.setLanguage(QStringLiteral("Hindi"));
        QLabel *d = kb.keyById(QStringLiteral("d"));
        // In Hindi a printable key shows two lines, the shifted character above the plain one.
        QCOMPARE(d->text(), QStringLiteral("D\nd"));
        QCOMPARE(d->font().family(), app_font_hindi());
        // A font set in a style sheet takes precedence over the widget's own font in Qt, so both
        // have to name the same family.
        QVERIFY(d->styleSheet().contains(app_font_hindi()));
        QCOMPARE(kb.keyById(QStringLiteral("'"))->text(), QStringLiteral("\"\n'"));
        // Keys with a name or an arrow in place of a character keep a one-line caption and the
        // interface font, also in Hindi.
        for (const char *id : {"backspace", "shift_l", " ", "left", "enter"}) {
            QLabel *key = kb.keyById(QString::fromLatin1(id));
            QVERIFY(!key->text().contains(QLatin1Char('\n')));
            QCOMPARE(key->font().family(), QStringLiteral("Segoe UI"));
            QVERIFY(key->styleSheet().contains(QStringLiteral("\"Segoe UI\", Tahoma, sans-serif")));
        }
        QCOMPARE(kb.keyById(QStringLiteral(" "))->text(), QStringLiteral("Space"));
        kb.setLanguage(QStringLiteral("English"));
        // Uses the label pointer from before the switch: changing the language relabels the
        // existing keys and does not create new ones.
        QCOMPARE(d->text(), QStringLiteral("D"));
        QVERIFY(d->styleSheet().contains(QStringLiteral("\"Segoe UI\", Tahoma, sans-serif")));
    }

    void switchingLanguageKeepsTheMarks()
    {
        VirtualKeyboardWidget kb;
        kb.setExpectedCharacter(QChar('A'));
        QCOMPARE(marked(kb), QStringList{"a"});
        // The expected character is kept and judged again under the new language, so the Shift
        // hint appears without another call to setExpectedCharacter().
        kb.setLanguage(QStringLiteral("Hindi"));
        QCOMPARE(marked(kb), (QStringList{"a", "shift_r"}));
        kb.clearHighlights();
        QCOMPARE(marked(kb), QStringList{});
        QVERIFY(kb.expectedChar().isNull());
    }

    void flashTurnsRedAndRestoresTheMarks()
    {
        VirtualKeyboardWidget kb;
        kb.setLanguage(QStringLiteral("Hindi"));
        kb.setExpectedCharacter(QChar('A'));
        kb.flashIncorrectKey(QChar('s'));
        // During the flash the wrong key is the only one marked. The expected key and its Shift
        // are reset to the default look, while shiftHintActive() stays true, so the hint is still
        // remembered.
        QCOMPARE(markOf(kb.keyById("s")), Mark::Flash);
        QCOMPARE(markOf(kb.keyById("a")), Mark::Default);
        QCOMPARE(markOf(kb.keyById("shift_r")), Mark::Default);
        QVERIFY(kb.shiftHintActive());
        QTRY_COMPARE(markOf(kb.keyById("s")), Mark::Default);
        QCOMPARE(marked(kb), (QStringList{"a", "shift_r"}));
    }

    // There is no key to turn red for U+0915, yet the expected mark still disappears and returns
    // when the flash ends.
    void flashOfAKeylessCharacterRestoresTheExpectedKey()
    {
        VirtualKeyboardWidget kb;
        kb.setExpectedCharacter(QChar('k'));
        kb.flashIncorrectKey(QChar(0x0915));
        QCOMPARE(marked(kb), QStringList{});
        QTRY_COMPARE(marked(kb), QStringList{"k"});
    }

    // The end of a flash has to apply the expected character of that moment and not the one from
    // its start. First the flashed key itself becomes the expected one and must not fall back to
    // the default look; then the expected character moves to another key.
    void expectedChangesDuringAFlash()
    {
        VirtualKeyboardWidget kb;
        kb.setLanguage(QStringLiteral("Hindi"));
        kb.setExpectedCharacter(QChar('j'));
        kb.flashIncorrectKey(QChar('s'));
        kb.setExpectedCharacter(QChar('S')); // the flashed key becomes the expected one
        QTRY_COMPARE(markOf(kb.keyById("s")), Mark::Expected);
        QCOMPARE(marked(kb), (QStringList{"s", "shift_r"}));

        kb.flashIncorrectKey(QChar('d'));
        kb.setExpectedCharacter(QChar(':'));
        QTRY_COMPARE(markOf(kb.keyById("d")), Mark::Default);
        QCOMPARE(marked(kb), (QStringList{";", "shift_l"}));
    }

    void takesNoFocusAndLetsClicksThrough()
    {
        QWidget host;
        auto *button = new QPushButton(QStringLiteral("below"), &host);
        button->setGeometry(0, 0, 800, 300);
        // Created after the button and with the same geometry, so the keyboard lies on top of it.
        auto *kb = new VirtualKeyboardWidget(&host);
        kb->setGeometry(0, 0, 800, 300);
        QSignalSpy clicks(button, &QPushButton::clicked);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(kb->focusPolicy(), Qt::NoFocus);
        QVERIFY(kb->testAttribute(Qt::WA_TransparentForMouseEvents));
        // childAt() passes over widgets that are transparent for mouse events, so it finds the
        // button although the keyboard covers it.
        QCOMPARE(host.childAt(QPoint(400, 150)), static_cast<QWidget *>(button));
        // A key label that accepted focus could take the keyboard input away from the widget being
        // typed into.
        for (QLabel *key : kb->findChildren<QLabel *>())
            QCOMPARE(key->focusPolicy(), Qt::NoFocus);
    }

    void everyCaptionWholeAtTheLeastWidth_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << QStringLiteral("English");
        QTest::newRow("hindi") << QStringLiteral("Hindi");
    }

    // The keyboard as narrow as it goes (on a 1024 px screen the learning
    // panel gives it little more): the printable keys give way, and every
    // key keeps room for its caption ("Backspace" and "Caps Lock" were cut).
    void everyCaptionWholeAtTheLeastWidth()
    {
        QFETCH(QString, language);
        VirtualKeyboardWidget kb;
        kb.setLanguage(language);
        // Takes the least width the widget itself reports, and the width check below confirms that
        // the shown window was not made any wider.
        kb.resize(kb.minimumWidth(), kb.sizeHint().height());
        kb.show();
        QVERIFY(QTest::qWaitForWindowExposed(&kb));
        QCOMPARE(kb.width(), kb.minimumWidth());
        for (QLabel *key : kb.findChildren<QLabel *>()) {
            const QMargins margins = key->contentsMargins();
            int need = 0;
            // A two-line Hindi caption needs the width of its wider line, not of both together;
            // the label's margins are added once.
            for (const QString &line : key->text().split(QLatin1Char('\n')))
                need = qMax(need, key->fontMetrics().horizontalAdvance(line));
            need += margins.left() + margins.right();
            QVERIFY2(key->width() >= need, qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3")
                                                          .arg(key->text())
                                                          .arg(need)
                                                          .arg(key->width())));
        }
    }

    // A shifted character maps to the id of its key, '?' to "/" and 'Q' to "q". Other letters are
    // just lowered, so U+00C3 gives the id U+00E3 although no key is marked for it. The null
    // character gives an empty id, and U+2003 counts as a space.
    void mapIds()
    {
        QCOMPARE(VirtualKeyboardWidget::mapIdForChar(QChar()), QString());
        QCOMPARE(VirtualKeyboardWidget::mapIdForChar(QChar('?')), QStringLiteral("/"));
        QCOMPARE(VirtualKeyboardWidget::mapIdForChar(QChar('Q')), QStringLiteral("q"));
        QCOMPARE(VirtualKeyboardWidget::mapIdForChar(QChar(0x00C3)), QString(QChar(0x00E3)));
        QCOMPARE(VirtualKeyboardWidget::mapIdForChar(QChar(0x2003)), QStringLiteral(" "));
    }
};

QTEST_MAIN(TestVirtualKeyboard)
#include "tst_virtual_keyboard.moc"
