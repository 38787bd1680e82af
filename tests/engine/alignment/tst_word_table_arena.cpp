// The word table's memory: kept after an evaluation for the next one, within
// a limit, and the table filled alike from new and from reused memory.
#include "engine/alignment/typing_engine_core.h"
#include "engine/alignment/word_table_arena.h"

#include <QtTest>

#include <string>

namespace {

// A passage and a typed copy with a slip every fifth word: a table of about
// 400 x 400 cells, over a megabyte of costs.
std::pair<std::string, std::string> passage_and_copy()
{
    std::string reference;
    std::string typed;
    for (int i = 0; i < 400; ++i) {
        const std::string word = "word" + std::to_string(i % 37) + "x" + std::to_string(i % 11);
        reference += word + ' ';
        typed += (i % 5 == 0 ? word.substr(1) : word) + ' ';
    }
    return {reference, typed};
}

} // namespace

class TestWordTableArena : public QObject
{
    Q_OBJECT

private slots:
    void nextEvaluationReusesTheTable()
    {
        const auto [reference, typed] = passage_and_copy();
        TypingEngineCore first(reference, typed, 1.0, EvaluationLanguage::English);
        const double *cells = first.word_dp().cost.data();
        QVERIFY(first.word_dp().cost.size() * sizeof(double) >= word_table_arena::kLargeBlockBytes);
        const std::vector<double> costs(first.word_dp().cost.begin(), first.word_dp().cost.end());
        const std::size_t rows = first.get_alignment().size();
        first.release_word_table();
        QVERIFY(word_table_arena::retained_bytes() >= costs.size() * sizeof(double));

        // Another table in the same memory, then the first again: the same
        // memory, filled with the first table's costs.
        TypingEngineCore other(reference, reference, 1.0, EvaluationLanguage::English);
        QCOMPARE(other.word_dp().cost.data(), cells);
        QVERIFY(!std::equal(costs.begin(), costs.end(), other.word_dp().cost.begin()));
        other.release_word_table();
        TypingEngineCore again(reference, typed, 1.0, EvaluationLanguage::English);
        QCOMPARE(again.word_dp().cost.data(), cells);
        QVERIFY(std::equal(costs.begin(), costs.end(), again.word_dp().cost.begin()));
        QCOMPARE(again.get_alignment().size(), rows);
    }

    void blocksPastTheLimitAreGivenBack()
    {
        const std::size_t small = word_table_arena::kLargeBlockBytes / 2;
        void *heap = word_table_arena::allocate(small);
        word_table_arena::deallocate(heap, small);

        const std::size_t huge = 64u * 1024 * 1024;
        void *block = word_table_arena::allocate(huge);
        static_cast<char *>(block)[huge - 1] = 1;
        word_table_arena::deallocate(block, huge);
        QVERIFY(word_table_arena::retained_bytes() < huge);
    }
};

QTEST_APPLESS_MAIN(TestWordTableArena)
#include "tst_word_table_arena.moc"
