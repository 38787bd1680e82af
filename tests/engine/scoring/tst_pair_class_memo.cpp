// The policy's word-pair kinds, memoised while an evaluation runs: the memo
// answers as the policy does, keeps pairs and languages apart, and holds
// nothing once the evaluation's scope closes.
#include "engine/scoring/pair_class_memo.h"
#include "engine/scoring/scoring_policy.h"

#include <QtTest>

#include <tuple>
#include <vector>

namespace {

using Tag = ScoringPolicy::ErrorTag;

struct Pair
{
    std::string reference;
    std::string typed;
    EvaluationLanguage language;
};

// Pairs whose kinds differ although their bytes run together alike
// ("cat"+"bat", "ca"+"tbat") or only their language differs (in Kruti Dev
// "S" and "s" are other letters, not another case).
const std::vector<Pair> kPairs = {
    {"cat", "bat", EvaluationLanguage::English},
    {"ca", "tbat", EvaluationLanguage::English},
    {"gS", "gs", EvaluationLanguage::English},
    {"gS", "gs", EvaluationLanguage::Hindi},
    {"to gether", "together", EvaluationLanguage::English},
    {"Hello", "hello", EvaluationLanguage::English},
    {"dk;Z", "dk;Z", EvaluationLanguage::Hindi},
    {"", "cat", EvaluationLanguage::English},
};

std::vector<Tag> tags_of_pairs()
{
    std::vector<Tag> tags;
    for (const Pair &pair : kPairs)
        tags.push_back(ScoringPolicy::get_tag_from_pair(pair.reference, pair.typed, pair.language));
    return tags;
}

} // namespace

class TestPairClassMemo : public QObject
{
    Q_OBJECT

private slots:
    void answersAsThePolicyDoes()
    {
        const std::vector<Tag> unmemoised = tags_of_pairs();
        QCOMPARE(unmemoised[2] == unmemoised[3], false); // the language is part of the pair
        QCOMPARE(unmemoised[0] == unmemoised[1], false); // so are the word boundaries

        const EvaluationMemoScope scope;
        QCOMPARE(tags_of_pairs(), unmemoised);
        QCOMPARE(tags_of_pairs(), unmemoised); // the second time from the memo
    }

    void holdsEachPairOnceWhileTheScopeIsOpen()
    {
        QCOMPARE(PairClassMemo::size(), std::size_t{0});
        {
            const EvaluationMemoScope evaluation;
            tags_of_pairs();
            // Equal and empty words need no memo.
            const std::size_t distinct = kPairs.size() - 2;
            QCOMPARE(PairClassMemo::size(), distinct);
            {
                const EvaluationMemoScope inner; // a stage's own scope shares the evaluation's
                tags_of_pairs();
                QCOMPARE(PairClassMemo::size(), distinct);
            }
            QCOMPARE(PairClassMemo::size(), distinct);
        }
        QCOMPARE(PairClassMemo::size(), std::size_t{0});
        tags_of_pairs();
        QCOMPARE(PairClassMemo::size(), std::size_t{0});
    }
};

QTEST_APPLESS_MAIN(TestPairClassMemo)
#include "tst_pair_class_memo.moc"
