/*
 * Checks how an alignment row becomes the display record that the error lists, the table and the
 * counts read. A row is resolved either alone, from its two words and its etype, or together with
 * its neighbours, from the charges the scoring policy makes for rows and mistake groups. In the
 * second case the listed rows have to agree with the mistakes method 3 counts. The record is also
 * written into a row map and read back, and the counters of visible errors work on such maps.
 */
#include "engine/display/resolved_display.h"
#include "engine/records/alignment_row_map.h"
#include "engine/scoring/row_charges.h"
#include "engine/scoring/scoring_method3_dsssb.h"
#include "engine/scoring/scoring_policy.h"
#include "tests/engine/display/display_row_maps.h"

#include <QtTest>

class TestResolvedDisplay : public QObject
{
    Q_OBJECT

private slots:
    // Rows with one word missing: every field follows the etype, but the
    // tier, which is what the scoring policy charges such a row: a
    // capitalisation or spelling row is charged by its word pair, and a pair
    // with a word missing is a substitution.
    void vocabulary_data()
    {
        // Qt Test runs vocabulary once for each row added below. QFETCH looks a column up by its
        // name and type, so a change to either has to be made in both functions.
        QTest::addColumn<QByteArray>("etype");
        QTest::addColumn<QString>("tier");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("visibility");
        QTest::addColumn<QString>("hindi");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("flags");

        QTest::newRow("correct") << QByteArray("correct") << "Correct"
                                 << "Correct"
                                 << "Show"
                                 << "Correct"
                                 << "Correct"
                                 << "correct" << false;
        QTest::newRow("spacing") << QByteArray("spacing_error") << "Half"
                                 << "Spacing"
                                 << "Show"
                                 << "Half Error"
                                 << "Spacing Error"
                                 << "half_correction" << true;
        // The kind, English label and layout stay those of the etype, while the tier is Full. The
        // Hindi label follows the tier, so it reads Full Error beside a half_correction layout.
        QTest::newRow("capitalization") << QByteArray("capitalization_error") << "Full"
                                        << "Capitalization"
                                        << "Show"
                                        << "Full Error"
                                        << "Capitalization Error"
                                        << "half_correction" << true;
        QTest::newRow("spelling") << QByteArray("spelling_error") << "Full"
                                  << "Spelling"
                                  << "Show"
                                  << "Full Error"
                                  << "Spelling Error"
                                  << "half_correction" << true;
        // The etype is normalised before it is matched: capitals and a hyphen in place of the
        // underscore give the same record as spelling_error.
        QTest::newRow("Spelling-Error") << QByteArray("Spelling-Error") << "Full"
                                        << "Spelling"
                                        << "Show"
                                        << "Full Error"
                                        << "Spelling Error"
                                        << "half_correction" << true;
        QTest::newRow("substitution") << QByteArray("substitution_error") << "Full"
                                      << "Substitution"
                                      << "Show"
                                      << "Full Error"
                                      << "Substitution"
                                      << "substitution_pair" << true;
        QTest::newRow("omission") << QByteArray("omission_error") << "Full"
                                  << "Omission"
                                  << "Show"
                                  << "Full Error"
                                  << "Omission"
                                  << "omission_ref" << true;
        QTest::newRow("addition") << QByteArray("addition_error") << "Full"
                                  << "Addition"
                                  << "Show"
                                  << "Full Error"
                                  << "Addition"
                                  << "addition_typed" << true;
        // The tier reads Full although the row is in neither error list, so code that reads the
        // tier has to look at the visibility or the flags as well.
        QTest::newRow("unreached") << QByteArray("unreached") << "Full"
                                   << "Other"
                                   << "Unreached"
                                   << "Full Error"
                                   << "Unreached"
                                   << "none" << false;
        QTest::newRow("skipped") << QByteArray("skipped_by_jump") << "Full"
                                 << "Other"
                                 << "SkippedByJump"
                                 << "Full Error"
                                 << "Skipped By Jump"
                                 << "none" << false;
        // The visibility is shared with unreached, but the label is the row's own: the etype with
        // its underscore turned into a blank and each word capitalised, so not_typed gives Not
        // Typed.
        QTest::newRow("not_typed") << QByteArray("not_typed") << "Full"
                                   << "Other"
                                   << "Unreached"
                                   << "Full Error"
                                   << "Not Typed"
                                   << "none" << false;
        // Hidden under the same visibility as a skipped row; only the English label tells the two
        // apart.
        QTest::newRow("soft_resync") << QByteArray("soft_resync") << "Full"
                                     << "Other"
                                     << "SkippedByJump"
                                     << "Full Error"
                                     << "Soft Resync"
                                     << "none" << false;
        // A row without an etype is not hidden. It is shown as a full error, listed on both sides
        // with an empty English label, and granularCounts finds such a row under other.
        QTest::newRow("empty") << QByteArray() << "Full"
                               << "Other"
                               << "Show"
                               << "Full Error"
                               << ""
                               << "substitution_pair" << true;
    }

    void vocabulary()
    {
        QFETCH(QByteArray, etype);
        QFETCH(QString, tier);
        QFETCH(QString, kind);
        QFETCH(QString, visibility);
        QFETCH(QString, hindi);
        QFETCH(QString, english);
        QFETCH(QString, layout);
        QFETCH(bool, flags);
        // The typed word is empty for every data row, even for correct and addition, so no word
        // pair can change the kind and the etype alone accounts for it.
        const ResolvedRowDisplay d = resolve_display_from_presentation_row("word", "", etype.toStdString(),
                                                                           EvaluationLanguage::English);
        QCOMPARE(d.penalty_tier, tier);
        QCOMPARE(d.display_kind, kind);
        QCOMPARE(d.visibility, visibility);
        QCOMPARE(d.hindi_penalty_label, hindi);
        QCOMPARE(d.english_category_label, english);
        QCOMPARE(d.paragraph_layout, layout);
        // One column serves both flags, since the Hindi table and the English list agree on each
        // of these rows.
        QCOMPARE(d.show_in_hindi_error_table, flags);
        QCOMPARE(d.show_in_english_error_list, flags);
    }

    // A row with both words is shown with the tier the scoring policy charges:
    // its pair classifier, not the etype, decides for substitution, spelling
    // and capitalisation rows.
    void pairRowsShowChargedTier_data()
    {
        // There is no visibility column because every pair below is expected to be shown; the test
        // function checks that once for all of them.
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("etype");
        QTest::addColumn<QString>("tier");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("hindi");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("layout");

        // Only the last two letters are swapped, so the pair is judged a spelling slip. The kind,
        // the label and the layout all move away from the substitution the etype names, not just
        // the tier.
        QTest::newRow("swap charged half")
            << QByteArray("quick") << QByteArray("quikc") << QByteArray("substitution_error") << "Half"
            << "Spelling"
            << "Half Error"
            << "Spelling Error"
            << "half_correction";
        QTest::newRow("case charged half")
            << QByteArray("Hello") << QByteArray("hello") << QByteArray("substitution_error") << "Half"
            << "Capitalization"
            << "Half Error"
            << "Capitalization Error"
            << "half_correction";
        // The pair differs in its capital and in its comma, yet it is charged a single half. It is
        // named Spelling, not Capitalization; the name Punctuation is given by
        // name_punctuation_slips, which isn't called here.
        QTest::newRow("punctuation charged half")
            << QByteArray("Hello,") << QByteArray("hello") << QByteArray("substitution_error") << "Half"
            << "Spelling"
            << "Half Error"
            << "Spelling Error"
            << "half_correction";
        QTest::newRow("real substitution")
            << QByteArray("cat") << QByteArray("dog") << QByteArray("substitution_error") << "Full"
            << "Substitution"
            << "Full Error"
            << "Substitution"
            << "substitution_pair";
        // The correction also works upwards: the etype claims a spelling slip, but the classifier
        // takes the and dog for different words, so the row becomes a full substitution.
        QTest::newRow("spelling etype charged full")
            << QByteArray("the") << QByteArray("dog") << QByteArray("spelling_error") << "Full"
            << "Substitution"
            << "Full Error"
            << "Substitution"
            << "substitution_pair";
        QTest::newRow("correct") << QByteArray("a") << QByteArray("a") << QByteArray("correct") << "Correct"
                                 << "Correct"
                                 << "Correct"
                                 << "Correct"
                                 << "correct";
        // A spacing row doesn't go through the pair classifier, so two texts that differ by one
        // blank keep the half and the name Spacing.
        QTest::newRow("spacing keeps etype")
            << QByteArray("to gether") << QByteArray("together") << QByteArray("spacing_error") << "Half"
            << "Spacing"
            << "Half Error"
            << "Spacing Error"
            << "half_correction";
    }

    void pairRowsShowChargedTier()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, etype);
        QFETCH(QString, tier);
        QFETCH(QString, kind);
        QFETCH(QString, hindi);
        QFETCH(QString, english);
        QFETCH(QString, layout);
        const ResolvedRowDisplay d = resolve_display_from_presentation_row(
            reference.toStdString(), typed.toStdString(), etype.toStdString(), EvaluationLanguage::English);
        QCOMPARE(d.penalty_tier, tier);
        QCOMPARE(d.display_kind, kind);
        QCOMPARE(d.hindi_penalty_label, hindi);
        QCOMPARE(d.english_category_label, english);
        QCOMPARE(d.paragraph_layout, layout);
        QCOMPARE(d.visibility, QString("Show"));
    }

    void skippedRowWithBothWords()
    {
        // Two sources meet in this record. The etype decides the visibility, kind, layout and
        // flags, which keep the row hidden, while the English label still comes from the word
        // pair: cat and Cat differ in case alone.
        const ResolvedRowDisplay d = resolve_display_from_presentation_row("cat", "Cat", "skipped_by_jump",
                                                                           EvaluationLanguage::English);
        QCOMPARE(d.visibility, QString("SkippedByJump"));
        QCOMPARE(d.display_kind, QString("Other"));
        QCOMPARE(d.paragraph_layout, QString("none"));
        QCOMPARE(d.english_category_label, QString("Capitalization Error"));
        QVERIFY(!d.show_in_hindi_error_table);

        // A single blank counts as a reference word (no trimming): pair path.
        QCOMPARE(
            resolve_display_from_presentation_row(" ", "xyz", "addition_error", EvaluationLanguage::English)
                .english_category_label,
            QString("Substitution"));
    }

    void buildOnePerRow()
    {
        const AlignmentRows rows{
            {"a", "a", "correct"}, {"b", "", "omission_error"}, {"", "c", "addition_error"}};
        // The result has one entry per row, the correct row included, so displays[i] belongs to
        // rows[i] and both can be walked with one index. With no groups given, each row is charged
        // on its own.
        const std::vector<ResolvedRowDisplay> displays = build_resolved_display_from_alignment(
            rows, ScoringPolicy::charge_rows(rows, {}, EvaluationLanguage::English),
            EvaluationLanguage::English);
        QCOMPARE(displays.size(), std::size_t(3));
        QCOMPARE(displays[1].display_kind, QString("Omission"));
        QCOMPARE(displays[2].display_kind, QString("Addition"));
    }

    // The display and the counting methods read the same charge: a skipped
    // passage word shows as an omission, a word transposition as one half on
    // its first row, and the rows listed as errors are the mistakes method 3
    // counts.
    void groupsShowAsCharged()
    {
        // The passage is "a far more b c d" and the typed text "a more far c". The word far
        // therefore appears twice, as an omission in row 1 and an addition in row 3, with the
        // correct row for more between them.
        const AlignmentRows rows{{"a", "a", "correct"},        {"far", "", "omission_error"},
                                 {"more", "more", "correct"},  {"", "far", "addition_error"},
                                 {"b", "", "skipped_by_jump"}, {"c", "c", "correct"},
                                 {"d", "", "unreached"}};
        LogicalMistakeGroup swap;
        swap.type = toInt(MistakeGroupType::WordTransposition);
        // These are indexes into rows. Without the group, the omission and the addition would each
        // be charged in full; with it, row 1 carries the half and row 3 is free and unlisted.
        swap.rows = {1, 3};
        swap.weight = 0.5;
        const std::vector<ResolvedRowDisplay> displays = build_resolved_display_from_alignment(
            rows, ScoringPolicy::charge_rows(rows, {swap}, EvaluationLanguage::English),
            EvaluationLanguage::English);
        QCOMPARE(displays[1].penalty_tier, QString("Half"));
        QVERIFY(displays[1].show_in_english_error_list);
        QCOMPARE(displays[3].penalty_tier, QString("Correct"));
        QVERIFY(!displays[3].show_in_english_error_list && !displays[3].show_in_hindi_error_table);
        // Resolved alone, a skipped_by_jump row is hidden, as the vocabulary shows. Built from the
        // charges, the skipped b is an omission the reader sees, while the unreached d stays
        // hidden.
        QCOMPARE(displays[4].display_kind, QString("Omission"));
        QCOMPARE(displays[4].visibility, QString("Show"));
        QCOMPARE(displays[6].visibility, QString("Unreached"));

        int listed = 0;
        for (const ResolvedRowDisplay &d : displays)
            listed += d.show_in_english_error_list ? 1 : 0;
        // The two listed rows are row 1 with the swap's half and row 4 with the omission. Method 3
        // also gives 2, so the half counts there as one whole mistake.
        QCOMPARE(listed, 2);
        // Method 3 takes rows and not charges, so rows_as_charged has to write the charges into
        // the rows first; the plain rows still hold far as both an omission and an addition.
        QCOMPARE(
            calculate_method3_dsssb_scores_for_session(
                rows_as_charged(rows, ScoringPolicy::charge_rows(rows, {swap}, EvaluationLanguage::English)),
                "", 1.0)
                .total_mistakes,
            double(listed));
    }

    // A group charged as one word pair shows that charge once, on a row it
    // was judged on, named and listed by the pair; a free group's row shows
    // no charge. "zebra far" typed for "far more": "far" moved on (free),
    // "more" replaced by "zebra" (one full mistake).
    void aGroupShowsItsChargeOnce()
    {
        const AlignmentRows rows{{"far", "zebra", "substitution_error"},
                                 {"more", "far", "substitution_error"},
                                 {"power", "power", "correct"}};
        // No weight is set for this group and its row comes out free, although the etype of row 0
        // says substitution.
        LogicalMistakeGroup moved;
        moved.type = toInt(MistakeGroupType::EquivalentRetry);
        moved.rows = {0};
        LogicalMistakeGroup retry;
        retry.type = toInt(MistakeGroupType::Retry);
        retry.rows = {1};
        retry.weight = 1;
        // The words charged sit in two different rows: anchor2 points to row 1 for the passage
        // word more, and anchor3 to row 0 for the typed word zebra. The group's own row pairs more
        // with far, which is not the mistake made.
        retry.anchor2 = 1;
        retry.anchor3 = 0;
        const std::vector<RowCharge> charges =
            ScoringPolicy::charge_rows(rows, {moved, retry}, EvaluationLanguage::English);
        const ErrorDict errors = ScoringPolicy::errors_of(charges);
        // Both rows have a substitution etype, but only one charge adds keystrokes. Charging row 0
        // as well would raise this sum.
        QCOMPARE(errors.at("full_error_keystrokes"), 5.0);
        QCOMPARE(errors.at("half_error_keystrokes"), 0.0);

        const std::vector<ResolvedRowDisplay> displays =
            build_resolved_display_from_alignment(rows, charges, EvaluationLanguage::English);
        QCOMPARE(displays[0].penalty_tier, QString("Correct"));
        QVERIFY(!displays[0].show_in_english_error_list && !displays[0].show_in_hindi_error_table);
        QCOMPARE(displays[1].penalty_tier, QString("Full"));
        QCOMPARE(displays[1].display_kind, QString("Substitution"));
        // The row's own word is passed in, but the words of the charged pair win: row 1 holds far
        // as its typed word, while the list shows zebra from row 0.
        QCOMPARE(listed_reference_words("more", displays[1]), QString("more"));
        QCOMPARE(listed_typed_words("far", displays[1]), QString("zebra"));

        // Counted as charged: one mistaken row; the free row is no mistake.
        const AlignmentRows charged = rows_as_charged(rows, charges);
        // The third field of a row is its etype. For the free row it has changed from
        // substitution_error to correct, which is how the total comes to 1 and not 2.
        QCOMPARE(calculate_method3_dsssb_scores_for_session(charged, "", 1.0).total_mistakes, 1.0);
        QCOMPARE(std::get<2>(charged[0]), std::string("correct"));
    }

    // A slip of punctuation is named so, in the language of the passage: in
    // Kruti Dev (a Hindi word without Devanagari) the comma and its
    // neighbours are letters. A transposition's
    // half shows on one row of its own kind; its partner rows are not listed.
    void kindsOfTheirOwn()
    {
        // Rows 0 and 3 are in Latin letters, so the evaluation language decides what their comma
        // is: a punctuation mark in English, a letter of a Kruti Dev word in Hindi. Row 4 is in
        // Devanagari, where the comma is punctuation in both languages.
        const AlignmentRows rows{{"rainfall,", "rainfall", "spelling_error"},
                                 {"far", "more", "substitution_error"},
                                 {"more", "far", "substitution_error"},
                                 {"fy,", "fy", "spelling_error"},
                                 {"\u0939\u0948,", "\u0939\u0948", "spelling_error"}};
        LogicalMistakeGroup swap;
        swap.type = toInt(MistakeGroupType::WordTransposition);
        swap.rows = {1, 2};
        swap.weight = 0.5;
        for (const EvaluationLanguage language : {EvaluationLanguage::English, EvaluationLanguage::Hindi}) {
            std::vector<ResolvedRowDisplay> displays = build_resolved_display_from_alignment(
                rows, ScoringPolicy::charge_rows(rows, {swap}, language), language);
            // Punctuation is named in this second pass, which changes the displays in place and
            // needs the rows they were built from in the same order. It has to run before the
            // kinds are compared.
            name_punctuation_slips(&displays, rows, language);
            const bool english = language == EvaluationLanguage::English;
            QCOMPARE(displays[4].display_kind, QString("Punctuation"));
            QCOMPARE(displays[4].english_category_label, QString("Punctuation Error"));
            // Naming the slip leaves its cost alone: the tier and layout are the same as for a
            // spelling slip charged half.
            QCOMPARE(displays[4].penalty_tier, QString("Half"));
            QCOMPARE(displays[4].paragraph_layout, QString("half_correction"));
            for (const std::size_t kruti : {0, 3})
                QCOMPARE(displays[kruti].display_kind, QString(english ? "Punctuation" : "Spelling"));
            // The half stands on row 1, the first of the group. Row 2 is a substitution by its
            // etype but shows in neither list, or the swap would be reported twice.
            QCOMPARE(displays[1].display_kind, QString("Transposition"));
            QCOMPARE(displays[1].english_category_label, QString("Transposition"));
            QCOMPARE(displays[1].hindi_penalty_label, QString("Half Error"));
            QVERIFY(displays[1].show_in_english_error_list && displays[1].show_in_hindi_error_table);
            QVERIFY(!displays[2].show_in_english_error_list && !displays[2].show_in_hindi_error_table);
            // Listed as the words were swapped, on the map and read back.
            QCOMPARE(listed_typed_words("more", displays[1]), QString("more far"));
            // Row 1 is far typed as more and row 2 is more typed as far. Joined in row order, the
            // passage side gives "far more" and the typed side "more far".
            QCOMPARE(listed_reference_words("far", displays[1]), QString("far more"));
            // A row outside the group has no partner to join, so its own typed word comes back.
            QCOMPARE(listed_typed_words("rainfall", displays[0]), QString("rainfall"));
            ResolvedRowDisplay readBack;
            // displayMap puts the record on a row without words, so the listed words read back can
            // have come only from the display fields of the map.
            QVERIFY(read_resolved_row_fields(displayMap(displays[1]), &readBack));
            QCOMPARE(readBack.listed_typed_words, QString("more far"));
        }
    }

    void readBack()
    {
        ResolvedRowDisplay record;
        // A marker value: the failed reads below must leave the record as it was and not clear it
        // or fill it halfway.
        record.penalty_tier = "keep";
        // The penalty tier is the key that tells whether a map holds display fields. A kind
        // without a tier is refused.
        QVERIFY(!read_resolved_row_fields(QVariantMap{{"display_kind", "Spelling"}}, &record));
        QCOMPARE(record.penalty_tier, QString("keep"));
        QVERIFY(!read_resolved_row_fields(QVariant(QString("x")), &record));
        // The map alone would be accepted, as the next read shows; it is the null target that
        // makes this call return false.
        QVERIFY(!read_resolved_row_fields(QVariantMap{{"penalty_tier", ""}}, nullptr));

        // The key has to be present, but its value may be empty. A successful read then overwrites
        // the marker, and fields the map lacks come out as empty strings or false.
        QVERIFY(read_resolved_row_fields(QVariantMap{{"penalty_tier", ""}}, &record));
        QCOMPARE(record.penalty_tier, QString());
        QCOMPARE(record.display_kind, QString());
        QVERIFY(!record.show_in_english_error_list);

        const ResolvedRowDisplay original =
            resolve_display_from_presentation_row("b", "", "omission_error", EvaluationLanguage::English);
        // The map is made by the same function that hands rows on from the engine, so a key
        // renamed on the writing side only is caught here.
        QVERIFY(read_resolved_row_fields(displayMap(original), &record));
        QCOMPARE(record.display_kind, original.display_kind);
        QCOMPARE(record.paragraph_layout, original.paragraph_layout);
        QVERIFY(record.show_in_hindi_error_table);
    }

    void granularCounts()
    {
        // An empty list has to give zeros, which also shows that the counters start from zero.
        VisibleGranularErrorCounts counts = count_visible_granular_errors_english({});
        QCOMPARE(counts.other + counts.spacing + counts.omission, 0);

        QList<QVariant> rows;
        // Counted below are b and c as omissions, d as an addition and e, which has no etype, as
        // other. The correct row and the unreached f have display fields but are not listed, so
        // they add to no counter.
        rows << rowMap("a", "a", "correct") << rowMap("b", "", "omission_error")
             << rowMap("c", "", "omission_error") << rowMap("", "d", "addition_error") << rowMap("e", "", "")
             << rowMap("f", "", "unreached")
             << QVariantMap{{kRowMapPenaltyTier, "Half"},
                            {kRowMapDisplayKind, "Punctuation"},
                            {kRowMapShowInEnglishErrorList, true}}
             << QVariantMap{{kRowMapPenaltyTier, "Half"},
                            {kRowMapDisplayKind, "Transposition"},
                            {kRowMapShowInEnglishErrorList, true}}
             << QVariantMap{{"display_kind", "Spelling"}} // no display fields
             << QVariant(QString("junk"));
        // The two hand-made maps hold just a tier, a kind and the English flag, and that is enough
        // for them to be counted.
        counts = count_visible_granular_errors_english(rows);
        QCOMPARE(counts.omission, 2);
        QCOMPARE(counts.addition, 1);
        QCOMPARE(counts.other, 1);
        QCOMPARE(counts.punctuation, 1);
        QCOMPARE(counts.transposition, 1);
        // One map does name the kind Spelling, but it has no penalty tier, so it is passed over
        // before its kind matters.
        QCOMPARE(counts.spelling, 0);
        QCOMPARE(counts.substitution, 0);
        QCOMPARE(count_visible_granular_errors_hindi(rows).omission, 2);
    }

    void labelHelpers()
    {
        // The tier is matched with its exact case: Half becomes Half Error, while half comes back
        // unchanged, as does Correct, which has no error label.
        QCOMPARE(resolved_penalty_tier_hindi_label("Correct"), QString("Correct"));
        QCOMPARE(resolved_penalty_tier_hindi_label("half"), QString("half"));
        QCOMPARE(resolved_penalty_tier_hindi_label("Half"), QString("Half Error"));
        QCOMPARE(resolved_penalty_tier_hindi_label("Full"), QString("Full Error"));
        // Unlike the tier, the etype is normalised here, so the capitals and the hyphen make no
        // difference.
        QCOMPARE(resolved_hindi_penalty_label_for_etype_norm("Spacing-Error"), QString("Half Error"));
        QCOMPARE(classify_hindi_mistake_type("omission_error"), QString("Full Error"));
        QCOMPARE(resolved_display_detail::hindi_penalty_label_from_etype_norm("p"), QString("Half Error"));
        // An empty etype falls to the full side, in line with the empty row of the vocabulary.
        QCOMPARE(resolved_display_detail::hindi_penalty_label_from_etype_norm(""), QString("Full Error"));
    }
};

// No application object is created, so the code under test must not come to depend on one, such as
// on a running event loop.
QTEST_APPLESS_MAIN(TestResolvedDisplay)
#include "tst_resolved_display.moc"
