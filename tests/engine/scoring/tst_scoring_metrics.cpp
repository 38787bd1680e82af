/*
 * Checks the shared scoring arithmetic: rounding, the handling of time, the general result
 * dictionary and the method 4 figures built on it. Error sums and the typed text go into
 * build_result_dict_from_errors, and method 4 then reads strokes and errors from that dictionary,
 * so the general result has to exist before the method 4 merge. Rounding and time conversion are
 * also tested on their own.
 */
#include "engine/scoring/scoring_metrics.h"

#include <QtTest>

#include <limits>

namespace {

// Builds the error input with just the two stroke sums varying. The other keys are present as
// zeros because the result builder looks keys up strictly and throws on an empty dictionary.
ErrorDict errorsWith(double full, double half)
{
    return {{"full_error_keystrokes", full}, {"half_error_keystrokes", half}, {"spacing_errors", 0},
            {"capitalization_errors", 0},    {"spelling_errors", 0},          {"substitution_errors", 0},
            {"omission_errors", 0},          {"addition_errors", 0}};
}

} // namespace

class TestScoringMetrics : public QObject
{
    Q_OBJECT

private slots:
    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        // 36.375 and 18.1875 return in handCheckedFigures as the unrounded method 4 marks.
        QTest::newRow("half up") << 36.375 << 36.38;
        // -0.125 is exact in binary, so this is a true half: -12.5 hundredths become -13, where
        // rounding to even would give -12.
        QTest::newRow("half away from zero") << -0.125 << -0.13;
        QTest::newRow("plain") << 18.1875 << 18.19;
        QTest::newRow("third") << 10.0 / 3.0 << 3.33;
    }

    void rounding()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(scoring_round2(value), rounded);
    }

    // The one minute floor every stage uses: a time too short, negative or
    // not a number at all is the floor, never a huge or infinite speed.
    void minuteFloor_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<double>("used");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("a minute") << 1.0 << 1.0;
        QTest::newRow("the floor itself") << 0.01 << 0.01;
        // Shows that the floor does not round the values it lets through.
        QTest::newRow("just above") << 0.0100001 << 0.0100001;
        QTest::newRow("below") << 0.004 << 0.01;
        QTest::newRow("zero") << 0.0 << 0.01;
        QTest::newRow("negative") << -2.0 << 0.01;
        // Comparisons with NaN are false, so whether a plain minimum check catches it depends on
        // how the check is written.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.01;
        QTest::newRow("infinite") << inf << 0.01;
        QTest::newRow("minus infinite") << -inf << 0.01;
        // There is no upper limit; infinity is refused for not being finite, not for its size.
        QTest::newRow("huge but finite") << 1e308 << 1e308;
    }

    void minuteFloor()
    {
        QFETCH(double, minutes);
        QFETCH(double, used);
        QCOMPARE(scoring_minutes_at_least_hundredth(minutes), used);
    }

    void emptyTypedText()
    {
        // Zero strokes must give an accuracy of 0 instead of the result of 0/0.
        ResultDict dict = build_result_dict_from_errors(errorsWith(0, 0), std::string(), 1.0);
        QCOMPARE(dict.size(), std::size_t(16));
        for (const char *key : {"Gross_WPM", "Net_WPM", "Gross_KPM", "Net_KPM", "Accuracy_Percentage",
                                "Total_Keystrokes", "Net_Keystrokes", "Total_Error_Keystrokes"})
            QCOMPARE(dict.at(key), 0.0);
        merge_method4_result_into_dict(&dict, 1.0);
        QCOMPARE(dict.at("method4_accuracy"), 0.0);
        // The 16 general keys stay and method 4 adds 12.
        QCOMPARE(dict.size(), std::size_t(28));
    }

    void handCheckedFigures()
    {
        // 250 strokes at 5 a word are 50 words. Errors take off 5 + 2.5 strokes, leaving 242.5,
        // which is 48.5 words and 97 percent of what was typed.
        ResultDict dict = build_result_dict_from_errors(errorsWith(5, 2.5), std::string(250, 'a'), 1.0);
        QCOMPARE(dict.at("Total_Keystrokes"), 250.0);
        QCOMPARE(dict.at("Total_Error_Keystrokes"), 7.5);
        QCOMPARE(dict.at("Net_Keystrokes"), 242.5);
        QCOMPARE(dict.at("Gross_WPM"), 50.0);
        QCOMPARE(dict.at("Net_WPM"), 48.5);
        QCOMPARE(dict.at("Gross_KPM"), 250.0);
        QCOMPARE(dict.at("Net_KPM"), 242.5);
        QCOMPARE(dict.at("Accuracy_Percentage"), 97.0);

        merge_method4_result_into_dict(&dict, 1.0);
        // A full mistake is worth 5 strokes and a half one 2.5, so the sums turn back into one of
        // each. Gross errors count the half as 0.5: 1.5 in all, or 7.5 strokes.
        QCOMPARE(dict.at("method4_full_mistakes"), 1.0);
        QCOMPARE(dict.at("method4_half_mistakes"), 1.0);
        QCOMPARE(dict.at("method4_gross_errors"), 1.5);
        QCOMPARE(dict.at("method4_error_strokes"), 7.5);
        QCOMPARE(dict.at("method4_right_strokes"), 242.5);
        // 242.5 strokes a minute times 60. Marks out of 50 are this divided by 400, or 36.375
        // before rounding; marks out of 25 are it divided by 800, or 18.1875.
        QCOMPARE(dict.at("method4_net_dph"), 14550.0);
        QCOMPARE(dict.at("method4_marks_out_of_50"), 36.38);
        QCOMPARE(dict.at("method4_marks_out_of_25"), 18.19);
        QCOMPARE(dict.at("method4_gross_speed_wpm"), 50.0);
        QCOMPARE(dict.at("method4_net_speed_wpm"), 48.5);
        QCOMPARE(dict.at("method4_accuracy"), 97.0);
        QCOMPARE(dict.at("method4_test_duration_minutes"), 1.0);

        // Merging again overwrites rather than accumulates.
        const ResultDict once = dict;
        merge_method4_result_into_dict(&dict, 1.0);
        QCOMPARE(dict, once);
        merge_method4_result_into_dict(nullptr, 1.0);
    }

    void devanagariBytes()
    {
        // Two Devanagari letters and a space: 7 bytes, not 3 characters.
        const ResultDict dict =
            build_result_dict_from_errors(errorsWith(0, 0), "\xE0\xA4\x95\xE0\xA4\x96 ", 1.0);
        QCOMPARE(dict.at("Total_Keystrokes"), 7.0);
    }

    void errorsOutweighTyped()
    {
        // 5 strokes less 20 leave -15, and -15 / 5 is -300 percent. These general figures may go
        // negative, unlike the marks of method 4.
        const ResultDict dict = build_result_dict_from_errors(errorsWith(20, 0), "abcde", 1.0);
        QCOMPARE(dict.at("Net_Keystrokes"), -15.0);
        QCOMPARE(dict.at("Accuracy_Percentage"), -300.0);
    }

    void method4Clamps_data()
    {
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("full");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<double>("marks50");
        QTest::addColumn<double>("marks25");
        QTest::addColumn<double>("duration");
        // 400 strokes a minute are 24000 an hour, which would earn 60 and 30 marks without the
        // caps.
        QTest::newRow("dph 24000") << 400.0 << 0.0 << 1.0 << 50.0 << 25.0 << 1.0;
        // 5 strokes less 10 give a negative hourly rate, and the marks stop at 0.
        QTest::newRow("negative dph") << 5.0 << 10.0 << 1.0 << 0.0 << 0.0 << 1.0;
        // The duration reported is the floored one, not the 0.004 passed in.
        QTest::newRow("tiny minutes") << 0.0 << 0.0 << 0.004 << 0.0 << 0.0 << 0.01;
    }

    void method4Clamps()
    {
        QFETCH(double, typed);
        QFETCH(double, full);
        QFETCH(double, minutes);
        QFETCH(double, marks50);
        QFETCH(double, marks25);
        QFETCH(double, duration);
        // Holds no half error sum: method 4 accepts its absence, where the general builder is
        // strict about its input.
        const ResultDict base{{"Total_Keystrokes", typed}, {"full_error_keystrokes", full}};
        const ResultDict m4 = build_method4_result_dict(base, minutes);
        QCOMPARE(m4.size(), std::size_t(12));
        QCOMPARE(m4.at("method4_marks_out_of_50"), marks50);
        QCOMPARE(m4.at("method4_marks_out_of_25"), marks25);
        QCOMPARE(m4.at("method4_test_duration_minutes"), duration);
    }

    void missingErrorKeyThrows()
    {
        // Missing error counts must raise an exception, since taking them as zero would pass for a
        // faultless text.
        QVERIFY_EXCEPTION_THROWN(build_result_dict_from_errors(ErrorDict{}, "abc", 1.0), std::out_of_range);
    }

    void noTimeCountsOneMinute()
    {
        // A missing, negative or NaN time becomes one whole minute, but a short real time is kept:
        // 0.3 seconds is 0.005 minutes, below the 0.01 floor. That floor is a separate step,
        // scoring_minutes_at_least_hundredth.
        const struct
        {
            double seconds;
            double minutes;
        } cases[] = {{0, 1}, {-30, 1}, {std::nan(""), 1}, {30, 0.5}, {0.3, 0.005}, {600, 10}};
        for (const auto &c : cases)
            QCOMPARE(scoring_minutes_or_one_for_seconds(c.seconds), c.minutes);
    }
};

QTEST_APPLESS_MAIN(TestScoringMetrics)
#include "tst_scoring_metrics.moc"
