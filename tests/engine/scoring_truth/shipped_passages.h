#pragma once

// The sweeps over the shipped passages (tools/scoring_cases reads them and
// makes the shapes typed into them): their data rows, one per passage, and
// what the fair path makes of a transcript typed against one: its charge and
// its rows.
#include "engine/records/alignment_row_map.h"
#include "engine/text/evaluation_language.h"
#include "engine/text/typing_token_utils.h"
#include "engine/typing_engine_ui.h"
#include "shown_charge.h"
#include "tools/scoring_cases/shipped_passages.h"

#include <QString>
#include <QStringList>
#include <QTest>
#include <QtGlobal>

#include <algorithm>
#include <string>
#include <vector>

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

// What the fair path makes of words typed into a shipped passage.
class PassageReader
{
public:
    explicit PassageReader(const ShippedPassage &passage)
        : m_reference(typing_join_words_utf8(passage.words, 0, passage.words.size())),
          m_language(passage.language)
    {
    }
    FairReading operator()(const std::vector<std::string> &typed) const
    {
        return fair_reading(m_reference, typing_join_words_utf8(typed, 0, typed.size()), m_language);
    }

private:
    std::string m_reference;
    EvaluationLanguage m_language;
};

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
