#pragma once

// The passages of every shipped exercise as the program reads them (English,
// and Hindi in Kruti Dev), and what the fair path makes of a transcript typed
// against one: its charge and its rows, for the sweeps that type slips into
// them.
#include "engine/records/alignment_row_map.h"
#include "engine/text/evaluation_language.h"
#include "engine/text/evaluation_text.h"
#include "engine/text/typing_token_utils.h"
#include "engine/typing_engine_ui.h"
#include "foundation/exercise_catalog.h"
#include "shown_charge.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

struct ShippedPassage
{
    QString id;
    EvaluationLanguage language;
    std::vector<std::string> words;
};

// Every shipped exercise, English first; an empty list and `error` set when
// the exercises beside the test cannot be read.
inline std::vector<ShippedPassage> load_shipped_passages(QString *error)
{
    std::vector<ShippedPassage> passages;
    ExerciseCatalog catalog;
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("exercises");
    if (!catalog.load(folder, QString())) {
        *error = catalog.lastError;
        return {};
    }
    for (const QString &language : {QStringLiteral("english"), QStringLiteral("hindi")}) {
        for (const ExerciseMeta &meta : catalog.entriesForLanguage(language)) {
            const std::optional<QString> body = catalog.loadContent(meta.id);
            if (!body) {
                *error = catalog.lastError;
                return {};
            }
            passages.push_back(
                {meta.id, evaluation_language_for(language),
                 typing_words_split_utf8(prepare_text_for_evaluation_utf8(
                     *body, typing_text_policy_for_language(language), EvaluationTextRole::Passage))});
        }
    }
    return passages;
}

// What a sweep types into: every shipped passage, read on the fair path,
// which stays switched on, whatever the environment says, for as long as the
// sweep lives.
class ShippedPassageSweep
{
public:
    ShippedPassageSweep() { qputenv("KL_FAIR_SCORING", "on"); }
    ~ShippedPassageSweep() { qunsetenv("KL_FAIR_SCORING"); }
    ShippedPassageSweep(const ShippedPassageSweep &) = delete;
    ShippedPassageSweep &operator=(const ShippedPassageSweep &) = delete;

    // Reads the passages: false, with the error saying why, unless all 24
    // shipped ones were read.
    bool load()
    {
        passages = load_shipped_passages(&error);
        if (error.isEmpty() && passages.size() != 24)
            error = QStringLiteral("%1 shipped passages, not 24").arg(passages.size());
        return error.isEmpty();
    }

    // A sweep's data rows, one per passage, named by its id: each passage
    // swept has a watchdog of its own.
    void add_passage_rows() const
    {
        QTest::addColumn<int>("passage");
        for (std::size_t i = 0; i < passages.size(); ++i)
            QTest::newRow(qPrintable(passages[i].id)) << static_cast<int>(i);
    }

    // The passage of the data row being run (add_passage_rows), and its
    // index in `passages`.
    std::size_t row_passage_index() const
    {
        return static_cast<std::size_t>(*static_cast<const int *>(QTest::qData("passage", QMetaType::Int)));
    }
    const ShippedPassage &row_passage() const { return passages.at(row_passage_index()); }

    std::vector<ShippedPassage> passages;
    QString error;
};

// The word with a letter near its middle typed twice, a one-letter slip the
// policy mostly grades as a half. Empty for a word without an ASCII letter or
// digit.
inline std::string doubled_letter(const std::string &word)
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

// The slips the sweeps type into a word: a key typed twice, the last letter
// left out ("form" for "forms"), a capital (English), a wrong word.
enum class WordSlip { OneKey, LetterMissing, Capital, WrongWord };
constexpr WordSlip kWordSlips[] = {WordSlip::OneKey, WordSlip::LetterMissing, WordSlip::Capital,
                                   WordSlip::WrongWord};

// The word with `slip` typed into it; empty where the slip does not fit it.
inline std::string slipped_word(const std::string &word, WordSlip slip, EvaluationLanguage language)
{
    switch (slip) {
    case WordSlip::OneKey:
        return doubled_letter(word);
    case WordSlip::LetterMissing: {
        const QString text = QString::fromStdString(word);
        return text.size() >= 4 ? text.chopped(1).toStdString() : std::string();
    }
    case WordSlip::Capital:
        if (language == EvaluationLanguage::Hindi || word.empty() ||
            !std::islower(static_cast<unsigned char>(word[0])))
            return {};
        return static_cast<char>(std::toupper(static_cast<unsigned char>(word[0]))) + word.substr(1);
    case WordSlip::WrongWord:
        return "qzxv";
    }
    return {};
}

// The first half of a word's characters (at least one left out), empty for
// a word too short to cut.
inline std::string cut_off(const std::string &word)
{
    const QString text = QString::fromStdString(word);
    if (text.size() < 3)
        return {};
    return text.left(text.size() / 2).toStdString();
}

// The words with word w typed `early` places before its own, the words it
// is typed before each one place on.
inline std::vector<std::string> word_typed_early(const std::vector<std::string> &words, std::size_t w,
                                                 std::size_t early)
{
    const std::size_t from = w - early;
    std::vector<std::string> moved(words.begin(), words.begin() + static_cast<long>(from));
    moved.push_back(words[w]);
    moved.insert(moved.end(), words.begin() + static_cast<long>(from), words.begin() + static_cast<long>(w));
    moved.insert(moved.end(), words.begin() + static_cast<long>(w + 1), words.end());
    return moved;
}

// Words drawn from a generated passage's vocabulary, never the word drawn
// just before: a flawless "so so" is read on its own, apart from them.
class WordDraw
{
public:
    WordDraw(const std::vector<std::string> &vocabulary, std::mt19937 &random)
        : m_vocabulary(vocabulary), m_random(random)
    {
    }
    std::string operator()()
    {
        std::string drawn;
        do
            drawn = m_vocabulary[m_random() % m_vocabulary.size()];
        while (drawn == m_previous);
        m_previous = drawn;
        return drawn;
    }

private:
    const std::vector<std::string> &m_vocabulary;
    std::mt19937 &m_random;
    std::string m_previous;
};

// Shapes near the end of one passage that a run-typed-twice sweep counts, to
// take every n-th of them across the passages: 15 stops, 6 run lengths, 9
// words after, 6 last words.
constexpr std::size_t kRunAtTheStopShapes = 15 * 6 * 9 * (2 + std::size(kWordSlips));

// Runs of words typed twice just before the stop, over one passage:
// `read(p, k, stop, last)` for the run of k words from passage word p typed
// again and the typing stopped at passage word `stop`, its last word typed
// `last` (empty: typed right). Mid-passage at every `step`-th place and at
// every 5th of the last 30 words, runs of 3 to 13 words, 0 to 8 words after
// them; near the end, stops 1 to 15 words short of it, runs of 3 to 8 words,
// the last word right, cut off or with each slip, every `endStep`-th shape
// counted on from `shape` (the passages before it took the shapes before).
template <typename Read>
void runs_typed_twice_at_the_stop(const ShippedPassage &passage, std::size_t step, std::size_t endStep,
                                  std::size_t shape, const Read &read)
{
    const std::vector<std::string> &words = passage.words;
    std::vector<std::size_t> places;
    for (std::size_t p = 1 + words.size() % step; p + 13 + 8 + 30 < words.size(); p += step)
        places.push_back(p);
    for (std::size_t p = words.size() - 30; p + 3 <= words.size(); p += 5)
        places.push_back(p);
    for (const std::size_t p : places) {
        for (std::size_t k = 3; k <= 13; k += 2) {
            for (std::size_t after = 0; after <= 8 && p + k + after <= words.size(); ++after)
                read(p, k, p + k + after - 1, std::string());
        }
    }
    for (std::size_t shortOf = 1; shortOf <= 15; ++shortOf) {
        const std::size_t stop = words.size() - 1 - shortOf;
        for (std::size_t k = 3; k <= 8; ++k) {
            for (std::size_t after = 0; after <= 8; ++after) {
                // The last word clean, cut off, or with one of the slips.
                for (std::size_t kind = 0; kind < 2 + std::size(kWordSlips); ++kind) {
                    if (shape++ % endStep != 0 || stop + 1 < k + after + 1)
                        continue;
                    const std::string last =
                        kind == 0   ? words[stop]
                        : kind == 1 ? cut_off(words[stop])
                                    : slipped_word(words[stop], kWordSlips[kind - 2], passage.language);
                    if (!last.empty())
                        read(stop + 1 - k - after, k, stop, kind == 0 ? std::string() : last);
                }
            }
        }
    }
}

// A sweep's step through a passage: the environment variable's value when it
// is a positive number, else `otherwise`.
inline std::size_t sweep_stride(const char *variable, std::size_t otherwise)
{
    bool ok = false;
    const int given = qEnvironmentVariableIntValue(variable, &ok);
    return ok && given > 0 ? static_cast<std::size_t>(given) : otherwise;
}

using FairCharge = MistakeCount;

// What the fair path charges a transcript (the evaluation's full and half
// mistakes) and how its rows read.
struct FairReading
{
    FairCharge charge;
    // What the rows show, as the result sheets count them.
    FairCharge shown;
    // Each row charged with a mistake, as "etype typed-word" (the row as the
    // groups charged it).
    QStringList mistakes;
    QList<QVariant> rows;
};

inline FairReading fair_reading(const std::string &reference, const std::string &typed,
                                EvaluationLanguage language)
{
    const TypingEvaluationResult result = TypingEngineUI::evaluate(reference, typed, 1.0, language);
    FairReading reading;
    reading.charge = charged_mistakes(result);
    reading.shown = shown_mistakes(result, typed);
    for (const QVariant &row : result.rows) {
        const QVariantMap map = row.toMap();
        const QString etype = map.value(kRowMapChargedErrorType).toString();
        if (etype != QLatin1String("correct") && etype != QLatin1String("unreached"))
            reading.mistakes << etype + QLatin1Char(' ') + map.value(kRowMapChargedTypedWord).toString();
    }
    reading.rows = result.rows;
    return reading;
}

// What the rows owe every reader, empty when they keep it: the passage words,
// read row by row, are the passage's from its start (up to where the
// alignment's window ended), each once and in order (so each has its own
// index), none past the passage;
// the typed words, read row by row, are the transcript's word for word (the
// comparison's typed paragraph), none doubled or lost; the rows show what is
// charged.
inline QStringList row_contract_faults(const FairReading &reading,
                                       const std::vector<std::string> &passageWords,
                                       const std::vector<std::string> &typedWords)
{
    QStringList faults;
    std::vector<std::string> passageInRows;
    std::vector<std::string> typedInRows;
    for (const QVariant &row : reading.rows) {
        const QVariantMap map = row.toMap();
        const auto words = [](const QVariantMap &map, const char *key, std::vector<std::string> *into) {
            for (const QString &word : map.value(key).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                into->push_back(word.toStdString());
        };
        words(map, kRowMapReferenceWord, &passageInRows);
        words(map, kRowMapTypedWord, &typedInRows);
    }
    // Where two word lists part, with a few words of each from there.
    const auto parting = [](const char *what, const std::vector<std::string> &shown,
                            const std::vector<std::string> &meant) {
        const std::size_t at = static_cast<std::size_t>(
            std::mismatch(shown.begin(), shown.end(), meant.begin(), meant.end()).first - shown.begin());
        const auto words = [at](const std::vector<std::string> &list) {
            const std::size_t from = at >= 2 ? at - 2 : 0;
            return QString::fromStdString(
                typing_join_words_utf8(list, std::min(from, list.size()), std::min(at + 3, list.size())));
        };
        return QStringLiteral("%1 from word %2 read \"%3\" for \"%4\"")
            .arg(what)
            .arg(at)
            .arg(words(shown), words(meant));
    };
    if (passageInRows.size() > passageWords.size() ||
        !std::equal(passageInRows.begin(), passageInRows.end(), passageWords.begin()))
        faults << parting("passage words", passageInRows, passageWords);
    if (typedInRows != typedWords)
        faults << parting("typed paragraph", typedInRows, typedWords);
    if (reading.shown != reading.charge)
        faults
            << QStringLiteral("rows show %1 full, %2 half").arg(reading.shown.full).arg(reading.shown.half);
    return faults;
}

// A typed word the rows lay on a passage word past `reached` (the last
// passage word, counted from 0, that the typist got to): what lies past the
// stop was never typed. Empty when no row does.
inline QString past_the_stop_fault(const FairReading &reading, std::size_t reached)
{
    for (const QVariant &value : reading.rows) {
        const QVariantMap row = value.toMap();
        const int index = row.value(kRowMapRefIndex).toInt();
        const QString typed = row.value(kRowMapTypedWord).toString();
        if (index > static_cast<int>(reached) && !typed.isEmpty())
            return QStringLiteral("\"%1\" laid on passage word %2 (\"%3\"), past the stop at word %4")
                .arg(typed)
                .arg(index)
                .arg(row.value(kRowMapReferenceWord).toString())
                .arg(reached);
    }
    return {};
}

// Every failure of a sweep, one a line, when KL_SWEEP_VERBOSE is set (the
// assertion shows the first few only).
inline void print_sweep_failures(const QStringList &failures)
{
    if (!qEnvironmentVariableIsSet("KL_SWEEP_VERBOSE"))
        return;
    for (const QString &failure : failures)
        qInfo("%s", qPrintable(failure));
}
