/*
 * Tests the stage that turns plain alignment rows into classified errors, and the figures and HTML
 * built on it. A table feeds text pairs to the engine and compares the detailed rows, flattened to
 * one string, with the expected classification. Two further tests follow one engine through the
 * result dictionary, the error counts and the highlighted markup. They also pin that a repeated
 * request gives equal values and that an explicit row list overrides the engine's own.
 */
#include "engine/alignment/typing_engine_core.h"
#include "tests/engine/records/alignment_rows_text.h"

#include <QtTest>

class TestTypingEngineDetailed : public QObject
{
    Q_OBJECT

private slots:
    // Expected rows read reference/typed/type. In the split row the plain alignment is cheapest
    // with "to" added (4) and "day" substituted for "today" (2 + 1.5), 7.5 against 9.5 for the
    // opposite pairing. The detailed stage has to recognise that the two typed words together make
    // up "today".
    void detailedRows_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QString>("rows");

        QTest::newRow("exact copy") << QByteArray("the cat sat") << QByteArray("the cat sat ")
                                    << "the/the/correct | cat/cat/correct | sat/sat/correct";
        QTest::newRow("capitalisation") << QByteArray("The cat sat") << QByteArray("the cat sat ")
                                        << "The/the/capitalization_error | cat/cat/correct | sat/sat/correct";
        QTest::newRow("one byte typo") << QByteArray("the lazy dog") << QByteArray("the lazzy dog ")
                                       << "the/the/correct | lazy/lazzy/spelling_error | dog/dog/correct";
        // Swapping two letters takes two byte edits, so this is no longer a one-byte typo like
        // "lazzy" and keeps the substitution type.
        QTest::newRow("swap is a substitution row")
            << QByteArray("the quick fox") << QByteArray("the quikc fox ")
            << "the/the/correct | quick/quikc/substitution_error | fox/fox/correct";
        QTest::newRow("omission")
            << QByteArray("the cat sat on the mat") << QByteArray("the cat on the mat ")
            << "the/the/correct | cat/cat/correct | sat//omission_error | on/on/correct | "
               "the/the/correct | mat/mat/correct";
        QTest::newRow("addition")
            << QByteArray("the cat sat on") << QByteArray("the cat sat big on ")
            << "the/the/correct | cat/cat/correct | sat/sat/correct | /big/addition_error | "
               "on/on/correct";
        QTest::newRow("merged pair") << QByteArray("I went to day with him")
                                     << QByteArray("I went today with him ")
                                     << "I/I/correct | went/went/correct | to day/today/spacing_error | "
                                        "with/with/correct | him/him/correct";
        // An addition and a substitution joined back into one split row.
        QTest::newRow("split word joined")
            << QByteArray("I went today to the park") << QByteArray("I went to day to the park ")
            << "I/I/correct | went/went/correct | today/to day/spacing_error | "
               "to/to/correct | the/the/correct | park/park/correct";
        // The unfinished "th" is judged against "the" at once, one byte short. "mat" lies beyond
        // the point the typist got to, so it is unreached and not an omission.
        QTest::newRow("unfinished last word")
            << QByteArray("the cat sat on the mat") << QByteArray("the cat sat on th")
            << "the/the/correct | cat/cat/correct | sat/sat/correct | on/on/correct | the/th/spelling_error "
               "| "
               "mat//unreached";
        // With no typed word every reference word is unreached; none may be charged as omitted.
        QTest::newRow("empty typed") << QByteArray("the cat sat") << QByteArray()
                                     << "the//unreached | cat//unreached | sat//unreached";
        // The last letters of the middle word differ in a single byte, so a whole wrong letter
        // still counts as a one-byte spelling error.
        QTest::newRow("devanagari") << QByteArray("कमल नयन सुंदर") << QByteArray("कमल नयण सुंदर ")
                                    << "कमल/कमल/correct | नयन/नयण/spelling_error | सुंदर/सुंदर/correct";
    }

    void detailedRows()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(QString, rows);
        TypingEngineCore engine(reference.toStdString(), typed.toStdString(), 1.0,
                                EvaluationLanguage::English);
        QCOMPARE(describeAlignment(engine.get_detailed_alignment()), rows);
    }

    void plainPathCountsEveryRow()
    {
        TypingEngineCore engine("the quick brown fox jumps", "the quikc brwn fox jumps ", 1.0,
                                EvaluationLanguage::English);
        const auto [result, rows] = engine.compute_result_and_alignment();
        QCOMPARE(rows.size(), std::size_t(5));
        // quick/quikc is a substitution row that the pair classifier charges as a half
        // error; brown/brwn is one byte off: another half error.
        QCOMPARE(result.at("half_error_keystrokes"), 5.0);
        QCOMPARE(result.at("full_error_keystrokes"), 0.0);
        QCOMPARE(result.at("Total_Keystrokes"), 25.0);
        // What remains of the total once both kinds of error are taken off: 25 - 5 - 0 = 20.
        QCOMPARE(result.at("Net_Keystrokes"), 20.0);
        // Pins the number of entries, so adding or dropping a key in the dictionary has to be
        // reflected here.
        QCOMPARE(result.size(), std::size_t(16));

        // Cached: asked again, the same dictionary and rows.
        QVERIFY(engine.result_cache.has_value());
        const auto again = engine.compute_result_and_alignment();
        QCOMPARE(again.first, result);
        QCOMPARE(again.second, rows);
        QCOMPARE(engine.calculate_result(), result);
        QCOMPARE(engine.calculate_errors().at("spelling_errors"), 2.0);
        // An explicitly passed empty list means no rows and so no errors. It must not fall back to
        // the engine's own rows, which gave 2 just above.
        QCOMPARE(engine.calculate_errors(AlignmentRows{}).at("spelling_errors"), 0.0);
    }

    void highlightedHtml()
    {
        TypingEngineCore engine("a <b> c d", "a <x> ", 1.0, EvaluationLanguage::English);
        // The angle brackets in the words check that text is escaped before it goes into the
        // markup. A wrong word is followed by the expected one in square brackets, and the untyped
        // "c" and "d" are greyed out.
        const std::string html = engine.get_highlighted_result_html();
        QCOMPARE(
            QString::fromStdString(html),
            QString("<div style='font-family:Arial; font-size:16pt; line-height:1.6;'>"
                    "<span style='color:#0a8f08;'>a</span> "
                    "<span style='color:#d93025;'>&lt;x&gt;</span> <span "
                    "style='color:#0055CC;'>[&lt;b&gt;]</span> "
                    "<span style='color:#9e9e9e;'>c</span> <span style='color:#9e9e9e;'>d</span></div>"));
    }
};

QTEST_APPLESS_MAIN(TestTypingEngineDetailed)
#include "tst_typing_engine_detailed.moc"
