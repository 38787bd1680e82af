// Scoring truth: the fair path against the examiner's classes. An examiner
// corpus marked by hand, and a sweep that puts one mistake of each kind at
// every word position of real passages (English and Kruti Dev Hindi). The
// sweep fails when a kind is judged right in fewer positions than its mark;
// the figures of both paths are printed for comparison.
#include "engine/scoring/scoring_policy.h"
#include "engine/typing_engine_ui.h"

#include "scoring_truth/examiner_corpus.h"
#include "scoring_truth/sweep_passages.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

struct Charge
{
    int full = 0;
    int half = 0;
    bool operator==(const Charge &other) const { return full == other.full && half == other.half; }
};

Charge evaluate(const std::string &reference, const std::string &typed, bool fair, Charge *shown = nullptr)
{
    qputenv("KL_FAIR_SCORING", fair ? "on" : "off");
    const TypingEvaluationResult result = TypingEngineUI::evaluate(reference, typed, 1.0);
    Charge charge;
    charge.full = qRound(result.metrics.value(QStringLiteral("full_error_keystrokes")).toDouble() / 5.0);
    charge.half = qRound(result.metrics.value(QStringLiteral("half_error_keystrokes")).toDouble() / 2.5);
    if (shown != nullptr) {
        // What the rows show: the shown rows by their tier.
        *shown = Charge{};
        for (const QVariant &row : result.rows) {
            const QVariantMap map = row.toMap();
            if (map.value(QStringLiteral("visibility")).toString() != QLatin1String("Show"))
                continue;
            const QString tier = map.value(QStringLiteral("penalty_tier")).toString();
            if (tier == QLatin1String("Full"))
                ++shown->full;
            else if (tier == QLatin1String("Half"))
                ++shown->half;
        }
    }
    return charge;
}

std::vector<std::string> split(const std::string &text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

std::string join(const std::vector<std::string> &words)
{
    std::string text;
    for (const std::string &word : words) {
        if (!text.empty())
            text.push_back(' ');
        text += word;
    }
    return text;
}

Charge charge_of_pair(const std::string &reference, const std::string &typed)
{
    switch (ScoringPolicy::classify_pair(reference, typed)) {
    case ScoringPolicy::PairPenaltyTier::NoPenalty:
        return {0, 0};
    case ScoringPolicy::PairPenaltyTier::Full:
        return {1, 0};
    default:
        return {0, 1};
    }
}

bool is_kruti_letter_byte(char c)
{
    return std::string(",;'\"?.):").find(c) != std::string::npos;
}

bool is_english_punctuation(char c)
{
    return std::string(",.;:").find(c) != std::string::npos;
}

// One mistake made at word i: the typed words and the charge it is worth,
// or false when the kind does not apply there.
using Mistake = std::function<bool(const std::vector<std::string> &words, std::size_t i, bool english,
                                   std::vector<std::string> *typed, Charge *expected)>;

struct Kind
{
    const char *name;
    Mistake make;
};

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> all = {
        {"omission",
         [](const auto &words, std::size_t i, bool, auto *typed, Charge *expected) {
             // Leaving out the last word is stopping early.
             if (i + 1 >= words.size())
                 return false;
             *typed = words;
             typed->erase(typed->begin() + static_cast<long>(i));
             *expected = {1, 0};
             return true;
         }},
        {"substitution",
         [](const auto &words, std::size_t i, bool english, auto *typed, Charge *expected) {
             const std::string other = english ? "zebra" : "xqykc";
             if (charge_of_pair(words[i], other).full != 1)
                 return false;
             *typed = words;
             (*typed)[i] = other;
             *expected = {1, 0};
             return true;
         }},
        {"addition",
         [](const auto &words, std::size_t i, bool english, auto *typed, Charge *expected) {
             *typed = words;
             typed->insert(typed->begin() + static_cast<long>(i), english ? "zebra" : "xqykc");
             *expected = {1, 0};
             return true;
         }},
        {"repetition",
         [](const auto &words, std::size_t i, bool, auto *typed, Charge *expected) {
             *typed = words;
             typed->insert(typed->begin() + static_cast<long>(i), words[i]);
             *expected = {1, 0};
             return true;
         }},
        {"transposition",
         [](const auto &words, std::size_t i, bool, auto *typed, Charge *expected) {
             if (i + 1 >= words.size() || words[i] == words[i + 1])
                 return false;
             *typed = words;
             std::swap((*typed)[i], (*typed)[i + 1]);
             *expected = {0, 1};
             return true;
         }},
        {"spacing",
         [](const auto &words, std::size_t i, bool, auto *typed, Charge *expected) {
             if (i + 1 >= words.size())
                 return false;
             *typed = words;
             (*typed)[i] += (*typed)[i + 1];
             typed->erase(typed->begin() + static_cast<long>(i + 1));
             *expected = {0, 1};
             return true;
         }},
        {"capitalisation",
         [](const auto &words, std::size_t i, bool english, auto *typed, Charge *expected) {
             const char first = words[i][0];
             if (!english || first < 'a' || first > 'z')
                 return false;
             *typed = words;
             (*typed)[i][0] = static_cast<char>(first - 'a' + 'A');
             *expected = {0, 1};
             return true;
         }},
        {"edge punctuation",
         [](const auto &words, std::size_t i, bool english, auto *typed, Charge *expected) {
             const std::string &word = words[i];
             if (!english || word.size() < 2 || !is_english_punctuation(word.back()))
                 return false;
             *typed = words;
             (*typed)[i].pop_back();
             *expected = {0, 1};
             return true;
         }},
        {"kruti edge letter",
         [](const auto &words, std::size_t i, bool english, auto *typed, Charge *expected) {
             const std::string &word = words[i];
             if (english || word.size() < 2)
                 return false;
             *typed = words;
             if (is_kruti_letter_byte(word.back()))
                 (*typed)[i].pop_back();
             else if (is_kruti_letter_byte(word.front()))
                 (*typed)[i].erase(0, 1);
             else
                 return false;
             *expected = charge_of_pair(word, (*typed)[i]);
             return true;
         }},
        {"spelling",
         [](const auto &words, std::size_t i, bool english, auto *typed, Charge *expected) {
             const std::string &word = words[i];
             if (word.size() < 4)
                 return false;
             const std::size_t middle = word.size() / 2;
             if (english && !std::isalpha(static_cast<unsigned char>(word[middle])))
                 return false;
             *typed = words;
             (*typed)[i].erase(middle, 1);
             *expected = charge_of_pair(word, (*typed)[i]);
             return true;
         }},
    };
    return all;
}

// The share of positions the fair path must judge right, per kind, in
// percent: what the fair path achieves, never below the plain path.
const std::map<std::string, double> kMarks = {
    {"omission", 100},          {"substitution", 99.52}, {"addition", 100},       {"repetition", 100},
    {"transposition", 99.28},   {"spacing", 100},        {"capitalisation", 100}, {"edge punctuation", 100},
    {"kruti edge letter", 100}, {"spelling", 100},
};

// The share of positions, for every kind, where the shown rows add up to
// what is charged (each mistake shown once, with its charged tier).
const double kRowsAgreeMark = 100.0;

// Transcripts the fair path still judges wrong, with why; a case that starts
// passing fails here until it leaves the list.
const std::map<std::string, const char *> kOpenCases = {};

} // namespace

class TestScoringTruth : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { qunsetenv("KL_FAIR_SCORING"); }

    void examinerCorpus_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<int>("full");
        QTest::addColumn<int>("half");
        for (const ExaminerCase &c : kExaminerCorpus)
            QTest::newRow(c.name) << QByteArray(c.reference) << QByteArray(c.typed) << c.full << c.half;
    }

    void examinerCorpus()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(int, full);
        QFETCH(int, half);
        const Charge plain = evaluate(reference.toStdString(), typed.toStdString(), false);
        const Charge fair = evaluate(reference.toStdString(), typed.toStdString(), true);
        const QByteArray message = QByteArray("fair ") + QByteArray::number(fair.full) + "/" +
                                   QByteArray::number(fair.half) + ", plain " +
                                   QByteArray::number(plain.full) + "/" + QByteArray::number(plain.half) +
                                   ", expected " + QByteArray::number(full) + "/" + QByteArray::number(half);
        const auto open = kOpenCases.find(QTest::currentDataTag());
        if (open != kOpenCases.end())
            QEXPECT_FAIL("", open->second, Continue);
        QVERIFY2((fair == Charge{full, half}), message.constData());
    }

    void sweep()
    {
        struct Tally
        {
            int cases = 0;
            int fair = 0;
            int plain = 0;
            int rowsAgree = 0;
        };
        std::map<std::string, Tally> tallies;
        // KL_TRUTH_VERBOSE=1 lists every position the fair path judges wrong.
        const bool verbose = qEnvironmentVariableIsSet("KL_TRUTH_VERBOSE");
        for (const SweepPassage &passage : kSweepPassages) {
            const std::vector<std::string> words = split(passage.text);
            const std::string reference = join(words);
            for (const Kind &kind : kinds()) {
                for (std::size_t i = 0; i < words.size(); ++i) {
                    std::vector<std::string> typedWords;
                    Charge expected;
                    if (!kind.make(words, i, passage.english, &typedWords, &expected))
                        continue;
                    const std::string typed = join(typedWords);
                    Tally &tally = tallies[kind.name];
                    ++tally.cases;
                    Charge shown;
                    const Charge fair = evaluate(reference, typed, true, &shown);
                    if (shown == fair)
                        ++tally.rowsAgree;
                    if (fair == expected)
                        ++tally.fair;
                    else if (verbose)
                        qInfo("%s at %zu: fair %d/%d, expected %d/%d: %s", kind.name, i, fair.full, fair.half,
                              expected.full, expected.half, typed.c_str());
                    if (evaluate(reference, typed, false) == expected)
                        ++tally.plain;
                }
            }
        }
        QStringList failures;
        for (const auto &[name, tally] : tallies) {
            const double fair = 100.0 * tally.fair / tally.cases;
            const double plain = 100.0 * tally.plain / tally.cases;
            qInfo("%-18s %5d positions  fair %6.2f %%  plain %6.2f %%  fair rows agree with the charge %6.2f "
                  "%%",
                  name.c_str(), tally.cases, fair, plain, 100.0 * tally.rowsAgree / tally.cases);
            if (std::round(fair * 100.0) / 100.0 < kMarks.at(name))
                failures << QStringLiteral("%1: %2 % < %3 %")
                                .arg(QString::fromStdString(name))
                                .arg(fair)
                                .arg(kMarks.at(name));
        }
        for (const auto &[name, tally] : tallies) {
            const double agree = 100.0 * tally.rowsAgree / tally.cases;
            if (agree < kRowsAgreeMark)
                failures << QStringLiteral("%1: rows agree in %2 % < %3 %")
                                .arg(QString::fromStdString(name))
                                .arg(agree)
                                .arg(kRowsAgreeMark);
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("; "))));
    }
};

QTEST_GUILESS_MAIN(TestScoringTruth)
#include "tst_scoring_truth.moc"
