// What an evaluation keeps of its words while it runs: the reading of a
// Kruti Dev word, once per word, the same as read afresh, and nothing once the
// evaluation's scope closes.
#include "engine/text/evaluation_language.h"

#include <QtTest>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> kWords = {"Hkkjr", "ds", "Hkkjr", "ds", "lafo/kku"};

std::vector<std::string> readings(EvaluationLanguage language)
{
    std::vector<std::string> read;
    for (const std::string &word : kWords)
        read.push_back(word_reading(word, language));
    return read;
}

} // namespace

class TestEvaluationMemo : public QObject
{
    Q_OBJECT

private slots:
    void readsEachKrutiWordOnceWhileTheScopeIsOpen()
    {
        const std::vector<std::string> afresh = readings(EvaluationLanguage::Hindi);
        QVERIFY(afresh[0] != kWords[0]); // read into Devanagari
        QCOMPARE(WordReadingMemo::size(), std::size_t{0});
        {
            const EvaluationMemoScope evaluation;
            QCOMPARE(readings(EvaluationLanguage::Hindi), afresh);
            QCOMPARE(readings(EvaluationLanguage::Hindi), afresh); // from the memo
            QCOMPARE(WordReadingMemo::size(), std::size_t{3});
            readings(EvaluationLanguage::English); // English words read as they stand
            {
                const EvaluationMemoScope stage; // shares the evaluation's
                QCOMPARE(readings(EvaluationLanguage::Hindi), afresh);
            }
            QCOMPARE(WordReadingMemo::size(), std::size_t{3});
        }
        QCOMPARE(WordReadingMemo::size(), std::size_t{0});
        QCOMPARE(readings(EvaluationLanguage::Hindi), afresh);
        QCOMPARE(WordReadingMemo::size(), std::size_t{0});
    }
};

QTEST_APPLESS_MAIN(TestEvaluationMemo)
#include "tst_evaluation_memo.moc"
