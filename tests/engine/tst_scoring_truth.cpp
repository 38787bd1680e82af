// Scoring truth: the fair path against the examiner's classes. An examiner
// corpus marked by hand, and a sweep that puts one mistake of each kind at
// every word position of real passages (English and Kruti Dev Hindi). The
// sweep fails when a kind is judged right in fewer positions than its mark;
// the figures of both paths are printed for comparison.
#include "engine/scoring/scoring_policy.h"
#include "engine/text/typing_token_utils.h"
#include "engine/typing_engine_ui.h"

#include "scoring_truth/shown_charge.h"
#include "tools/scoring_cases/compound_shapes.h"
#include "tools/scoring_cases/examiner_corpus.h"
#include "tools/scoring_cases/sweep_passages.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Charge = MistakeCount;

// What methods 2 and 3 count: method 2's wrong and extra typed words and
// missed passage words, method 3's mistakes.
struct MethodCounts
{
    int wrong = 0;
    int extra = 0;
    int missed = 0;
    int mistakes = 0;
    bool operator==(const MethodCounts &other) const
    {
        return wrong == other.wrong && extra == other.extra && missed == other.missed &&
               mistakes == other.mistakes;
    }
};

Charge evaluate(const std::string &reference, const std::string &typed, bool fair,
                EvaluationLanguage language, Charge *shown = nullptr, MethodCounts *methods = nullptr)
{
    qputenv("KL_FAIR_SCORING", fair ? "on" : "off");
    const TypingEvaluationResult result = TypingEngineUI::evaluate(reference, typed, 1.0, language);
    const Charge charge = charged_mistakes(result);
    if (methods != nullptr) {
        const auto count = [&](const char *key) {
            return qRound(result.metrics.value(QLatin1String(key)).toDouble());
        };
        *methods = {count("method2_wrong_words"), count("method2_extra_typed_words"),
                    count("method2_missed_words"), count("method3_total_mistakes")};
    }
    if (shown != nullptr)
        *shown = shown_mistakes(result, typed);
    return charge;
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

// What the policy grades a pair, in the passage's language (Hindi by the
// letters it reads as).
Charge charge_of_pair(const std::string &reference, const std::string &typed, bool english)
{
    const EvaluationLanguage language = english ? EvaluationLanguage::English : EvaluationLanguage::Hindi;
    switch (ScoringPolicy::classify_pair(reference, typed, language)) {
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
             if (charge_of_pair(words[i], other, english).full != 1)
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
        {"transposition with a slip",
         [](const auto &words, std::size_t i, bool english, auto *typed, Charge *expected) {
             // Two words swapped and one of them misspelt (its middle letter
             // dropped; the first word at even positions, the second at odd
             // ones): one transposition and that word's own slip.
             if (i + 1 >= words.size() || words[i] == words[i + 1])
                 return false;
             const std::size_t slipped = i % 2 == 0 ? i : i + 1;
             const std::string &word = words[slipped];
             const std::size_t middle = word.size() / 2;
             if (word.size() < 4 || (english && !std::isalpha(static_cast<unsigned char>(word[middle]))))
                 return false;
             std::string cut = word;
             cut.erase(middle, 1);
             const Charge slip = charge_of_pair(word, cut, english);
             if (slip.half != 1 || slip.full != 0 || cut == words[i] || cut == words[i + 1])
                 return false;
             *typed = words;
             (*typed)[slipped] = cut;
             std::swap((*typed)[i], (*typed)[i + 1]);
             *expected = {0, 2};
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
             *expected = charge_of_pair(word, (*typed)[i], english);
             return true;
         }},
        {"kruti letter and added word",
         [](const auto &words, std::size_t i, bool english, auto *typed, Charge *expected) {
             // The edge letter missing and an extra word typed after it: two
             // mistakes, neither of them a slip of the alignment.
             const std::string &word = words[i];
             if (english || word.size() < 2)
                 return false;
             std::string cut = word;
             if (is_kruti_letter_byte(word.back()))
                 cut.pop_back();
             else if (is_kruti_letter_byte(word.front()))
                 cut.erase(0, 1);
             else
                 return false;
             *typed = words;
             (*typed)[i] = cut;
             typed->insert(typed->begin() + static_cast<long>(i + 1), "xqykc");
             const Charge letter = charge_of_pair(word, cut, english);
             *expected = {1 + letter.full, letter.half};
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
             *expected = charge_of_pair(word, (*typed)[i], english);
             return true;
         }},
    };
    return all;
}

// The share of positions the fair path must judge right, per kind, in
// percent: what the fair path achieves, never below the plain path.
const std::map<std::string, double> kMarks = {
    {"omission", 100},
    {"substitution", 100},
    {"addition", 100},
    {"repetition", 100},
    {"transposition", 100},
    {"spacing", 100},
    {"capitalisation", 100},
    {"edge punctuation", 100},
    {"kruti edge letter", 100},
    {"spelling", 100},
    {"kruti letter and added word", 100},
    {"transposition with a slip", 100},
};

// The share of positions, for every kind, where the shown rows add up to
// what is charged (each mistake shown once, with its charged tier).
const double kRowsAgreeMark = 100.0;

// What methods 2 and 3 count for one mistake of a kind, by their own rules:
// an omitted word is missed, an added or repeated word extra, any other kind
// one wrong typed word (two words typed as one are one wrong word); method 3
// counts it as one mistake. The one two-mistake kind counts both.
MethodCounts method_counts_of_kind(const std::string &kind)
{
    if (kind == "omission")
        return {0, 0, 1, 1};
    if (kind == "addition" || kind == "repetition")
        return {0, 1, 0, 1};
    if (kind == "kruti letter and added word")
        return {1, 1, 0, 2};
    // The transposition's one wrong word and the misspelt word.
    if (kind == "transposition with a slip")
        return {2, 0, 0, 2};
    return {1, 0, 0, 1};
}

// The share of positions, for every kind, where methods 2 and 3 count the
// one mistake as the rule above, when the fair path charged it right.
const double kMethodsAgreeMark = 100.0;

// Transcripts the fair path still judges wrong, with why; a case that starts
// passing fails here until it leaves the list.
const std::map<std::string, const char *> kOpenCases = {
    {"initial left out, the name after the next initial typed twice",
     "C. and R. are one letter apart: read as C. typed R. (a half) and R. typed Das, (1 full and 1 half)"},
    {"words left out, two words right after them typed twice at the stop, the second a slip of the word in "
     "place",
     "the first copy read as typed wrong over the last words left out (office for phone, of for or): 11 full "
     "and 1 half"},
    {"kruti words left out, two words right after them typed twice at the stop, the second a slip of the "
     "word in place",
     "the first copy read as typed wrong over the last words left out (laidZ for fuxe, dj for ds): 8 full "
     "and 1 half"},
};

// The compounds the compound tests type: two to four parts, every hyphen
// the passages use (Kruti Dev's "&" reads "-"; U+2010 and U+2011).
const std::vector<Compound> &compounds_tried()
{
    static const std::vector<Compound> all = {
        {{"well", "known"}, "-", false},
        {{"day", "to", "day"}, "-", false},
        {{"up", "to", "date"}, "-", false},
        {{"face", "to", "face"}, "-", false},
        {{"state", "of", "the", "art"}, "-", false},
        {{"state", "of", "the", "art"}, QStringLiteral("\u2010"), false},
        {{"day", "to", "day"}, QStringLiteral("\u2011"), false},
        {{"vyx", "vyx"}, "&", true},
        {{"de", "ls", "de"}, "&", true},
        {{"dHkh", "u", "dHkh"}, "&", true},
        {{"lkFk", "gh", "lkFk"}, "&", true},
        {{"कम", "से", "कम"}, "-", true},
    };
    return all;
}

// The examiner corpus's case of that name; null where there is none.
const ExaminerCase *corpus_case(const QByteArray &name)
{
    const auto found = std::find_if(std::begin(kExaminerCorpus), std::end(kExaminerCorpus),
                                    [&name](const ExaminerCase &c) { return name == c.name; });
    return found == std::end(kExaminerCorpus) ? nullptr : &*found;
}

// The case evaluated on the fair path or the plain one.
TypingEvaluationResult evaluate_case(const ExaminerCase &c, bool fair)
{
    qputenv("KL_FAIR_SCORING", fair ? "on" : "off");
    return TypingEngineUI::evaluate(c.reference, c.typed, 1.0,
                                    c.hindi ? EvaluationLanguage::Hindi : EvaluationLanguage::English);
}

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
        QTest::addColumn<bool>("hindi");
        for (const ExaminerCase &c : kExaminerCorpus)
            QTest::newRow(c.name) << QByteArray(c.reference) << QByteArray(c.typed) << c.full << c.half
                                  << c.hindi;
    }

    void examinerCorpus()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(int, full);
        QFETCH(int, half);
        QFETCH(bool, hindi);
        const EvaluationLanguage language = hindi ? EvaluationLanguage::Hindi : EvaluationLanguage::English;
        Charge plainShown;
        const Charge plain =
            evaluate(reference.toStdString(), typed.toStdString(), false, language, &plainShown);
        Charge shown;
        const Charge fair = evaluate(reference.toStdString(), typed.toStdString(), true, language, &shown);
        const QByteArray message = QByteArray("fair ") + QByteArray::number(fair.full) + "/" +
                                   QByteArray::number(fair.half) + ", plain " +
                                   QByteArray::number(plain.full) + "/" + QByteArray::number(plain.half) +
                                   ", expected " + QByteArray::number(full) + "/" + QByteArray::number(half);
        // The rows show what is charged, on both paths: each mistake once, at
        // the tier it was charged (Hindi graded by the letters, as the charge
        // is), so the sheets' figures, read from the rows, are the charge's.
        // Checked first: it holds also where the charge itself is still open.
        QVERIFY2(shown == fair, (message + ", shown " + QByteArray::number(shown.full) + "/" +
                                 QByteArray::number(shown.half))
                                    .constData());
        QVERIFY2(plainShown == plain, message.constData());
        const auto open = kOpenCases.find(QTest::currentDataTag());
        if (open != kOpenCases.end())
            QEXPECT_FAIL("", open->second, Continue);
        QVERIFY2((fair == Charge{full, half}), message.constData());
    }

    // The evaluation names the rule of the stop's reading that laid the
    // stop and the choice that took its rows, one examiner row each; the
    // plain path reads no stop.
    void stopRule_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QByteArray>("choice");
        const auto row = [](const char *name, const char *rule, const char *choice) {
            QTest::newRow(name) << QByteArray(name) << QByteArray(rule) << QByteArray(choice);
        };
        // The rules of the reading.
        row("two wrong last words four words before the end", "wrong_words_typed_on", "no_word_added");
        row("word left out, two wrong last words two words before the end", "wrong_words_typed_on",
            "no_word_added");
        row("two wrong last words, the last the start of a word two past its own", "wrong_words_typed_on",
            "reads_better");
        row("word typed twice before a wrong last word near the end", "wrong_words_typed_on", "cheaper");
        row("run of seven typed twice near the end, a wrong word and a slipped last word",
            "words_typed_on_after_the_run", "past_the_pinned_stop");
        row("run of three typed twice at the stop, the last word slipped", "run_typed_twice_at_the_stop",
            "reads_better");
        row("line left out before the stop, a letter left out of the first word after it",
            "slipped_run_further_on", "reads_better");
        row("four-part word typed as its parts, the last part slipped at the stop", "parts_after_the_run",
            "past_the_pinned_stop");
        row("run of seven typed twice near the end, a wrong word at the stop", "last_word_after_the_run",
            "past_the_pinned_stop");
        row("words typed twice before a stop, a later copy of short ones", "after_the_last_run",
            "reads_better");
        row("word added, stopped early", "led_in", "reads_better");
        row("word added, a wrong word, the last cut off on its own and a slip of a word typed before",
            "led_in", "reads_better");
        row("run typed twice, the last word joining the two words after it", "words_joined_after_the_run",
            "reads_better");
        row("word added right before a slipped last word near the end", "wrong_words_typed_on", "cheaper");
        row("word typed twice, the next word's letters swapped at the passage's end", "wrong_words_typed_on",
            "cheaper");
        row("word typed twice before a slipped last word that stands again further on",
            "wrong_words_typed_on", "cheaper");
        row("run of two typed twice at the stop, the last word slipped", "run_typed_twice_at_the_stop",
            "cheaper");
        row("stopped early, no mistake", "none", "kept");
        row("lone last word that begins the word before it", "none", "kept");
        // A word's parts typed at the stop, the last cut off, end on its word.
        row("three-part word typed with spaces, its last part cut off a few words before the end", "led_in",
            "no_word_added");
        // A last word cut off ends on its word only where the stop is read:
        // aligned to the end, the stop's stretch reads the run typed twice.
        row("kruti run of two typed again at the stop after a word beside itself",
            "run_typed_twice_at_the_stop", "row_before_pins");
        // The choices that take a reading's rows.
        row("swap before the last word", "none", "in_place");
        row("line left out, the word after it also the line's first", "after_the_last_run",
            "row_before_pins");
        row("word typed early near the end, stopped before its place", "after_the_last_run", "cheaper");
        row("word thrice, stopped after it", "after_the_last_run", "no_word_added");
        row("run of three typed twice near the end, the last word cut off", "led_in", "tie_broken");
        row("kruti run of four typed twice near the end, the last word cut off", "led_in", "tie_broken");
        row("kruti words typed on in place, their copy further on", "after_the_last_run",
            "moves_a_crossed_row");
        // Not where the crossed row's typed word is laid wrong over the
        // words left out before it.
        row("run of two typed twice after words left out, then a slipped last word", "wrong_words_typed_on",
            "reads_better");
        // The run typed twice at its place after the words left out, not a
        // word typed early with its half slip in place.
        row("words left out, two words right after them typed twice at the stop, the second a slip of the "
            "word in place",
            "run_typed_twice_at_the_stop", "row_before_pins");
        row("kruti words left out, two words right after them typed twice at the stop, the second a slip of "
            "the word in place",
            "run_typed_twice_at_the_stop", "row_before_pins");
    }

    void stopRule()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, rule);
        QFETCH(QByteArray, choice);
        const ExaminerCase *found = corpus_case(name);
        QVERIFY(found);
        const TypingEvaluationResult fair = evaluate_case(*found, true);
        QCOMPARE(QByteArray::fromStdString(fair.stop_rule), rule);
        QCOMPARE(QByteArray::fromStdString(fair.stop_choice), choice);
        const TypingEvaluationResult plain = evaluate_case(*found, false);
        QVERIFY(plain.stop_rule.empty() && plain.stop_choice.empty());
    }

    // The passage word the last typed word is read on, where a slip reads
    // as one of several words: its own, not a word beside it, nor the
    // passage's last.
    void lastWordReadOn_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("passageWord");
        const auto row = [](const char *name, const char *passageWord) {
            QTest::newRow(name) << QByteArray(name) << QString::fromUtf8(passageWord);
        };
        row("word typed twice, the next word's letters swapped at the passage's end", "at");
        row("kruti word typed twice, the next word slipped as the word before it too, at the end", ",d");
        row("last word joining its own word and the next at the stop", "receives a");
        row("word added right before a slipped last word near the end", "staff");
    }

    void lastWordReadOn()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, passageWord);
        const ExaminerCase *found = corpus_case(name);
        QVERIFY(found);
        const TypingEvaluationResult fair = evaluate_case(*found, true);
        QVERIFY(fair.canonical_last_typed_row >= 0 && fair.canonical_last_typed_row < fair.rows.size());
        QCOMPARE(fair.rows.at(fair.canonical_last_typed_row)
                     .toMap()
                     .value(QStringLiteral("reference_word"))
                     .toString(),
                 passageWord);
    }

    // A word of any number of parts joined by hyphens is one slip of spacing
    // and punctuation however its joins are typed: every hyphen a space, one
    // of them a space and the rest hyphens, no mark at all; and words typed
    // joined by hyphens where the passage has spaces. One half, never a full,
    // mid-passage or typed last, in every hyphen form the passages use
    // (Kruti Dev's "&" reads "-"; the Unicode hyphens U+2010 and U+2011).
    // Typed as its parts with one key doubled in one part, whichever, it
    // costs that half and the slip's.
    void compounds_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("hindi");
        QTest::addColumn<int>("half");
        for (const Compound &c : compounds_tried()) {
            QList<CompoundForm> forms = compound_join_forms(c);
            for (int k = 0; k < c.parts.size(); ++k) {
                QStringList slipped = c.parts;
                slipped[k] += slipped[k].back();
                forms.append({c.joined(), slipped.join(QLatin1Char(' '))});
            }
            for (const CompoundForm &form : forms) {
                const int half = form.second.size() > form.first.size() ? 2 : 1;
                const QByteArray tag = (form.first + QStringLiteral(" typed ") + form.second).toUtf8();
                for (const CompoundPlacement &at : compound_placements(c, form))
                    QTest::newRow((tag + ", " + at.where).constData())
                        << at.reference.toUtf8() << at.typed.toUtf8() << c.hindi << half;
            }
        }
    }

    void compounds()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(bool, hindi);
        QFETCH(int, half);
        Charge shown;
        const Charge fair = evaluate(reference.toStdString(), typed.toStdString(), true,
                                     hindi ? EvaluationLanguage::Hindi : EvaluationLanguage::English, &shown);
        const QByteArray message = "fair " + QByteArray::number(fair.full) + "/" +
                                   QByteArray::number(fair.half) + ", shown " +
                                   QByteArray::number(shown.full) + "/" + QByteArray::number(shown.half);
        QVERIFY2((fair == Charge{0, half}), message.constData());
        QVERIFY2(shown == fair, message.constData());
    }

    // Typed as its parts with more than one mistake in them, a compound is
    // still one word: the half of its joins once and each mistake what it
    // costs in a word of its own. Two parts with a key doubled (every two of
    // its parts): three halves; a part left out (each in turn, where two
    // parts or more stay typed; the last one left out at the stop is the
    // word cut off there, a full) or typed twice: a full and the half.
    // Mid-passage, typed last and typed last a few words before the end,
    // one data row per compound.
    void compoundMistakes_data()
    {
        QTest::addColumn<int>("compound");
        for (std::size_t c = 0; c < compounds_tried().size(); ++c)
            QTest::newRow(compounds_tried()[c].joined().toUtf8().constData()) << static_cast<int>(c);
    }

    void compoundMistakes()
    {
        QFETCH(int, compound);
        const Compound &c = compounds_tried()[static_cast<std::size_t>(compound)];
        const int n = static_cast<int>(c.parts.size());
        const auto doubled = [](const QString &part) { return part + part.back(); };
        QList<QPair<QString, Charge>> shapes;
        for (int k = 0; k < n; ++k) {
            for (int l = k + 1; l < n; ++l) {
                QStringList slipped = c.parts;
                slipped[k] = doubled(slipped[k]);
                slipped[l] = doubled(slipped[l]);
                shapes.append({slipped.join(QLatin1Char(' ')), Charge{0, 3}});
            }
            QStringList twice = c.parts;
            twice.insert(k, c.parts[k]);
            shapes.append({twice.join(QLatin1Char(' ')), Charge{1, 1}});
            if (n > 2) {
                QStringList leftOut = c.parts;
                leftOut.removeAt(k);
                shapes.append({leftOut.join(QLatin1Char(' ')), Charge{1, 1}});
            }
        }
        QStringList failures;
        for (const auto &[typedForm, expected] : shapes) {
            for (const CompoundPlacement &at : compound_placements(c, {c.joined(), typedForm})) {
                Charge shown;
                const Charge fair =
                    evaluate(at.reference.toStdString(), at.typed.toStdString(), true,
                             c.hindi ? EvaluationLanguage::Hindi : EvaluationLanguage::English, &shown);
                if (fair != expected || shown != fair)
                    failures << QStringLiteral("%1, %2: fair %3/%4, shown %5/%6, expected %7/%8")
                                    .arg(typedForm, QLatin1String(at.where))
                                    .arg(fair.full)
                                    .arg(fair.half)
                                    .arg(shown.full)
                                    .arg(shown.half)
                                    .arg(expected.full)
                                    .arg(expected.half);
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // Methods 2 and 3 count the mistakes the fair path charged, each once, as
    // their own rules class them: method 2 counts typed words right, wrong or
    // extra and passage words missed (a transposed word is one wrong word, a
    // word split in two is two wrong typed words); method 3 counts one
    // mistake per mistaken row.
    void methodCounts_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("missed");
        QTest::addColumn<int>("mistakes");
        const QByteArray rules = "The new rules give far more power to the states.";
        const QByteArray rain = "The monsoon brought heavy rainfall, and the rivers rose quickly.";
        const QByteArray kruti = "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA";
        const struct
        {
            const char *name;
            QByteArray reference;
            QByteArray typed;
            int right, wrong, extra, missed, mistakes;
        } cases[] = {
            {"omitted word", rules, "The new rules give far power to the states.", 9, 0, 0, 1, 1},
            {"second-to-last omitted", "The vehicle moved at a steady pace.", "The vehicle moved at a pace.",
             6, 0, 0, 1, 1},
            {"added word", rules, "The new rules give far more power to all the states.", 10, 0, 1, 0, 1},
            {"doubled word", "The report was described as complete by the officer.",
             "The report was described described as complete by the officer.", 9, 0, 1, 0, 1},
            {"swapped pair", rules, "The new rules give more far power to the states.", 9, 1, 0, 0, 1},
            {"swap before the last word", "The committee will meet again next week.",
             "The committee will meet again week next.", 6, 1, 0, 0, 1},
            {"split word", rules, "The new rules give far more po wer to the states.", 9, 2, 0, 0, 1},
            {"edge comma missing", rain, "The monsoon brought heavy rainfall and the rivers rose quickly.", 9,
             1, 0, 0, 1},
            {"kruti word omitted", kruti,
             "Hkkjr dk lafo/kku fo'o lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA", 12, 0, 0, 1, 1},
            {"kruti second-to-last omitted", kruti,
             "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls gSA", 12, 0, 0, 1, 1},
            {"kruti swapped pair", kruti,
             "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ,d ls gSA", 12, 1, 0, 0, 1},
            {"kruti doubled word", kruti,
             "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa esa ls ,d gSA", 13, 0, 1, 0, 1},
            {"kruti edge letter dropped", "lHkh ds fy, ;g fu;e ,d leku gSA", "lHkh ds fy ;g fu;e ,d leku gSA",
             7, 1, 0, 0, 1},
            {"kruti space missing", kruti,
             "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esals ,d gSA", 11, 1, 0, 0, 1},
        };
        for (const auto &c : cases)
            QTest::newRow(c.name) << c.reference << c.typed << c.right << c.wrong << c.extra << c.missed
                                  << c.mistakes;
    }

    void methodCounts()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(int, extra);
        QFETCH(int, missed);
        QFETCH(int, mistakes);
        qputenv("KL_FAIR_SCORING", "on");
        const EvaluationLanguage language = QByteArray(QTest::currentDataTag()).startsWith("kruti")
                                                ? EvaluationLanguage::Hindi
                                                : EvaluationLanguage::English;
        const ResultMetricsHash metrics =
            TypingEngineUI::evaluate(reference.toStdString(), typed.toStdString(), 1.0, language).metrics;
        const auto count = [&](const char *key) {
            return qRound(metrics.value(QLatin1String(key)).toDouble());
        };
        QCOMPARE(count("method2_right_words"), right);
        QCOMPARE(count("method2_wrong_words"), wrong);
        QCOMPARE(count("method2_extra_typed_words"), extra);
        QCOMPARE(count("method2_missed_words"), missed);
        QCOMPARE(count("method3_total_mistakes"), mistakes);
        // Every passage word is counted once, whatever the path made of it.
        QCOMPARE(count("method2_total_paragraph_words"), static_cast<int>(reference.split(' ').size()));
    }

    void sweep()
    {
        struct Tally
        {
            int cases = 0;
            int fair = 0;
            int plain = 0;
            int rowsAgree = 0;
            int judged = 0;
            int methodsAgree = 0;
        };
        std::map<std::string, Tally> tallies;
        // KL_TRUTH_VERBOSE=1 lists every position the fair path judges wrong.
        const bool verbose = qEnvironmentVariableIsSet("KL_TRUTH_VERBOSE");
        for (const SweepPassage &passage : kSweepPassages) {
            const std::vector<std::string> words = typing_words_split_utf8(passage.text);
            const std::string reference = join(words);
            const EvaluationLanguage language =
                passage.english ? EvaluationLanguage::English : EvaluationLanguage::Hindi;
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
                    MethodCounts methods;
                    const Charge fair = evaluate(reference, typed, true, language, &shown, &methods);
                    if (shown == fair)
                        ++tally.rowsAgree;
                    if (fair == expected && (expected.full > 0 || expected.half > 0)) {
                        ++tally.judged;
                        if (methods == method_counts_of_kind(kind.name))
                            ++tally.methodsAgree;
                        else if (verbose)
                            qInfo("%s at %zu: methods 2/3 count wrong %d extra %d missed %d mistakes %d: %s",
                                  kind.name, i, methods.wrong, methods.extra, methods.missed,
                                  methods.mistakes, typed.c_str());
                    }
                    if (fair == expected)
                        ++tally.fair;
                    else if (verbose)
                        qInfo("%s at %zu: fair %d/%d, expected %d/%d: %s", kind.name, i, fair.full, fair.half,
                              expected.full, expected.half, typed.c_str());
                    if (evaluate(reference, typed, false, language) == expected)
                        ++tally.plain;
                }
            }
        }
        QStringList failures;
        for (const auto &[name, tally] : tallies) {
            const double fair = 100.0 * tally.fair / tally.cases;
            const double plain = 100.0 * tally.plain / tally.cases;
            qInfo("%-28s %5d positions  fair %6.2f %%  plain %6.2f %%  fair rows agree with the charge %6.2f "
                  "%%  methods 2 and 3 count it once %6.2f %%",
                  name.c_str(), tally.cases, fair, plain, 100.0 * tally.rowsAgree / tally.cases,
                  tally.judged > 0 ? 100.0 * tally.methodsAgree / tally.judged : 100.0);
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
            const double methods = tally.judged > 0 ? 100.0 * tally.methodsAgree / tally.judged : 100.0;
            if (methods < kMethodsAgreeMark)
                failures << QStringLiteral("%1: methods 2 and 3 count once in %2 % < %3 %")
                                .arg(QString::fromStdString(name))
                                .arg(methods)
                                .arg(kMethodsAgreeMark);
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("; "))));
    }
};

QTEST_GUILESS_MAIN(TestScoringTruth)
#include "tst_scoring_truth.moc"
