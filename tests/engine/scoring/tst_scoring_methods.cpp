/*
 * Checks two scoring methods on small alignments of reference words with typed words, against
 * figures worked out by hand. Method 2 turns rows and minutes into a snapshot of word counts,
 * speeds and marks; method 3 starts from strokes and mistakes, or derives them from the typed text
 * and the rows. One test first sends its rows through the charging step, and the last one merges
 * both snapshots into a single dictionary. The tests share no state, so their order does not
 * matter.
 */
#include "engine/scoring/row_charges.h"
#include "engine/scoring/scoring_method2.h"
#include "engine/scoring/scoring_method3_dsssb.h"
#include "engine/scoring/scoring_policy.h"

#include <QtTest>

#include <array>

class TestScoringMethods : public QObject
{
    Q_OBJECT

private slots:
    void method2NoRows()
    {
        // No rows and no time together would give 0/0. A NaN in one figure would make the whole
        // sum NaN and fail the comparison.
        const Method2ScoringSnapshot s = calculate_method2_scores({}, 0.0);
        QCOMPARE(s.total_paragraph_words + s.total_typed_words + s.gross_wpm + s.marks, 0.0);
        QCOMPARE(build_method2_result_dict(s).size(), std::size_t(11));
    }

    void method2Counts()
    {
        const AlignmentRows rows{
            {"The", "The", "correct"},
            {"quick brown", "quickbrown", "spacing_error"}, // 2 paragraph words, 1 wrong
            {"fox", "", "omission_error"},                  // missed: before the last typed row
            {"", "extra", "addition_error"},                // extra
            {"jumps", "jumsp", "spelling_error"},           // wrong
            {"over", "", "skipped_by_jump"},                // missed
            {"", "word", "correct"},                        // R = 0, correct: right
            {"the", "the", "Correct"},
            {"lazy", "", "omission_error"}, // after the last typed row: not missed
            {"dog", "", "unreached"},
        };
        // Half a minute doubles the words: 6 typed give a gross speed of 12, and the 3 left after
        // wrong and extra words give a net of 6. Marks are half the net, and accuracy is 3 of 6.
        const Method2ScoringSnapshot s = calculate_method2_scores(rows, 0.5);
        QCOMPARE(s.total_paragraph_words, 9.0);
        // The, word and the: the type is matched without regard to case, so "Correct" counts too.
        QCOMPARE(s.right_words, 3.0);
        QCOMPARE(s.wrong_words, 2.0);
        QCOMPARE(s.extra_typed_words, 1.0);
        // fox and over count because a typed row still follows them; lazy and dog come after the
        // last one.
        QCOMPARE(s.missed_words, 2.0);
        QCOMPARE(s.wrong_and_extra_words, 3.0);
        QCOMPARE(s.total_typed_words, 6.0);
        QCOMPARE(s.gross_wpm, 12.0);
        QCOMPARE(s.net_wpm, 6.0);
        QCOMPARE(s.accuracy, 50.0);
        QCOMPARE(s.marks, 3.0);
    }

    // The tail reconciliation copies a retyped word onto the reference word it
    // belongs to and leaves it on the skipped row: it counts once.
    void method2MovedWordCountsOnce()
    {
        const AlignmentRows rows{{"the", "the", "correct"},       {"", "fox", "skipped_by_jump"},
                                 {"brown", "brown", "correct"},   {"fox", "fox", "correct"},
                                 {"over", "", "skipped_by_jump"}, // a skipped reference word is still missed
                                 {"the", "the", "correct"}};
        // The skipped row holding "fox" has no reference word and adds to no count, so 4 words are
        // typed, not 5.
        const Method2ScoringSnapshot s = calculate_method2_scores(rows, 1.0);
        QCOMPARE(s.right_words, 4.0);
        QCOMPARE(s.wrong_words, 0.0);
        QCOMPARE(s.total_typed_words, 4.0);
        QCOMPARE(s.missed_words, 1.0);
        QCOMPARE(s.total_paragraph_words, 5.0);
    }

    void method2NothingTyped()
    {
        // With no typed row there is no point before which a word could be missed, yet both words
        // still count towards the paragraph. compute_errors differs here: it charges omissions
        // when nothing was typed.
        const AlignmentRows rows{{"a", "", "unreached"}, {"b", "", "omission_error"}};
        const Method2ScoringSnapshot s = calculate_method2_scores(rows, 1.0);
        QCOMPARE(s.missed_words, 0.0);
        QCOMPARE(s.accuracy, 0.0);
        QCOMPARE(s.total_paragraph_words, 2.0);
    }

    void method2Marks_data()
    {
        // QFETCH finds a column by its name and type, so a change here must be made in
        // method2Marks as well.
        QTest::addColumn<int>("right");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("marks");
        // Half of 60 would be 30, so the cap decides.
        QTest::newRow("capped at 25") << 60 << 1.0 << 60.0 << 25.0;
        // 10.006 words per minute: stored 10.01, marks half of the unrounded net.
        QTest::newRow("unrounded net") << 5003 << 500.0 << 10.01 << 5.0;
        // One word at a net of 100 means the time was taken as 0.01 minutes; half of that speed is
        // 50, capped at 25.
        QTest::newRow("minutes 0") << 1 << 0.0 << 100.0 << 25.0;
        QTest::newRow("negative minutes") << 1 << -3.0 << 100.0 << 25.0;
    }

    void method2Marks()
    {
        QFETCH(int, right);
        QFETCH(double, minutes);
        QFETCH(double, net);
        QFETCH(double, marks);
        AlignmentRows rows(static_cast<size_t>(right), AlignmentRow{"w", "w", "correct"});
        const Method2ScoringSnapshot s = calculate_method2_scores(rows, minutes);
        QCOMPARE(s.net_wpm, net);
        // In the "unrounded net" row half of 10.006 is 5.003, stored as 5.00; half of the stored
        // 10.01 would be 5.005, right on the rounding edge.
        QCOMPARE(s.marks, marks);
        QVERIFY(std::isfinite(s.gross_wpm));
    }

    void method3Figures()
    {
        // 5 strokes make a word, so 7 strokes are 1.4 words. Net words take off the penalty of 4
        // and may go negative, while the net speed stops at 0. Accuracy takes off 2 words, not 4:
        // -0.6 / 1.4 is -42.86 percent.
        Method3DsssbSnapshot s = calculate_method3_dsssb_scores(7, 2, 1.0);
        QCOMPARE(s.total_words_typed, 1.4);
        QCOMPARE(s.net_words_typed, -2.6);
        QCOMPARE(s.net_wpm, 0.0);
        QCOMPARE(s.accuracy, -42.86);
        QCOMPARE(s.penalty_errors, 4.0);
        QCOMPARE(s.net_errors, 2.0);

        // Without strokes accuracy has nothing to divide by and must come out as 0.
        s = calculate_method3_dsssb_scores(0, 2.5, 0.0);
        QCOMPARE(s.total_mistakes, 3.0); // halves away from zero
        QCOMPARE(s.accuracy, 0.0);
        QCOMPARE(s.gross_wpm, 0.0);

        // 500 strokes are 100 words, and 100 / 0.01 is 10000; dividing by the 0.001 passed in
        // would give 100000.
        s = calculate_method3_dsssb_scores(500, 1, 0.001);
        QCOMPARE(s.gross_wpm, 10000.0); // minutes taken as 0.01
        QCOMPARE(build_method3_result_dict(s).size(), std::size_t(9));
    }

    void method3Session()
    {
        const AlignmentRows rows{{"a", "a", "correct"},        {"b", "B", "capitalization_error"},
                                 {"c", "", "omission_error"},  {"", "x", "addition_error"},
                                 {"d", "", "skipped_by_jump"}, {"e", "", "soft_resync"},
                                 {"f", "", "unreached"},       {"g", "", "not_typed"},
                                 {"h", "hh", "whatever"}};
        // Devanagari: 3 bytes a letter.
        const Method3DsssbSnapshot s =
            calculate_method3_dsssb_scores_for_session(rows, "\xE0\xA4\x95\xE0\xA4\x96 abcd", 1.0);
        // Strokes are bytes of the typed text: 6 for the two letters, 1 for the space and 4 for
        // abcd. Counting characters would give 7.
        QCOMPARE(s.total_strokes, 11.0);
        QCOMPARE(s.total_mistakes, 4.0);
        QCOMPARE(s.total_words_typed, 2.2);
        // The strokes do not depend on the rows: an empty alignment still has 5.
        QCOMPARE(calculate_method3_dsssb_scores_for_session({}, "abcde", 1.0).total_strokes, 5.0);
    }

    // The fair path hands the methods its rows as charged: each mistake the
    // groups charged once counts once, by the methods' own rules.
    void chargedRowsCountOnce()
    {
        // Method 2's right, wrong, extra, missed and paragraph words, and
        // method 3's mistakes.
        using Counts = std::array<double, 6>;
        struct Case
        {
            const char *name;
            AlignmentRows rows;
            std::vector<std::int32_t> transposition; // rows of a word transposition group
            Counts want;
        };
        // In the crossed swap two substituted rows form one mistake, so one of them turns right:
        // with a and b that makes 3 right and 1 wrong. In the omission and addition form the pair
        // becomes one wrong word, with nothing missed or extra.
        const Case cases[] = {
            {"crossed swap",
             {{"a", "a", "correct"},
              {"far", "more", "substitution_error"},
              {"more", "far", "substitution_error"},
              {"b", "b", "correct"}},
             {1, 2},
             {3, 1, 0, 0, 4, 1}},
            {"swap as omission and addition",
             {{"far", "", "omission_error"},
              {"more", "more", "correct"},
              {"", "far", "addition_error"},
              {"b", "b", "correct"}},
             {0, 2},
             {2, 1, 0, 0, 3, 1}},
            {"swap moving the closing mark",
             {{"next", "", "omission_error"},
              {"week.", "week", "spelling_error"},
              {"", "next.", "addition_error"}},
             {0, 1, 2},
             {1, 1, 0, 0, 2, 1}},
            {"skipped words before the last typed word",
             {{"a", "a", "correct"},
              {"b", "", "skipped_by_jump"},
              {"c", "", "unreached"},
              {"d", "d", "correct"},
              {"e", "", "unreached"}},
             {},
             {2, 0, 0, 2, 5, 2}},
            {"skipped word showing a word typed for a later one",
             {{"a", "a", "correct"}, {"b", "x", "skipped_by_jump"}, {"c", "x", "substitution_error"}},
             {},
             {1, 1, 0, 1, 3, 2}},
            {"row charged by its pair",
             {{"the", "the", "spelling_error"},
              {"quick", "quikc", "substitution_error"},
              {"to gether", "together", "spacing_error"},
              {"", "x", "addition_error"}},
             {},
             {1, 2, 1, 0, 4, 3}},
        };
        for (const Case &c : cases) {
            LogicalMistakeGroups groups;
            // Without listed rows no group is passed, and the charges follow from the rows alone.
            if (!c.transposition.empty()) {
                LogicalMistakeGroup group;
                group.type = toInt(MistakeGroupType::WordTransposition);
                group.rows = c.transposition;
                group.weight = 0.5;
                groups.push_back(group);
            }
            // Charging comes first, since it settles which rows cost something; the rows are then
            // rewritten to show it. In the last case "the" against "the" is listed as a spelling
            // error but its pair is equal, so it ends up right.
            const AlignmentRows charged = rows_as_charged(
                c.rows, ScoringPolicy::charge_rows(c.rows, groups, EvaluationLanguage::English));
            // Rows are rewritten in place of being dropped, so a row index still means the same
            // row afterwards.
            QCOMPARE(charged.size(), c.rows.size());
            const Method2ScoringSnapshot m2 = calculate_method2_scores(charged, 1.0);
            // The text affects strokes, which are not compared here; the mistakes come from the
            // charged rows.
            const Method3DsssbSnapshot m3 = calculate_method3_dsssb_scores_for_session(charged, "typed", 1.0);
            // The order must match that of the wanted counts, as the arrays are compared position
            // by position.
            const Counts got{m2.right_words,  m2.wrong_words,           m2.extra_typed_words,
                             m2.missed_words, m2.total_paragraph_words, m3.total_mistakes};
            QByteArray message = QByteArray(c.name) + ": got";
            for (const double value : got)
                message += " " + QByteArray::number(value);
            // The counts are whole numbers, so exact comparison works. A failure leaves the slot,
            // and the cases after it do not run.
            QVERIFY2(got == c.want, message.constData());
        }
    }

    void mergesOverwrite()
    {
        // Two keys start with stale values that the merges must replace; "other" belongs to
        // neither method and must survive.
        ResultDict dict{{"method2_marks", 99.0}, {"method3_accuracy", -1.0}, {"other", 1.0}};
        const AlignmentRows rows{{"a", "a", "correct"}};
        merge_method2_result_into_dict(&dict, calculate_method2_scores(rows, 1.0));
        merge_method3_result_into_dict(&dict, calculate_method3_dsssb_scores_for_session(rows, "a", 1.0));
        // 11 keys from method 2, 9 from method 3 and "other" make 21, so the seeded keys were not
        // added twice.
        QCOMPARE(dict.size(), std::size_t(21));
        // One right word in one minute is a net of 1, and marks are half of it.
        QCOMPARE(dict.at("method2_marks"), 0.5);
        QCOMPARE(dict.at("method3_accuracy"), 100.0);
        // A null dictionary must be passed over without a write.
        merge_method2_result_into_dict(nullptr, {});
        merge_method3_result_into_dict(nullptr, {});
    }
};

// Generates a main without an application object, as no test here needs an event loop. The moc
// output is included below because the Q_OBJECT class lives in a .cpp file.
QTEST_APPLESS_MAIN(TestScoringMethods)
#include "tst_scoring_methods.moc"
