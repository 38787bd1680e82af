#include "engine/scoring/hindi_word_forms.h"
#include "engine/scoring/kruti_visual_equivalence.h"
#include "engine/scoring/scoring_policy.h"

#include <QtTest>

#include <algorithm>
#include <string>
#include <vector>

using Tag = ScoringPolicy::ErrorTag;
Q_DECLARE_METATYPE(Tag)
Q_DECLARE_METATYPE(MistakeGroupType)

namespace {

const char kKa[] = "\xE0\xA4\x95";  // U+0915
const char kKha[] = "\xE0\xA4\x96"; // U+0916
const char kGa[] = "\xE0\xA4\x97";  // U+0917

LogicalMistakeGroup makeGroup(MistakeGroupType type, std::vector<std::int32_t> rows, double weight,
                              int anchor2 = -1, int anchor3 = -1)
{
    LogicalMistakeGroup group;
    group.type = toInt(type);
    group.rows = std::move(rows);
    group.weight = weight;
    group.anchor2 = anchor2;
    group.anchor3 = anchor3;
    return group;
}

struct HindiPair
{
    const char *name;
    const char *reference;
    const char *typed;
    Tag tag;
};

// Hindi pairs and their kinds (hindiPairClassifier).
const HindiPair kHindiPairs[] = {
    {"pra in two keys", "çR;sd", "izR;sd", Tag::Correct},
    {"roo as ra and matra", ":i", "jwi", Tag::Correct},
    {"sha typed sa", "f'k{kk", "fl{kk", Tag::Spelling},
    {"long i for short i", "çkFkfedrk", "çkFkehdrk", Tag::Spelling},
    {"half letter typed full", "eq¶r", "eqQr", Tag::Spelling},
    {"half letter left out", "fo'o", "foo", Tag::Spelling},
    {"rakar left out", "çR;sd", "iR;sd", Tag::Spelling},
    {"rakar typed twice", "xzke", "xzzke", Tag::Spelling},
    {"i matra typed after its letter", "fdlku", "dflku", Tag::Spelling},
    {"i matra with no letter after it", "gSA", "gfA", Tag::Spelling},
    {"candrabindu left out", "igq¡p", "igqp", Tag::Spelling},
    {"danda left out", "gSA", "gS", Tag::Spelling},
    {"space left out", "ds lcls", "dslcls", Tag::Spacing},
    // A space typed inside the keys of a letter (those of ों): in Kruti Dev
    // one key apart, in Unicode the keys joined read as the word.
    {"space inside a letter's keys", "yksxksa", "yksxk sa", Tag::Spelling},
    {"unicode, space inside a letter's keys", "लोगों", "yksxk sa", Tag::Spelling},
    {"unicode, a word and its neighbour's keys", "लोगों", "yksxk us", Tag::Substitution},
    {"two letters", "f'k{kk", "lh{kk", Tag::Substitution},
    {"other word", "ljdkj", "xqykc", Tag::Substitution},
    {"unicode letters swapped", "कमल", "मकल", Tag::Spelling},
    {"unicode cluster letter swapped with the next", "क्षमता", "मक्षता", Tag::Spelling},
    {"unicode half letter typed full", "मुफ्त", "मुफत", Tag::Spelling},
    {"one key reading as two letters", "vkSj", "skSj", Tag::Spelling},
    {"one key, letters in other order", "ij", "fj", Tag::Spelling},
    {"one key under the reph", "dkjZokbZ", "dklZokbZ", Tag::Spelling},
    {"one key moving the reph", "loZekU;", "lkZekU;", Tag::Spelling},
    {"neighbour keys swapped", "vkSj", "kvSj", Tag::Spelling},
    {"two keys, two letters", "ij", "fy", Tag::Substitution},
    // One letter is one letter: the reph over र, and the alphabet's
    // letters written as clusters (क्ष, ज्ञ, त्र, श्र).
    {"letter under the reph in two keys", "dkjZokbZ", "dk'kZokbZ", Tag::Spelling},
    {"ksha typed ka", "{kek", "dek", Tag::Spelling},
    {"unicode jna typed ja", "ज्ञान", "जान", Tag::Spelling},
    {"unicode tra typed na", "पत्र", "पन", Tag::Spelling},
    {"unicode half ksha kept", "लक्ष्य", "लक्ष्ण", Tag::Spelling},
};

} // namespace

class TestScoringPolicy : public QObject
{
    Q_OBJECT

private slots:
    void pairClassifier_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<Tag>("tag");

        QTest::newRow("empty typed") << QByteArray("cat") << QByteArray() << Tag::Substitution;
        QTest::newRow("empty reference") << QByteArray() << QByteArray("cat") << Tag::Substitution;
        QTest::newRow("equal") << QByteArray("cat") << QByteArray("cat") << Tag::Correct;
        QTest::newRow("case") << QByteArray("Hello") << QByteArray("hello") << Tag::Capitalization;
        QTest::newRow("punctuation only") << QByteArray("hello,") << QByteArray("hello") << Tag::Spelling;
        QTest::newRow("case and punctuation") << QByteArray("Hello,") << QByteArray("hello") << Tag::Spelling;
        QTest::newRow("merged words") << QByteArray("to gether") << QByteArray("together") << Tag::Spacing;
        QTest::newRow("merged words, a mark and a capital")
            << QByteArray("Well, then") << QByteArray("wellthen") << Tag::Spacing;
        QTest::newRow("adjacent swap") << QByteArray("form") << QByteArray("from") << Tag::Spelling;
        QTest::newRow("swap quick") << QByteArray("quick") << QByteArray("quikc") << Tag::Spelling;
        QTest::newRow("first letter dropped") << QByteArray("apple") << QByteArray("pple") << Tag::Spelling;
        QTest::newRow("one byte") << QByteArray("cat") << QByteArray("bat") << Tag::Spelling;
        QTest::newRow("different") << QByteArray("cat") << QByteArray("dog") << Tag::Substitution;
        QTest::newRow("devanagari last byte") << QByteArray(kKa) << QByteArray(kKha) << Tag::Spelling;
        QTest::newRow("devanagari swap") << QByteArray(kKa) + kKha << QByteArray(kKha) + kKa << Tag::Spelling;
        QTest::newRow("devanagari two bytes")
            << QByteArray(kKa) << QByteArray("\xE0\xA5\x97") << Tag::Substitution;
        QTest::newRow("devanagari letter")
            << QByteArray(kKa) + kGa << QByteArray(kKha) + kKa << Tag::Substitution;
    }

    void pairClassifier()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(Tag, tag);
        QCOMPARE(ScoringPolicy::get_tag_from_pair(reference.toStdString(), typed.toStdString(),
                                                  EvaluationLanguage::English),
                 tag);
        // The stretch re-alignment looks for joins by the spacing forms.
        if (tag == Tag::Spacing)
            QCOMPARE(ScoringPolicy::spacing_form(reference.toStdString(), EvaluationLanguage::English),
                     ScoringPolicy::spacing_form(typed.toStdString(), EvaluationLanguage::English));
    }

    // In Hindi a pair is graded by the Devanagari letters it reads as: one
    // letter added, dropped, changed or swapped is a spelling slip however
    // many Kruti Dev keys it takes; the same letters in other keys are the
    // same word. One key added, dropped, changed or swapped with its
    // neighbour is a slip too, however many letters it reads as.
    void hindiPairClassifier_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Tag>("tag");
        for (const auto &c : kHindiPairs)
            QTest::newRow(c.name) << QString::fromUtf8(c.reference) << QString::fromUtf8(c.typed) << c.tag;
    }

    void hindiPairClassifier()
    {
        QFETCH(QString, reference);
        QFETCH(QString, typed);
        QFETCH(Tag, tag);
        QCOMPARE(ScoringPolicy::get_tag_from_pair(reference.toStdString(), typed.toStdString(),
                                                  EvaluationLanguage::Hindi),
                 tag);
        if (tag == Tag::Spacing)
            QCOMPARE(ScoringPolicy::spacing_form(reference.toStdString(), EvaluationLanguage::Hindi),
                     ScoringPolicy::spacing_form(typed.toStdString(), EvaluationLanguage::Hindi));
    }

    // An evaluation reads each Hindi word's forms once, for every pair the
    // word stands in (and a typed word holding a space once more, its keys
    // joined): graded in one evaluation, every pair of the table's words,
    // both ways round, keeps the kind it has alone, and nothing of the words
    // is kept once the evaluation ends.
    void hindiWordsReadOncePerEvaluation()
    {
        std::vector<std::string> words;
        for (const HindiPair &pair : kHindiPairs) {
            for (const char *word : {pair.reference, pair.typed}) {
                if (std::find(words.begin(), words.end(), word) == words.end())
                    words.emplace_back(word);
            }
        }
        std::vector<std::string> read = words;
        for (std::string word : words) {
            word.erase(std::remove(word.begin(), word.end(), ' '), word.end());
            if (std::find(read.begin(), read.end(), word) == read.end())
                read.push_back(word);
        }
        const auto gradeAll = [&words] {
            std::vector<Tag> tags;
            for (const std::string &reference : words) {
                for (const std::string &typed : words)
                    tags.push_back(
                        ScoringPolicy::get_tag_from_pair(reference, typed, EvaluationLanguage::Hindi));
            }
            return tags;
        };
        const std::vector<Tag> alone = gradeAll();
        {
            const EvaluationMemoScope evaluation;
            QCOMPARE(gradeAll(), alone);
            QCOMPARE(HindiWordFormsMemo::size(), read.size());
        }
        QCOMPARE(HindiWordFormsMemo::size(), std::size_t{0});
    }

    void etypeParse_data()
    {
        QTest::addColumn<QByteArray>("etype");
        QTest::addColumn<Tag>("tag");
        QTest::newRow("Spelling-Error") << QByteArray("Spelling-Error") << Tag::Spelling;
        QTest::newRow("sp") << QByteArray("sp") << Tag::Spacing;
        QTest::newRow("s") << QByteArray("s") << Tag::Spelling;
        QTest::newRow("soft_resync") << QByteArray("soft_resync") << Tag::SkippedByJump;
        QTest::newRow("empty") << QByteArray() << Tag::None;
        QTest::newRow("SUB") << QByteArray("SUB") << Tag::Substitution;
        // Every reader of a row's type reads its normalised form (row_kind.h).
        QTest::newRow("blank before correct") << QByteArray(" correct") << Tag::Correct;
        QTest::newRow("Omission Error") << QByteArray("Omission Error") << Tag::Omission;
        QTest::newRow("not-typed") << QByteArray("Not-Typed") << Tag::NotTyped;
        QTest::newRow("omission_error") << QByteArray("omission_error") << Tag::Omission;
        QTest::newRow("add") << QByteArray("add") << Tag::Addition;
        QTest::newRow("capitalization_error") << QByteArray("capitalization_error") << Tag::Capitalization;
    }

    void etypeParse()
    {
        QFETCH(QByteArray, etype);
        QFETCH(Tag, tag);
        QCOMPARE(ScoringPolicy::get_tag_from_etype(etype.toStdString()), tag);
    }

    void etypeWriterRoundTrips()
    {
        QCOMPARE(std::string(ScoringPolicy::error_tag_to_etype(Tag::None)),
                 std::string("substitution_error"));
        QCOMPARE(std::string(ScoringPolicy::error_tag_to_etype(static_cast<Tag>(11))),
                 std::string("substitution_error"));
        for (int value = 1; value <= 10; ++value) {
            const auto tag = static_cast<Tag>(value);
            QCOMPARE(ScoringPolicy::get_tag_from_etype(ScoringPolicy::error_tag_to_etype(tag)), tag);
        }
        QCOMPARE(ScoringPolicy::tier_for_tag(static_cast<Tag>(12)), ScoringPolicy::PairPenaltyTier::Full);
        QVERIFY(ScoringPolicy::is_half_penalty_tier(
            ScoringPolicy::classify_pair("Cat", "cat", EvaluationLanguage::English)));
        QVERIFY(!ScoringPolicy::is_half_penalty_tier(
            ScoringPolicy::classify_pair("cat", "dog", EvaluationLanguage::English)));
    }

    void krutiPredicates()
    {
        QVERIFY(!is_kruti_encoded_token(""));
        QVERIFY(!is_kruti_encoded_token("Hello"));
        QVERIFY(!is_kruti_encoded_token("e-mail,"));
        QVERIFY(is_kruti_encoded_token("gSA"));       // upper case after the first byte
        QVERIFY(is_kruti_encoded_token("d\xC2\xA5")); // a glyph above U+007F
        QVERIFY(is_kruti_encoded_token(kKa));
        QVERIFY(is_english_title_case_only_difference("Hello", "hello"));
        QVERIFY(!is_english_title_case_only_difference("hello", "hello"));
        QVERIFY(!is_english_title_case_only_difference("hEllo", "hello"));
        QVERIFY(!is_english_title_case_only_difference("1a", "1a "));
    }

    void computeErrorsEmptyAndCorrect()
    {
        for (const AlignmentRows &rows :
             {AlignmentRows{}, AlignmentRows{{"a", "a", "correct"}, {"b", "b", "correct"}}}) {
            const ErrorDict errors = ScoringPolicy::compute_errors(rows, {}, EvaluationLanguage::English);
            QCOMPARE(errors.size(), std::size_t(8));
            for (const auto &entry : errors)
                QCOMPARE(entry.second, 0.0);
        }
    }

    void computeErrorsRowPass()
    {
        const AlignmentRows rows{
            {"The", "the", "capitalization_error"},       // half, capitalisation
            {"quick", "quikc", "substitution_error"},     // re-judged: half, spelling
            {"brown", "", "omission_error"},              // full, omission
            {"", "extra", "addition_error"},              // full, addition
            {"fox", "fax", "spelling_error"},             // half, spelling
            {"jumps over", "jumpsover", "spacing_error"}, // half, spacing
            {"the", "dog", "spelling_error"},             // re-judged: full, substitution
            {"lazy", "lazy", "correct"},
            {"dog", "", "omission_error"}, // after the last typed row: free
            {"end", "", "unreached"},
        };
        const ErrorDict errors = ScoringPolicy::compute_errors(rows, {}, EvaluationLanguage::English);
        QCOMPARE(errors.at("full_error_keystrokes"), 15.0);
        QCOMPARE(errors.at("half_error_keystrokes"), 10.0);
        QCOMPARE(errors.at("capitalization_errors"), 1.0);
        QCOMPARE(errors.at("spelling_errors"), 2.0);
        QCOMPARE(errors.at("spacing_errors"), 1.0);
        QCOMPARE(errors.at("substitution_errors"), 1.0);
        QCOMPARE(errors.at("omission_errors"), 1.0);
        QCOMPARE(errors.at("addition_errors"), 1.0);
    }

    void computeErrorsNothingTyped()
    {
        const AlignmentRows rows{{"a", "", "omission_error"}, {"b", "", "omission_error"}};
        const ErrorDict errors = ScoringPolicy::compute_errors(rows, {}, EvaluationLanguage::English);
        QCOMPARE(errors.at("omission_errors"), 2.0);
        QCOMPARE(errors.at("full_error_keystrokes"), 10.0);
    }

    void computeErrorsGroups_data()
    {
        QTest::addColumn<double>("weight");
        QTest::addColumn<MistakeGroupType>("type");
        QTest::addColumn<double>("full");
        QTest::addColumn<double>("half");

        QTest::newRow("retry charged once as half") << 1.0 << MistakeGroupType::Retry << 0.0 << 2.5;
        QTest::newRow("retry with weight 0 is free") << 0.0 << MistakeGroupType::Retry << 0.0 << 0.0;
        QTest::newRow("side-by-side pair charges its rows")
            << 1.0 << MistakeGroupType::SideBySidePair << 10.0 << 0.0;
    }

    void computeErrorsGroups()
    {
        QFETCH(double, weight);
        QFETCH(MistakeGroupType, type);
        QFETCH(double, full);
        QFETCH(double, half);
        const AlignmentRows rows{
            {"quick", "", "omission_error"}, {"", "quikc", "addition_error"}, {"fox", "fox", "correct"}};
        const ErrorDict errors = ScoringPolicy::compute_errors(rows, {makeGroup(type, {0, 1}, weight, 0, 1)},
                                                               EvaluationLanguage::English);
        QCOMPARE(errors.at("full_error_keystrokes"), full);
        QCOMPARE(errors.at("half_error_keystrokes"), half);
    }

    void computeErrorsGroupPairSearch()
    {
        const AlignmentRows rows{{"", "quikc", "addition_error"}, {"quick", "", "omission_error"}};
        // Pair found from the two rows (addition first, omission second).
        ErrorDict errors =
            ScoringPolicy::compute_errors(rows, {makeGroup(MistakeGroupType::DroppedFirstChar, {0, 1}, 0.5)}, EvaluationLanguage::English);
        QCOMPARE(errors.at("spelling_errors"), 1.0);
        QCOMPARE(errors.at("full_error_keystrokes"), 0.0);

        // A retry without anchors is not charged, and its rows are not either.
        errors =
            ScoringPolicy::compute_errors(rows, {makeGroup(MistakeGroupType::Retry, {0, 1}, 1.0)}, EvaluationLanguage::English);
        QCOMPARE(errors.at("full_error_keystrokes") + errors.at("half_error_keystrokes"), 0.0);

        // Anchors out of range fall back to the listed rows; listed indices out of range are ignored.
        errors = ScoringPolicy::compute_errors(rows, {makeGroup(MistakeGroupType::DroppedFirstChar, {7, 0, 1, -3}, 0.5, 9, 1)},
                                               EvaluationLanguage::English);
        QCOMPARE(errors.at("spelling_errors"), 1.0);
    }

    void computeErrorsTailMarks()
    {
        const AlignmentRows rows{{"a", "a", "correct"},
                                 {"bird", "x", "substitution_error"},
                                 {"cat", "", "omission_error"},
                                 {"dog", "yes", "substitution_error"}};
        LogicalMistakeGroup tail = makeGroup(MistakeGroupType::UnfinishedWord, {1}, 0.5);
        tail.tail = true;
        // Group charged by its pair (bird, x); rows 2 and 3 lie in its tail and cost nothing.
        ErrorDict errors = ScoringPolicy::compute_errors(rows, {tail}, EvaluationLanguage::English);
        QCOMPARE(errors.at("full_error_keystrokes"), 5.0);
        QCOMPARE(errors.at("substitution_errors"), 1.0);

        LogicalMistakeGroup jumped = makeGroup(MistakeGroupType::RealignedTail, {1}, 1.0, 2, 3);
        jumped.tail = true;
        jumped.anchor1 = 1;
        // Tail after anchor 2: row 3 free; pair (ref of 2, typed of 3) = (cat, yes): full.
        errors = ScoringPolicy::compute_errors(rows, {jumped}, EvaluationLanguage::English);
        QCOMPARE(errors.at("full_error_keystrokes"), 5.0 + 5.0); // group + row 2 omission
        QCOMPARE(errors.at("omission_errors"), 1.0);

        // The last word moved back onto its meant row (anchor2, after the
        // clean-up the row that holds it) ends the tail there, where the
        // clean-up cut it: a short word typed right that stays listed after
        // it does not make the passage words cut between them left out.
        const AlignmentRows movedBack{{"a", "a", "correct"},
                                      {"bird", "brid", "spelling_error"},
                                      {"cat", "", "unreached"},
                                      {"is", "is", "correct"}};
        LogicalMistakeGroup realigned = makeGroup(MistakeGroupType::RealignedTail, {0, 3}, 1.0, 1);
        realigned.tail = true;
        realigned.anchor1 = 0;
        errors = ScoringPolicy::compute_errors(movedBack, {realigned}, EvaluationLanguage::English);
        QCOMPARE(errors.at("omission_errors"), 0.0);
        QCOMPARE(errors.at("full_error_keystrokes"), 0.0);
    }

    void computeErrorsMissingPairNotCharged()
    {
        const AlignmentRows rows{
            {"a", "", "omission_error"}, {"b", "", "omission_error"}, {"c", "c", "correct"}};
        const ErrorDict errors =
            ScoringPolicy::compute_errors(rows, {makeGroup(MistakeGroupType::DroppedFirstChar, {0, 1}, 0.5)}, EvaluationLanguage::English);
        QCOMPARE(errors.at("full_error_keystrokes") + errors.at("half_error_keystrokes"), 0.0);
    }
};

QTEST_APPLESS_MAIN(TestScoringPolicy)
#include "tst_scoring_policy.moc"
