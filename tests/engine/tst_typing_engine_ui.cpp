/*
 * Checks the figures, rows and error lists that TypingEngineUI::evaluate produces for short pairs
 * of reference and typed text. A test passes both texts, the minutes and a language, then compares
 * the metrics, looked up by key, and the rows, read in order, with values worked out by hand. The
 * scoring path is chosen through the environment variable KL_FAIR_SCORING, which belongs to the
 * whole process, so the flags are cleared before each test. The last test leaves evaluate aside
 * and checks the conversion of plain numbers to a variant hash.
 */
#include "engine/display/resolved_display.h"
#include "engine/records/alignment_row_map.h"
#include "engine/typing_engine_ui.h"
#include "tests/support/feature_flags.h"

#include <QtTest>

#include <cmath>

namespace {

// A key that is absent yields an invalid variant, which converts to 0.0. An expected 0 therefore
// does not show that the key exists; evaluateFigures also pins the number of metrics.
double metric(const TypingEvaluationResult &result, const char *key)
{
    return result.metrics.value(QLatin1String(key)).toDouble();
}

// QVERIFY2 returns from this helper alone, so after a failure the calling test is marked as failed
// but goes on with its next line. The failing key is the message. A value that is not numeric
// converts to 0.0 and passes.
void verifyAllFinite(const TypingEvaluationResult &result)
{
    for (auto it = result.metrics.cbegin(); it != result.metrics.cend(); ++it)
        QVERIFY2(std::isfinite(it.value().toDouble()), qPrintable(it.key()));
}

} // namespace

// Qt Test finds the tests through the private slots and pairs a function with its table by name:
// foo_data() fills the rows and foo() runs once for each of them. Renaming one means renaming the
// other.
class TestTypingEngineUi : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before every test function and again before every data row. The tests
    // that set KL_FAIR_SCORING with qputenv do not unset it themselves, so without this a later
    // test would inherit their scoring path.
    void init() { clear_feature_flag_variables(); }
    // Runs once after the last test, since no further init() follows it.
    void cleanupTestCase() { clear_feature_flag_variables(); }

    // A full error costs 5 keystrokes and a half error 2.5. Net WPM is (typed bytes - full - half)
    // / 5 / minutes: the typo row has 13 bytes and one half error in half a minute, so (13 - 2.5)
    // / 5 / 0.5 = 4.2.
    void evaluateFigures_data()
    {
        // Values must be streamed in the order and with the exact types of these columns. The
        // texts are wrapped in QByteArray because a bare literal would be stored as a QString;
        // bytes are also what the keystroke totals count.
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<double>("full");
        QTest::addColumn<double>("half");
        QTest::addColumn<double>("netWpm");
        QTest::addColumn<int>("lastTypedRow");
        QTest::addColumn<int>("rowCount");

        // Typed texts come as the main window prepares them: single spaces, no
        // trailing space, so the last word is still being typed.
        QTest::newRow("exact copy") << QByteArray("the cat sat on the mat")
                                    << QByteArray("the cat sat on the mat") << 1.0 << 0.0 << 0.0 << 4.4 << 5
                                    << 6;
        QTest::newRow("capitalisation")
            << QByteArray("The cat sat") << QByteArray("the cat sat") << 1.0 << 0.0 << 2.5 << 1.7 << 2 << 3;
        QTest::newRow("typo") << QByteArray("the lazy dog") << QByteArray("the lazzy dog") << 0.5 << 0.0
                              << 2.5 << 4.2 << 2 << 3;
        // The missing word keeps a row of its own, so there are still 6 rows and the last typed
        // one is row 5. 18 bytes less 5 leave 13, and 13 / 5 = 2.6.
        QTest::newRow("omission") << QByteArray("the cat sat on the mat") << QByteArray("the cat on the mat")
                                  << 1.0 << 5.0 << 0.0 << 2.6 << 5 << 6;
        // The extra word adds a row without a reference word: 7 rows for 6 reference words. 26
        // bytes less 5 leave 21, hence 4.2.
        QTest::newRow("addition") << QByteArray("the cat sat on the mat")
                                  << QByteArray("the cat sat big on the mat") << 1.0 << 5.0 << 0.0 << 4.2 << 6
                                  << 7;
        // "to day" and "today" share one row, so 6 reference words give 5 rows, and the join costs
        // a single half error: (21 - 2.5) / 5 = 3.7.
        QTest::newRow("merged pair") << QByteArray("I went to day with him")
                                     << QByteArray("I went today with him") << 1.0 << 0.0 << 2.5 << 3.7 << 4
                                     << 5;
        // "th" is charged as a half error against "the", while the untouched "mat" still has a row
        // but costs nothing. That is why the last typed row is 4 although there are 6 rows.
        QTest::newRow("unfinished last word")
            << QByteArray("the cat sat on the mat") << QByteArray("the cat sat on th") << 1.0 << 0.0 << 2.5
            << 2.9 << 4 << 6;
        // 9 + 1 + 9 + 1 + 15 = 35 bytes: a Devanagari letter or sign counts 3.
        QTest::newRow("devanagari") << QByteArray("कमल नयन सुंदर") << QByteArray("कमल नयण सुंदर") << 1.0 << 0.0
                                    << 2.5 << 6.5 << 2 << 3;
        // With nothing typed there is no last typed row, which is reported as -1, and the untyped
        // passage is not charged as omissions. The result holds 4 rows here, fewer than the 6
        // reference words.
        QTest::newRow("empty typed") << QByteArray("the cat sat on the mat") << QByteArray() << 1.0 << 0.0
                                     << 0.0 << 0.0 << -1 << 4;
        // Minutes of 0 are taken as 0.01, as the evaluation worker does.
        QTest::newRow("minutes 0") << QByteArray("the cat") << QByteArray("the cat") << 0.0 << 0.0 << 0.0
                                   << 140.0 << 1 << 2;
    }

    // Leaves KL_FAIR_SCORING alone, so the figures are those of the default scoring path.
    void evaluateFigures()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(double, minutes);
        QFETCH(double, full);
        QFETCH(double, half);
        QFETCH(double, netWpm);
        QFETCH(int, lastTypedRow);
        QFETCH(int, rowCount);

        const TypingEvaluationResult result = TypingEngineUI::evaluate(
            reference.toStdString(), typed.toStdString(), minutes, EvaluationLanguage::English);
        // Pins the full set of metrics: adding or removing one in the engine means changing this
        // count, just as a new row field changes the 15 checked below.
        QCOMPARE(result.metrics.size(), 49);
        verifyAllFinite(result);
        // QCOMPARE allows doubles a small relative difference, so figures such as 1.7 need not
        // match to the last bit.
        QCOMPARE(metric(result, "full_error_keystrokes"), full);
        QCOMPARE(metric(result, "half_error_keystrokes"), half);
        // Both totals are the byte length of the typed text, spaces included, before any error is
        // deducted.
        QCOMPARE(metric(result, "Total_Keystrokes"), double(typed.size()));
        QCOMPARE(metric(result, "method3_total_strokes"), double(typed.size()));
        QCOMPARE(metric(result, "Net_WPM"), netWpm);
        QCOMPARE(result.canonical_last_typed_row, lastTypedRow);
        QCOMPARE(result.metrics.value("canonical_last_typed_row").toInt(), lastTypedRow);
        // toInt() above would also accept a double or a numeric string, so the stored type is
        // checked separately.
        QCOMPARE(result.metrics.value("canonical_last_typed_row").type(), QVariant::Int);
        QCOMPARE(result.rows.size(), rowCount);
        for (const QVariant &row : result.rows)
            QCOMPARE(row.toMap().size(), 15); // with the row's charge of the grouped mistakes
    }

    // All five values end up as 0.01 minutes, including infinity, which is not treated as a very
    // long test, and 0.0001, which is positive but below the minimum.
    void badMinutesNeverGiveInfinity_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -2.0;
        QTest::newRow("tiny") << 0.0001;
        QTest::newRow("nan") << std::nan("");
        QTest::newRow("infinite") << HUGE_VAL;
    }

    void badMinutesNeverGiveInfinity()
    {
        QFETCH(double, minutes);
        // Both scoring paths have to hold the limit, so each is switched on in turn within the
        // same data row.
        for (const char *fair : {"0", "1"}) {
            qputenv("KL_FAIR_SCORING", fair);
            const TypingEvaluationResult result = TypingEngineUI::evaluate(
                "the quick fox", "the quikc fox", minutes, EvaluationLanguage::English);
            verifyAllFinite(result);
            // 13 bytes in 0.01 minutes.
            QCOMPARE(metric(result, "Gross_WPM"), 260.0);
            QCOMPARE(metric(result, "method4_test_duration_minutes"), 0.01);
        }
    }

    // The fair path interprets the rows that the plain path charges one by
    // one. Here the typist doubled "and" and left out "far": the plain path
    // charges four full errors (runs/and, far, away/runs, the extra away);
    // the fair path re-pairs "away" and then "runs" with their own words and
    // charges the extra "and" and the missing "far".
    void fairPathInterpretsWhatThePlainPathChargesRowByRow()
    {
        const std::string reference = "The quick brown fox jumps over the lazy dog and runs far away";
        const std::string typed = "the quikc brown fox jumpsover the lazy dgo and and runs away";
        // The flag is set again before each evaluate call, so the same texts go through the plain
        // path first and the fair path second. "off" and "on" are used here, "0" and "1" in the
        // test above.
        qputenv("KL_FAIR_SCORING", "off");
        const TypingEvaluationResult plain =
            TypingEngineUI::evaluate(reference, typed, 1.0, EvaluationLanguage::English);
        qputenv("KL_FAIR_SCORING", "on");
        const TypingEvaluationResult fair =
            TypingEngineUI::evaluate(reference, typed, 1.0, EvaluationLanguage::English);

        // Both: The/the, quick/quikc, jumps over/jumpsover and dog/dgo are
        // half errors; runs/and and away/runs are full substitutions.
        QCOMPARE(metric(plain, "half_error_keystrokes"), 10.0);
        QCOMPARE(metric(fair, "half_error_keystrokes"), 10.0);
        QCOMPARE(metric(plain, "full_error_keystrokes"), 20.0);
        QCOMPARE(metric(plain, "omission_errors"), 1.0);
        QCOMPARE(metric(plain, "addition_errors"), 1.0);
        QCOMPARE(metric(fair, "full_error_keystrokes"), 10.0);
        QCOMPARE(metric(fair, "omission_errors"), 1.0);
        QCOMPARE(metric(fair, "addition_errors"), 1.0);
        QCOMPARE(metric(fair, "Net_WPM"), 8.0); // (60 - 20) / 5
        // (60 - 20 - 10) / 5 = 6, from the same 60 typed bytes as the fair result.
        QCOMPARE(metric(plain, "Net_WPM"), 6.0);

        // Reinterpreting changes what the rows say, not how many there are. The 13 reference words
        // take 12 rows, as "jumps over" shares one, and the extra word brings the total to 13, so
        // index 12 is the last row.
        QCOMPARE(fair.rows.size(), plain.rows.size());
        QCOMPARE(fair.rows.at(8).toMap().value(kRowMapTypedWord).toString(), QString("and"));
        QCOMPARE(fair.rows.at(8).toMap().value(kRowMapErrorType).toString(), QString("addition_error"));
        const QVariantMap far = fair.rows.at(11).toMap();
        QCOMPARE(far.value(kRowMapReferenceWord).toString(), QString("far"));
        QCOMPARE(far.value(kRowMapErrorType).toString(), QString("omission_error"));
        const QVariantMap away = fair.rows.at(12).toMap();
        QCOMPARE(away.value(kRowMapTypedWord).toString(), QString("away"));
        QCOMPARE(away.value(kRowMapErrorType).toString(), QString("correct"));
        // "jumpsover" counts as one typed word and the doubled "and" as two, which gives 12
        // whichever way the rows are paired.
        QCOMPARE(metric(fair, "method2_total_typed_words"), 12.0);
        QCOMPARE(metric(plain, "method2_total_typed_words"), 12.0);
    }

    // Uses a joined pair and an extra word together, because both disturb the simple match between
    // row number and reference index.
    void rowMaps()
    {
        const TypingEvaluationResult result =
            TypingEngineUI::evaluate("I went to day with him at noon", "I went today with big him at noon",
                                     1.0, EvaluationLanguage::English);
        QStringList seen;
        for (const QVariant &row : result.rows) {
            // The call with three strings fills %1 to %3 in one pass; the single calls then fill
            // the lowest markers left, %4 with the reference index and %5 with the word count.
            const QVariantMap map = row.toMap();
            seen << QString("%1/%2/%3/%4/%5")
                        .arg(map.value(kRowMapReferenceWord).toString(),
                             map.value(kRowMapTypedWord).toString(), map.value(kRowMapErrorType).toString())
                        .arg(map.value(kRowMapRefIndex).toInt())
                        .arg(map.value(kRowMapRefWordCount).toInt());
        }
        // "to day" starts at index 2 and spans 2 words, so "with" continues at 4. The added "big"
        // has no place in the reference, shown as index -1 and count 0, and it does not shift
        // "him" from 5.
        QCOMPARE(seen.join(" | "),
                 QString("I/I/correct/0/1 | went/went/correct/1/1 | to day/today/spacing_error/2/2 | "
                         "with/with/correct/4/1 | /big/addition_error/-1/0 | him/him/correct/5/1 | "
                         "at/at/correct/6/1 | noon/noon/correct/7/1"));
        // Row 4 is the added "big". It is flagged for the Hindi error table even though the text
        // was evaluated as English.
        const QVariantMap addition = result.rows.at(4).toMap();
        QCOMPARE(addition.value(kRowMapDisplayKind).toString(), QString("Addition"));
        QCOMPARE(addition.value(kRowMapShowInHindiErrorTable).toBool(), true);
    }

    // Kruti Dev has no letter case: a key typed in the other case is another
    // letter, and the row says what the scoring charges (है typed हे is a
    // spelling slip, never a capitalisation error). English keeps its case.
    void rowKindsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("hindi");
        QTest::addColumn<QString>("kind");
        // One letter of "gS" differs, which is a spelling slip, whereas in the next row both
        // letters of "tk" differ, which makes it another word and a substitution.
        QTest::newRow("kruti S typed s") << "ge ?kj tk jgs gS"
                                         << "ge ?kj tk jgs gs" << true << "spelling_error";
        QTest::newRow("kruti word in the other case") << "ge ?kj tk jgs gS"
                                                      << "ge ?kj TK jgs gS" << true << "substitution_error";
        QTest::newRow("english capital") << "we are going home"
                                         << "we are Going home" << false << "capitalization_error";
    }

    void rowKindsFollowTheLanguage()
    {
        QFETCH(QString, reference);
        QFETCH(QString, typed);
        QFETCH(bool, hindi);
        QFETCH(QString, kind);
        qputenv("KL_FAIR_SCORING", "on");
        const TypingEvaluationResult result =
            TypingEngineUI::evaluate(reference.toStdString(), typed.toStdString(), 1.0,
                                     hindi ? EvaluationLanguage::Hindi : EvaluationLanguage::English);
        // Collects each row that is not correct as "shown kind/charged kind".
        QStringList kinds;
        for (const QVariant &row : result.rows) {
            const QVariantMap map = row.toMap();
            if (map.value(kRowMapErrorType).toString() != QLatin1String("correct"))
                kinds << map.value(kRowMapErrorType).toString() + "/" +
                             map.value(kRowMapChargedErrorType).toString();
        }
        // Comparing with a list of one entry checks three things at once: a single row is wrong,
        // it has the expected kind, and the kind it shows equals the kind it is charged as.
        QCOMPARE(kinds, QStringList{kind + "/" + kind});
    }

    // What the error lists show for a mistake, as an examiner would mark it:
    // kind, wrong words, right words of every listed row.
    void listedMistakes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        // Passage: "The report was described as complete by the committee in
        // its final meeting, and it will meet next week at the office."
        QTest::newRow("word typed twice, the next but one left out")
            << "The report was described described as by the committee in its final meeting,"
            << QStringList{"Addition: described / ", "Omission:  / complete"};
        QTest::newRow("comma left out")
            << "The report was described as complete by the committee in its final meeting and it"
            << QStringList{"Punctuation: meeting / meeting,"};
        QTest::newRow("two words swapped")
            << "The report was described as complete by the committee in its final meeting, and it "
               "will meet week next at"
            << QStringList{"Transposition: week next / next week"};
        // The pair is listed once, with both words on each side, rather than as two wrong words.
        QTest::newRow("two words swapped mid-passage")
            << "The report was described complete as by the committee in its final meeting, and it will "
               "meet next week at"
            << QStringList{"Transposition: complete as / as complete"};
        // A swap does not hide a mistake inside it: the misspelt word gets its own entry after the
        // transposition.
        QTest::newRow("two words swapped, one misspelt")
            << "The report was described as complete by the committee in its final meeting, and it "
               "will meet week nxet at"
            << QStringList{"Transposition: week nxet / next week", "Spelling: nxet / next"};
        // The comma is listed separately too, but here its entry comes before the transposition.
        // The lists are compared in order, so this sequence is part of the expectation.
        QTest::newRow("two words swapped, a comma added")
            << "The report was described as complete by the committee in its final meeting, and it "
               "will meet week, next at"
            << QStringList{"Punctuation: week, / week", "Transposition: week, next / next week"};
    }

    void listedMistakes()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        const TypingEvaluationResult result = TypingEngineUI::evaluate(
            "The report was described as complete by the committee in its final meeting, and it will meet "
            "next week at the office.",
            typed.toStdString(), 1.0, EvaluationLanguage::English);
        QStringList seen;
        for (const QVariant &row : result.rows) {
            ResolvedRowDisplay display;
            // Being in the test function itself, a failed read ends this data row before the
            // display fields are used.
            QVERIFY(read_resolved_row_fields(row, &display));
            // Rows not meant for the English list are skipped, so the expected lists name just the
            // mistakes.
            if (!display.show_in_english_error_list)
                continue;
            const QVariantMap map = row.toMap();
            // The words go through the listing helpers together with the display fields, since a
            // listed entry can hold more than the words of one pair, as "week next / next week"
            // does.
            seen << QString("%1: %2 / %3")
                        .arg(display.display_kind,
                             listed_typed_words(map.value(kRowMapTypedWord).toString(), display),
                             listed_reference_words(map.value(kRowMapReferenceWord).toString(), display));
        }
        QCOMPARE(seen, listed);
    }

    // The values must stay doubles inside the variants, and an entry of 0.0 is kept rather than
    // dropped, hence the size of 2.
    void variantHash()
    {
        const ResultMetricsHash hash = dict_to_variant_hash({{"Net_WPM", 12.5}, {"x", 0.0}});
        QCOMPARE(hash.size(), 2);
        QCOMPARE(hash.value("Net_WPM").type(), QVariant::Double);
        QCOMPARE(hash.value("Net_WPM").toDouble(), 12.5);
    }
};

QTEST_APPLESS_MAIN(TestTypingEngineUi)
#include "tst_typing_engine_ui.moc"
