// A test may stop after any word: every prefix of every shipped passage,
// typed without a mistake, costs nothing on the fair path, and the same
// prefix with one slip just before the stop costs that one slip, however
// often its last words stand again later in the passage.
#include "engine/records/alignment_row_map.h"
#include "engine/scoring/scoring_policy.h"
#include "engine/text/evaluation_language.h"
#include "engine/text/evaluation_text.h"
#include "engine/text/typing_token_utils.h"
#include "engine/typing_engine_ui.h"
#include "foundation/exercise_catalog.h"

#include "scoring_truth/shown_charge.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

#include <cctype>
#include <string>
#include <vector>

namespace {

struct Passage
{
    QString id;
    EvaluationLanguage language;
    std::vector<std::string> words;
};

using Charge = MistakeCount;

// What an evaluation charges, and how its rows read it: each row charged
// with a mistake as "etype typed-word", and the mistakes the rows show.
struct Reading
{
    Charge charge;
    QStringList mistakes;
    Charge shown;
};

std::string join(const std::vector<std::string> &words, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text.push_back(' ');
        text += words[i];
    }
    return text;
}

Reading fair_reading(const std::string &reference, const std::string &typed, EvaluationLanguage language)
{
    const TypingEvaluationResult result = TypingEngineUI::evaluate(reference, typed, 1.0, language);
    Reading reading;
    reading.charge = charged_mistakes(result);
    reading.shown = shown_mistakes(result, typed);
    for (const QVariant &row : result.rows) {
        const QVariantMap map = row.toMap();
        const QString etype = map.value(kRowMapChargedErrorType).toString();
        if (etype != QLatin1String("correct") && etype != QLatin1String("unreached"))
            reading.mistakes << etype + QLatin1Char(' ') + map.value(kRowMapChargedTypedWord).toString();
    }
    return reading;
}

// The word with a letter near its middle typed twice, a one-letter slip the
// policy mostly grades as a half. Empty for a word without an ASCII letter or
// digit.
std::string doubled_letter(const std::string &word)
{
    for (std::size_t offset = 0; offset < word.size(); ++offset) {
        for (const std::size_t at : {word.size() / 2 + offset, word.size() / 2 - offset}) {
            if (at < word.size() && std::isalnum(static_cast<unsigned char>(word[at]))) {
                std::string slipped = word;
                slipped.insert(at, 1, word[at]);
                return slipped;
            }
        }
    }
    return {};
}

// Every `stride`-th prefix (every one with KL_PREFIX_STRIDE=1, which takes a
// few minutes).
std::size_t stride()
{
    bool ok = false;
    const int given = qEnvironmentVariableIntValue("KL_PREFIX_STRIDE", &ok);
    return ok && given > 0 ? static_cast<std::size_t>(given) : 9;
}

} // namespace

class TestStoppingAnywhere : public QObject
{
    Q_OBJECT

    std::vector<Passage> m_passages;

private slots:
    void initTestCase()
    {
        qputenv("KL_FAIR_SCORING", "on");
        ExerciseCatalog catalog;
        const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("exercises");
        QVERIFY2(catalog.load(folder, QString()), qPrintable(catalog.lastError));
        for (const QString &language : {QStringLiteral("english"), QStringLiteral("hindi")}) {
            for (const ExerciseMeta &meta : catalog.entriesForLanguage(language)) {
                const std::optional<QString> body = catalog.loadContent(meta.id);
                QVERIFY2(body, qPrintable(catalog.lastError));
                m_passages.push_back(
                    {meta.id, evaluation_language_for(language),
                     typing_words_split_utf8(prepare_text_for_evaluation_utf8(
                         *body, typing_text_policy_for_language(language), EvaluationTextRole::Passage))});
            }
        }
        QCOMPARE(m_passages.size(), std::size_t{24});
    }
    void cleanupTestCase() { qunsetenv("KL_FAIR_SCORING"); }

    // Kinds of typing that stops after word k: flawless, the last word
    // slipped, the word before the last left out, the two words before the
    // last swapped, the last word typed twice (read as that word added).
    void prefixes()
    {
        enum Kind {
            Flawless,
            LastWordSlipped,
            WordBeforeLastOmitted,
            SwapBeforeLast,
            LastWordTwice,
            KindCount
        };
        const char *names[KindCount] = {"flawless", "last word slipped", "word before the last omitted",
                                        "two words before the last swapped", "last word typed twice"};
        int tried[KindCount] = {};
        int wrong[KindCount] = {};
        // Stops whose rows do not show what is charged.
        int shownWrong = 0;
        // Stops where the word typed twice reads as well as a one-letter slip
        // of the next passage word ("and and" for "and any"): a half.
        int readAsSlip = 0;
        QStringList failures;
        const std::size_t step = stride();
        for (const Passage &passage : m_passages) {
            const std::string reference = join(passage.words, passage.words.size());
            for (std::size_t k = 1 + (passage.words.size() % step); k <= passage.words.size(); k += step) {
                for (int kind = Flawless; kind < KindCount; ++kind) {
                    std::vector<std::string> typed(passage.words.begin(), passage.words.begin() + k);
                    Charge expected;
                    QStringList expectedMistakes; // checked where given
                    if (kind == LastWordSlipped) {
                        typed.back() = doubled_letter(typed.back());
                        // Hindi is graded by the letters a key types: a
                        // doubled key may make a word of other letters.
                        if (typed.back().empty() ||
                            !ScoringPolicy::is_half_penalty_tier(ScoringPolicy::classify_pair(
                                passage.words[k - 1], typed.back(), passage.language)))
                            continue;
                        expected = {0, 1};
                    } else if (kind == WordBeforeLastOmitted) {
                        // Typing the last word where the one before it stands
                        // must not read as a cheaper slip of that word.
                        if (k < 2 ||
                            ScoringPolicy::classify_pair(typed[k - 2], typed[k - 1], passage.language) !=
                                ScoringPolicy::PairPenaltyTier::Full)
                            continue;
                        typed.erase(typed.end() - 2);
                        expected = {1, 0};
                    } else if (kind == SwapBeforeLast) {
                        // Where a swapped word stands beside its twin ("in
                        // Calcutta in September" typed "in in Calcutta
                        // September"), a word typed twice and one left out
                        // reads as well as a swap.
                        const auto twin = [&typed, k](std::size_t at) {
                            return at < k && (typed[at] == typed[k - 3] || typed[at] == typed[k - 2]);
                        };
                        if (k < 3 || typed[k - 3] == typed[k - 2] || (k >= 4 && twin(k - 4)) || twin(k - 1))
                            continue;
                        std::swap(typed[k - 3], typed[k - 2]);
                        expected = {0, 1};
                    } else if (kind == LastWordTwice) {
                        // One word added, wherever that word stands again
                        // (unless the passage itself repeats it next: "ckj
                        // ckj", बार बार).
                        if (k < passage.words.size() && passage.words[k] == typed.back())
                            continue;
                        typed.push_back(typed.back());
                        expected = {1, 0};
                        expectedMistakes
                            << QStringLiteral("addition_error ") + QString::fromStdString(typed.back());
                    }
                    ++tried[kind];
                    const Reading reading =
                        fair_reading(reference, join(typed, typed.size()), passage.language);
                    const Charge &charge = reading.charge;
                    if (reading.shown != charge) {
                        ++shownWrong;
                        failures << QStringLiteral("%1 %2 after %3 words: rows show %4 full, %5 half; "
                                                   "charged %6 full, %7 half")
                                        .arg(passage.id, names[kind])
                                        .arg(k)
                                        .arg(reading.shown.full)
                                        .arg(reading.shown.half)
                                        .arg(charge.full)
                                        .arg(charge.half);
                    }
                    if (charge.full == expected.full && charge.half == expected.half &&
                        (expectedMistakes.isEmpty() || reading.mistakes == expectedMistakes))
                        continue;
                    if (kind == LastWordTwice && k < passage.words.size() && charge.full == 0 &&
                        charge.half == 1 &&
                        ScoringPolicy::is_half_penalty_tier(
                            ScoringPolicy::classify_pair(passage.words[k], typed.back(), passage.language))) {
                        ++readAsSlip;
                        continue;
                    }
                    ++wrong[kind];
                    const std::vector<std::string> ending(
                        typed.end() - std::min<std::size_t>(typed.size(), 4), typed.end());
                    failures << QStringLiteral("%1 %2 after %3 words (\"...%4\"): %5 full, %6 half (%7)")
                                    .arg(passage.id, names[kind])
                                    .arg(k)
                                    .arg(QString::fromStdString(join(ending, ending.size())))
                                    .arg(charge.full)
                                    .arg(charge.half)
                                    .arg(reading.mistakes.join(QLatin1String(", ")));
                }
            }
        }
        for (int kind = Flawless; kind < KindCount; ++kind)
            qInfo("%-34s %5d prefixes, %d charged or read wrong", names[kind], tried[kind], wrong[kind]);
        qInfo("last word typed twice, read as a slip of the next word: %d", readAsSlip);
        qInfo("rows that do not show the charge: %d", shownWrong);
        if (qEnvironmentVariableIsSet("KL_PREFIX_STRIDE")) {
            for (const QString &failure : failures)
                qInfo("%s", qPrintable(failure));
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 12).join(QLatin1String("; "))));
    }
};

QTEST_GUILESS_MAIN(TestStoppingAnywhere)
#include "tst_stopping_anywhere.moc"
