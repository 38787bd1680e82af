// Slips a few words apart, typed into every shipped passage (English and
// Kruti Dev): two slips with words typed right between them are each charged
// as they would be alone, and a run of words typed twice (the eye went back a
// line) costs one added word per word, the rows saying so.
#include "engine/scoring/scoring_policy.h"

#include "scoring_truth/shipped_passages.h"

#include <QtTest>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The seven single slips of the sweep.
enum class Slip { LeftOut, TypedTwice, ExtraWord, WrongWord, OneLetter, Joined, Swapped };
constexpr std::array<Slip, 7> kSlips = {Slip::LeftOut,   Slip::TypedTwice, Slip::ExtraWord, Slip::WrongWord,
                                        Slip::OneLetter, Slip::Joined,     Slip::Swapped};

const char *name_of(Slip slip)
{
    switch (slip) {
    case Slip::LeftOut:
        return "left out";
    case Slip::TypedTwice:
        return "typed twice";
    case Slip::ExtraWord:
        return "extra word";
    case Slip::WrongWord:
        return "wrong word";
    case Slip::OneLetter:
        return "one-letter slip";
    case Slip::Joined:
        return "two words joined";
    case Slip::Swapped:
        return "neighbours swapped";
    }
    return "";
}

// Passage words a slip takes: an extra word stands before its passage word,
// which is typed right.
std::size_t span_of(Slip slip)
{
    switch (slip) {
    case Slip::ExtraWord:
        return 0;
    case Slip::Joined:
    case Slip::Swapped:
        return 2;
    default:
        return 1;
    }
}

// What the typist typed for each passage word: the word, nothing, or more.
using Typing = std::vector<std::vector<std::string>>;

Typing typed_right(const std::vector<std::string> &words, std::size_t from, std::size_t to)
{
    Typing typing;
    for (std::size_t i = from; i < to; ++i)
        typing.push_back({words[i]});
    return typing;
}

std::vector<std::string> typed_words(const Typing &typing, std::size_t count)
{
    std::vector<std::string> words;
    for (std::size_t i = 0; i < count && i < typing.size(); ++i)
        words.insert(words.end(), typing[i].begin(), typing[i].end());
    return words;
}

std::string foreign_word(EvaluationLanguage language)
{
    return language == EvaluationLanguage::English ? "zebra" : "xqykc";
}

FairCharge charge_of_pair(const std::string &reference, const std::string &typed, EvaluationLanguage language)
{
    switch (ScoringPolicy::classify_pair(reference, typed, language)) {
    case ScoringPolicy::PairPenaltyTier::NoPenalty:
        return {};
    case ScoringPolicy::PairPenaltyTier::Full:
        return {1, 0};
    default:
        return {0, 1};
    }
}

// Makes `slip` at passage word `at` (`words` the stretch typed), with what it
// costs alone; false where it would read as something else (a word typed
// twice before its own twin, two equal neighbours swapped, a slip the policy
// does not grade as one).
bool make_slip(Slip slip, const std::vector<std::string> &words, std::size_t at, EvaluationLanguage language,
               Typing *typing, FairCharge *alone)
{
    const std::string &word = words[at];
    const auto equals = [&words](std::size_t i, const std::string &w) {
        return i < words.size() && words[i] == w;
    };
    switch (slip) {
    case Slip::LeftOut:
        (*typing)[at].clear();
        *alone = {1, 0};
        return true;
    case Slip::TypedTwice:
        if (equals(at + 1, word) || (at > 0 && equals(at - 1, word)))
            return false;
        (*typing)[at] = {word, word};
        *alone = {1, 0};
        return true;
    case Slip::ExtraWord:
        (*typing)[at].insert((*typing)[at].begin(), foreign_word(language));
        *alone = {1, 0};
        return true;
    case Slip::WrongWord:
        *alone = charge_of_pair(word, foreign_word(language), language);
        (*typing)[at] = {foreign_word(language)};
        return *alone == FairCharge{1, 0};
    case Slip::OneLetter: {
        const std::string slipped = doubled_letter(word);
        if (slipped.empty())
            return false;
        *alone = charge_of_pair(word, slipped, language);
        (*typing)[at] = {slipped};
        return *alone == FairCharge{0, 1};
    }
    case Slip::Joined: {
        const std::string joined = word + words[at + 1];
        *alone = charge_of_pair(word + ' ' + words[at + 1], joined, language);
        (*typing)[at] = {joined};
        (*typing)[at + 1].clear();
        return *alone == FairCharge{0, 1};
    }
    case Slip::Swapped: {
        const std::string &next = words[at + 1];
        // Beside a twin of a swapped word a word typed twice and one left out
        // read as well as the swap.
        const auto twin = [&](std::size_t i) { return equals(i, word) || equals(i, next); };
        if (word == next || (at > 0 && twin(at - 1)) || twin(at + 2))
            return false;
        std::swap((*typing)[at], (*typing)[at + 1]);
        *alone = {0, 1};
        return true;
    }
    }
    return false;
}

// A word typed twice that is the word the other slip left out or typed
// wrong, or that word with a one-letter slip: the typist typed the word again
// (a retry), which may be read as one.
bool reads_as_retry(Slip first, std::size_t firstAt, Slip second, std::size_t secondAt,
                    const std::vector<std::string> &words, EvaluationLanguage language)
{
    const auto untyped = [](Slip slip) { return slip == Slip::LeftOut || slip == Slip::WrongWord; };
    const auto retry = [&](std::size_t missed, std::size_t doubled) {
        return charge_of_pair(words[missed], words[doubled], language).full == 0;
    };
    if (untyped(first) && second == Slip::TypedTwice)
        return retry(firstAt, secondAt);
    if (first == Slip::TypedTwice && untyped(second))
        return retry(secondAt, firstAt);
    return false;
}

// The one word between the slips is the twin of the word left out ("ckj
// ckj", "xk¡o xk¡o"): that word typed right reads as well as the one left
// out, and the slips then stand side by side, whose reading may stay as it is.
bool reads_as_neighbours(Slip first, Slip second, std::size_t secondAt, std::size_t gap,
                         const std::vector<std::string> &words)
{
    const std::size_t between = secondAt - 1;
    return gap == 1 && ((first == Slip::LeftOut && words[between - 1] == words[between]) ||
                        (second == Slip::LeftOut && words[secondAt] == words[between]));
}

// A cheaper reading the passage allows beside the slips, in [from, to]: a
// word again two words on ("tax, entry tax,": a word left out, added or
// doubled there reads as well as two neighbours swapped), or two neighbours
// one letter apart ("C. R.", "at a": a word left out beside them reads as the
// other typed with a slip). One of the two full mistakes is then a half.
bool cheaper_reading_nearby(const std::vector<std::string> &words, std::size_t from, std::size_t to,
                            EvaluationLanguage language)
{
    for (std::size_t i = from >= 2 ? from - 2 : 0; i <= to && i + 1 < words.size(); ++i) {
        if ((i + 2 < words.size() && words[i] == words[i + 2]) ||
            charge_of_pair(words[i], words[i + 1], language) == FairCharge{0, 1})
            return true;
    }
    return false;
}

// Words of the passage typed before the first slip, and after the second one
// when the stretch is typed whole: past the tail rules' reach of the end.
constexpr std::size_t kLead = 6;
constexpr std::size_t kWholeTrail = 45;
// Words typed after the last slip when the typist stops.
constexpr std::size_t kStoppedTrail = 3;
constexpr std::size_t kMaxGap = 5;

// Rows charged with a mistake, as the word-counting methods read them (a
// passage word a transposition moved is typed elsewhere: no mistake of its
// own).
int charged_rows(const FairReading &reading)
{
    int count = 0;
    for (const QString &mistake : reading.mistakes)
        count += mistake.startsWith(QLatin1String("not_typed ")) ? 0 : 1;
    return count;
}

// What is wrong with the reading of a run of `k` words typed twice: one added
// word per word of the run, as many rows charged, every word in the rows;
// with the last typed word's own charge (`last`, a slip or a word cut off by
// the stop) on a row of its own.
QStringList typed_twice_faults(const FairReading &reading, const std::vector<std::string> &words,
                               const std::vector<std::string> &typed, std::size_t k, FairCharge last = {})
{
    QStringList faults = row_contract_faults(reading, words, typed);
    const FairCharge expected = FairCharge{static_cast<int>(k), 0} + last;
    if (reading.charge != expected)
        faults.prepend(QStringLiteral("%1 full, %2 half for %3 full, %4 half")
                           .arg(reading.charge.full)
                           .arg(reading.charge.half)
                           .arg(expected.full)
                           .arg(expected.half));
    if (charged_rows(reading) != expected.full + expected.half)
        faults << QStringLiteral("%1 charged rows").arg(charged_rows(reading));
    return faults;
}

// A charge in half mistakes.
int costs(const FairCharge &charge)
{
    return 2 * charge.full + charge.half;
}

// Some passage word of [from, to) stands again in [from, end), or a word
// there reads as it with a slip (a half): the run `from`..`to` holds a word
// twice, or one that a word a little after it may be read as.
bool recurs_near(const std::vector<std::string> &words, std::size_t from, std::size_t to, std::size_t end,
                 EvaluationLanguage language)
{
    end = std::min(end, words.size());
    for (std::size_t i = from; i < to; ++i) {
        for (std::size_t j = i + 1; j < end; ++j) {
            if (charge_of_pair(words[j], words[i], language).full == 0)
                return true;
        }
    }
    return false;
}

// The share of a passage's runs typed twice at the stop, in percent, that
// may be read for less where a word of the run stands again near it (6 of
// 10,084 over every passage, at most 2 of a passage's 407; 70 of 24,601 with
// every fifth shape near the end).
constexpr int kReadForLessMark = 1;

// The typed words the rows show are the transcript's, each once, whatever
// their order.
bool typed_words_kept(const FairReading &reading, std::vector<std::string> typed)
{
    std::vector<std::string> shown;
    for (const QVariant &row : reading.rows) {
        for (const QString &word :
             row.toMap().value(kRowMapTypedWord).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            shown.push_back(word.toStdString());
    }
    std::sort(shown.begin(), shown.end());
    std::sort(typed.begin(), typed.end());
    return shown == typed;
}

// The share of random transcripts, in percent, whose rows may show typed
// words out of the order typed: what the fair path achieves (5 of 192).
constexpr int kOutOfOrderMark = 3;

// Places where a run typed twice before the stop was laid over the passage
// words after it while the stop's stretch was aligned only near its
// diagonal, or over a later copy of the run's last words, whose correct rows
// bounded the stop's stretch; checked whatever the stride.
const std::pair<const char *, std::size_t> kRunPlaces[] = {{"en_009", 70}, {"en_011", 84},  {"hi_002", 60},
                                                           {"en_012", 5},  {"hi_011", 147}, {"hi_011", 154},
                                                           {"hi_011", 161}};

} // namespace

class TestSlipsApart : public QObject
{
    Q_OBJECT

    ShippedPassageSweep m_sweep;

private slots:
    void initTestCase() { QVERIFY2(m_sweep.load(), qPrintable(m_sweep.error)); }

    // Every pair of the seven slips, one to five words typed right between
    // them, at places of every passage: typed to the end of a stretch of the
    // passage that goes on 45 words past them (whole), or stopped 3 words
    // after them (the stretch going on).
    void pairsOfSlips_data() { m_sweep.add_passage_rows(); }
    void pairsOfSlips()
    {
        std::map<std::string, int> tried;
        std::map<std::string, int> wrong;
        int places = 0;
        int retries = 0;
        int besideTwins = 0;
        int cheaperReadings = 0;
        QStringList failures;
        // Places every 97th word (KL_PAIR_STRIDE; every word with 1 takes hours).
        const std::size_t step = sweep_stride("KL_PAIR_STRIDE", 97);
        const ShippedPassage &passage = m_sweep.row_passage();
        const std::vector<std::string> &all = passage.words;
        for (std::size_t p = kLead + passage.words.size() % step; p + 2 * 2 + kMaxGap + 1 < all.size();
             p += step) {
            ++places;
            const std::size_t from = p - kLead;
            for (const Slip first : kSlips) {
                for (const Slip second : kSlips) {
                    for (std::size_t gap = 1; gap <= kMaxGap; ++gap) {
                        const std::size_t secondAt = p + span_of(first) + gap;
                        const std::size_t end = secondAt + std::max<std::size_t>(span_of(second), 1);
                        if (end + kStoppedTrail > all.size())
                            continue;
                        const std::size_t to = std::min(all.size(), end + kWholeTrail);
                        const std::vector<std::string> words(all.begin() + static_cast<long>(from),
                                                             all.begin() + static_cast<long>(to));
                        Typing typing = typed_right(words, 0, words.size());
                        FairCharge firstAlone;
                        FairCharge secondAlone;
                        if (!make_slip(first, words, p - from, passage.language, &typing, &firstAlone) ||
                            !make_slip(second, words, secondAt - from, passage.language, &typing,
                                       &secondAlone))
                            continue;
                        if (reads_as_retry(first, p - from, second, secondAt - from, words,
                                           passage.language)) {
                            ++retries;
                            continue;
                        }
                        if (reads_as_neighbours(first, second, secondAt - from, gap, words)) {
                            ++besideTwins;
                            continue;
                        }
                        const std::string reference = typing_join_words_utf8(words, 0, words.size());
                        for (const bool stopped : {false, true}) {
                            const std::string pair = std::string(name_of(first)) + ", " + name_of(second);
                            ++tried[pair];
                            const std::vector<std::string> typed =
                                typed_words(typing, stopped ? end - from + kStoppedTrail : typing.size());
                            const FairReading reading = fair_reading(
                                reference, typing_join_words_utf8(typed, 0, typed.size()), passage.language);
                            const FairCharge expected = firstAlone + secondAlone;
                            QStringList faults = row_contract_faults(reading, words, typed);
                            if (reading.charge != expected && expected.full > 0 &&
                                reading.charge == FairCharge{expected.full - 1, expected.half + 1} &&
                                cheaper_reading_nearby(words, p - from, end - from, passage.language)) {
                                ++cheaperReadings;
                            } else if (reading.charge != expected)
                                faults.prepend(QStringLiteral("%1 full, %2 half for %3 full, %4 half")
                                                   .arg(reading.charge.full)
                                                   .arg(reading.charge.half)
                                                   .arg(expected.full)
                                                   .arg(expected.half));
                            if (charged_rows(reading) != reading.charge.full + reading.charge.half)
                                faults << QStringLiteral("%1 charged rows").arg(charged_rows(reading));
                            if (faults.isEmpty())
                                continue;
                            ++wrong[pair];
                            const std::size_t shownFrom = p - from >= 2 ? p - from - 2 : 0;
                            const std::vector<std::string> shown = typed_words(
                                Typing(typing.begin() + static_cast<long>(shownFrom),
                                       typing.begin() +
                                           static_cast<long>(std::min(typing.size(), end - from + 2))),
                                typing.size());
                            failures << QStringLiteral("%1 word %2, %3 (%4 apart, %5): \"...%6...\": %7 (%8)")
                                            .arg(passage.id)
                                            .arg(p)
                                            .arg(QString::fromStdString(pair))
                                            .arg(gap)
                                            .arg(stopped ? "stopped" : "whole")
                                            .arg(QString::fromStdString(
                                                typing_join_words_utf8(shown, 0, shown.size())))
                                            .arg(faults.join(QLatin1String("; ")))
                                            .arg(reading.mistakes.join(QLatin1String(", ")));
                        }
                    }
                }
            }
        }
        int total = 0;
        for (const auto &[pair, count] : tried) {
            total += count;
            if (wrong[pair] > 0)
                qInfo("%-40s %5d transcripts, %d wrong", pair.c_str(), count, wrong[pair]);
        }
        qInfo("%d places, %d pairs of slips typed (whole and stopped), %d wrong; not counted: %d words "
              "typed twice that the other slip left out or typed wrong (a retry), %d pairs with only the "
              "twin of the word left out between them (side by side); taken as charged: %d read as a "
              "swap or a slip of neighbours the passage allows",
              places, total, static_cast<int>(failures.size()), retries, besideTwins, cheaperReadings);
        print_sweep_failures(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 8).join(QLatin1String("\n"))));
    }

    // Runs of 2 to 14 words typed twice, the passage typed to its end or
    // stopped 6 words after the run: one added word per word of the run, as
    // many rows charged, every passage word once.
    void runsTypedTwice_data() { m_sweep.add_passage_rows(); }
    void runsTypedTwice()
    {
        int tried = 0;
        QStringList failures;
        // Places every 89th word (KL_RUN_STRIDE).
        const std::size_t step = sweep_stride("KL_RUN_STRIDE", 89);
        const ShippedPassage &passage = m_sweep.row_passage();
        const std::vector<std::string> &words = passage.words;
        const std::string reference = typing_join_words_utf8(words, 0, words.size());
        std::vector<std::size_t> places;
        for (std::size_t p = 1 + words.size() % step; p + 14 + 6 < words.size(); p += step)
            places.push_back(p);
        for (const auto &[id, p] : kRunPlaces) {
            if (passage.id == QLatin1String(id))
                places.push_back(p);
        }
        for (const std::size_t p : places) {
            for (std::size_t k = 2; k <= 14; ++k) {
                Typing typing = typed_right(words, 0, words.size());
                for (std::size_t i = p; i < p + k; ++i)
                    typing[p + k - 1].push_back(words[i]);
                for (const bool stopped : {false, true}) {
                    ++tried;
                    const std::vector<std::string> typed =
                        typed_words(typing, stopped ? p + k + 6 : typing.size());
                    const FairReading reading = fair_reading(
                        reference, typing_join_words_utf8(typed, 0, typed.size()), passage.language);
                    const QStringList faults = typed_twice_faults(reading, words, typed, k);
                    if (!faults.isEmpty())
                        failures << QStringLiteral("%1: %2 words from word %3 typed twice (%4): %5 (%6)")
                                        .arg(passage.id)
                                        .arg(k)
                                        .arg(p)
                                        .arg(stopped ? "stopped" : "whole")
                                        .arg(faults.join(QLatin1String("; ")))
                                        .arg(reading.mistakes.join(QLatin1String(", ")));
                }
            }
        }
        qInfo("%d runs typed twice, %d wrong", tried, static_cast<int>(failures.size()));
        print_sweep_failures(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 8).join(QLatin1String("\n"))));
    }

    // A word typed early: typed twice where it first stands and left out
    // where it stands again 2 to 5 words later ("on the the active
    // participation of local" for "on the active participation of the
    // local"), at every such place of every passage, typed to the end of the
    // passage or stopped 3 words after: a word added and a word left out,
    // two full mistakes; two words apart the typed words may also read as
    // two neighbours swapped, a half. Never free.
    void wordTypedEarly()
    {
        int tried = 0;
        int readAsSwap = 0;
        QStringList failures;
        for (const ShippedPassage &passage : m_sweep.passages) {
            const std::vector<std::string> &words = passage.words;
            const std::string reference = typing_join_words_utf8(words, 0, words.size());
            for (std::size_t q = 1; q < words.size(); ++q) {
                for (std::size_t apart = 2; apart <= 5 && q + apart < words.size(); ++apart) {
                    const std::size_t later = q + apart;
                    // The word stands at both places and nowhere between.
                    if (words[q] != words[later] ||
                        std::find(words.begin() + static_cast<long>(q + 1),
                                  words.begin() + static_cast<long>(later),
                                  words[q]) != words.begin() + static_cast<long>(later))
                        continue;
                    Typing typing = typed_right(words, 0, words.size());
                    typing[q].push_back(words[q]);
                    typing[later].clear();
                    for (const bool stopped : {false, true}) {
                        if (stopped && later + 4 > words.size())
                            continue;
                        ++tried;
                        const std::vector<std::string> typed =
                            typed_words(typing, stopped ? later + 4 : typing.size());
                        const FairReading reading = fair_reading(
                            reference, typing_join_words_utf8(typed, 0, typed.size()), passage.language);
                        if (apart == 2 && reading.charge == FairCharge{0, 1}) {
                            ++readAsSwap;
                            continue;
                        }
                        QStringList faults = row_contract_faults(reading, words, typed);
                        if (faults.size() == 1 &&
                            faults.front().startsWith(QLatin1String("typed paragraph")) &&
                            typed_words_kept(reading, typed))
                            faults.clear();
                        if (reading.charge != FairCharge{2, 0})
                            faults.prepend(QStringLiteral("%1 full, %2 half")
                                               .arg(reading.charge.full)
                                               .arg(reading.charge.half));
                        if (!faults.isEmpty())
                            failures << QStringLiteral("%1: \"%2\" at word %3 typed early, left out %4 words "
                                                       "later (%5): %6 (%7)")
                                            .arg(passage.id, QString::fromStdString(words[q]))
                                            .arg(q)
                                            .arg(apart)
                                            .arg(stopped ? "stopped" : "whole")
                                            .arg(faults.join(QLatin1String("; ")))
                                            .arg(reading.mistakes.join(QLatin1String(", ")));
                    }
                }
            }
        }
        qInfo("%d words typed early, %d wrong; %d two words apart read as two neighbours swapped", tried,
              static_cast<int>(failures.size()), readAsSwap);
        print_sweep_failures(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 8).join(QLatin1String("\n"))));
    }

    // Runs of 3 to 13 words typed twice just before the stop, with 0 to 8
    // words typed after the repeat, mid-passage and in the passage's last 30
    // words: one full per repeated word, the repeat shown as added words,
    // never laid on passage words past the stop. Near the passage's end (the
    // stop 1 to 15 words short of it, runs of 3 to 8 words, 0 to 8 words
    // after), the last typed word also cut off by the stop or slipped, each
    // kind of slip of the stop sweeps: that word adds its own charge, on its
    // own passage word (the repeat's last word, one added word), and no
    // passage word after the stop is charged.
    void runsTypedTwiceAtTheStop_data() { m_sweep.add_passage_rows(); }
    void runsTypedTwiceAtTheStop()
    {
        int tried = 0;
        int readForLess = 0;
        QStringList failures;
        // The run of `k` words from passage word p typed twice, then words
        // typed on up to passage word `stop`, the last of them typed as
        // `last` (empty: as the passage has it).
        const auto read_run = [&](const ShippedPassage &passage, const std::string &reference, std::size_t p,
                                  std::size_t k, std::size_t stop, const std::string &last) {
            const std::vector<std::string> &words = passage.words;
            std::vector<std::string> typed(words.begin(), words.begin() + static_cast<long>(p + k));
            typed.insert(typed.end(), words.begin() + static_cast<long>(p),
                         words.begin() + static_cast<long>(stop + 1));
            // Typed right after the repeat, the last word is charged on its
            // own; as the repeat's last word it is a word added like the rest.
            const FairCharge lastCharge = last.empty() || stop + 1 == p + k
                                              ? FairCharge{}
                                              : charge_of_pair(words[stop], last, passage.language);
            if (!last.empty())
                typed.back() = last;
            ++tried;
            const FairReading reading =
                fair_reading(reference, typing_join_words_utf8(typed, 0, typed.size()), passage.language);
            QStringList faults = typed_twice_faults(reading, words, typed, k, lastCharge);
            const FairCharge expected = FairCharge{static_cast<int>(k), 0} + lastCharge;
            const auto added =
                std::count_if(reading.mistakes.begin(), reading.mistakes.end(), [](const QString &m) {
                    return m.startsWith(QLatin1String("addition_error "));
                });
            if (added != reading.mistakes.size() - (lastCharge == FairCharge{} ? 0 : 1))
                faults << QStringLiteral("%1 charged rows added words").arg(added);
            const QString past = past_the_stop_fault(reading, stop);
            if (!past.isEmpty())
                faults << past;
            // A word of the run that stands again near it, up to two words past
            // the stop, or one a slip away from a word there ("the fairness
            // of" typed twice before "the administration.", "and ... further"
            // before "and", "an ordinary" before "and"): the repeat reads as
            // well, for less, partly typed on there.
            if (costs(reading.charge) < costs(expected) &&
                recurs_near(words, p, p + k, stop + 3, passage.language)) {
                ++readForLess;
                return;
            }
            if (!faults.isEmpty())
                failures << QStringLiteral("%1: %2 words from word %3 typed twice, %4 after%5: %6 (%7)")
                                .arg(passage.id)
                                .arg(k)
                                .arg(p)
                                .arg(stop + 1 - p - k)
                                .arg(last.empty() ? QString()
                                                  : QStringLiteral(", the last typed \"%1\" for \"%2\"")
                                                        .arg(QString::fromStdString(last),
                                                             QString::fromStdString(words[stop])))
                                .arg(faults.join(QLatin1String("; ")))
                                .arg(reading.mistakes.join(QLatin1String(", ")));
        };
        // Places every 131st word (KL_RUN_STRIDE), and every 5th of the last 30.
        const std::size_t step = sweep_stride("KL_RUN_STRIDE", 131);
        // Of the shapes near the end, every 47th (KL_END_RUN_STRIDE), a
        // different share of each passage: the shapes are counted on from
        // those of the passages before it.
        const std::size_t endStep = sweep_stride("KL_END_RUN_STRIDE", 47);
        const ShippedPassage &passage = m_sweep.row_passage();
        const std::string reference = typing_join_words_utf8(passage.words, 0, passage.words.size());
        runs_typed_twice_at_the_stop(
            passage, step, endStep, m_sweep.row_passage_index() * kRunAtTheStopShapes,
            [&](std::size_t p, std::size_t k, std::size_t stop, const std::string &last) {
                read_run(passage, reference, p, k, stop, last);
            });
        qInfo("%d runs typed twice at the stop, %d wrong; taken as charged: %d read for less where a word of "
              "the run stands again near it, or a slip away",
              tried, static_cast<int>(failures.size()), readForLess);
        print_sweep_failures(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 8).join(QLatin1String("\n"))));
        QVERIFY2(readForLess * 100 <= kReadForLessMark * tried,
                 qPrintable(QStringLiteral("%1 read for less").arg(readForLess)));
    }

    // A word of the passage's last 10 typed 2 to 4 words early (moved, not
    // typed twice), the typing whole, stopped one word after the word's
    // place, or stopped just before it: a word added and a word left out,
    // two full; stopped before its place, only the word added, the rest
    // unreached and free.
    void wordTypedEarlyNearTheEnd_data() { m_sweep.add_passage_rows(); }
    void wordTypedEarlyNearTheEnd()
    {
        int tried = 0;
        QStringList failures;
        const ShippedPassage &passage = m_sweep.row_passage();
        const std::vector<std::string> &words = passage.words;
        const std::string reference = typing_join_words_utf8(words, 0, words.size());
        for (std::size_t w = words.size() - 10; w < words.size(); ++w) {
            for (std::size_t early = 2; early <= 4; ++early) {
                const std::size_t from = w - early;
                // The word stands nowhere among the words it is typed before.
                if (std::find(words.begin() + static_cast<long>(from - 1),
                              words.begin() + static_cast<long>(w),
                              words[w]) != words.begin() + static_cast<long>(w))
                    continue;
                const std::vector<std::string> moved = word_typed_early(words, w, early);
                // The typed words kept: all, through the word after its
                // place, or through the word before its place (the
                // word typed early stands one on).
                for (const std::size_t stop : {words.size(), w + 2, w + 1}) {
                    if ((stop == words.size() && w + 1 == words.size()) ||
                        (stop == w + 2 && w + 2 >= words.size()))
                        continue;
                    const std::vector<std::string> typed(moved.begin(),
                                                         moved.begin() + static_cast<long>(stop));
                    const bool beforeItsPlace = stop == w + 1;
                    ++tried;
                    const FairReading reading = fair_reading(
                        reference, typing_join_words_utf8(typed, 0, typed.size()), passage.language);
                    QStringList faults = row_contract_faults(reading, words, typed);
                    if (faults.size() == 1 && faults.front().startsWith(QLatin1String("typed paragraph")) &&
                        typed_words_kept(reading, typed))
                        faults.clear();
                    const FairCharge expected{beforeItsPlace ? 1 : 2, 0};
                    if (reading.charge != expected)
                        faults.prepend(QStringLiteral("%1 full, %2 half for %3 full")
                                           .arg(reading.charge.full)
                                           .arg(reading.charge.half)
                                           .arg(expected.full));
                    const QString past = past_the_stop_fault(reading, beforeItsPlace ? w - 1 : stop - 1);
                    if (!past.isEmpty())
                        faults << past;
                    if (!faults.isEmpty())
                        failures << QStringLiteral("%1: \"%2\" at word %3 typed %4 words early (%5): %6 (%7)")
                                        .arg(passage.id, QString::fromStdString(words[w]))
                                        .arg(w)
                                        .arg(early)
                                        .arg(stop == words.size() ? "whole"
                                             : beforeItsPlace     ? "stopped before its place"
                                                                  : "stopped a word after its place")
                                        .arg(faults.join(QLatin1String("; ")))
                                        .arg(reading.mistakes.join(QLatin1String(", ")));
                }
            }
        }
        qInfo("%d words typed early near the end, %d wrong", tried, static_cast<int>(failures.size()));
        print_sweep_failures(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 8).join(QLatin1String("\n"))));
    }

    // Seeded random transcripts of every passage, a slip of one of the seven
    // kinds at 8 % (light) or 24 % (heavy) of the words, stopped after 60 to
    // 100 % of the passage: the rows hold every passage word once, in order,
    // and every typed word once. Where slips pile up side by side a word may
    // be read as typed for a passage word a place away (a word left out and
    // a word added read as one wrong word, or a retry), and it is shown on
    // that passage word, out of the order typed (the order mark below).
    void randomTranscriptsKeepEveryWord()
    {
        std::mt19937 random(43);
        int tried = 0;
        int outOfOrder = 0;
        QStringList failures;
        for (int round = 0; round < 8; ++round) {
            const bool heavy = round % 2 == 1;
            for (const ShippedPassage &passage : m_sweep.passages) {
                const std::vector<std::string> &words = passage.words;
                const std::size_t stop = words.size() * (60 + random() % 41) / 100;
                std::vector<std::string> typed;
                for (std::size_t i = 0; i < stop; ++i) {
                    const std::string &word = words[i];
                    if (random() % 100 >= (heavy ? 24u : 8u)) {
                        typed.push_back(word);
                        continue;
                    }
                    const bool pair = i + 1 < stop;
                    switch (kSlips[random() % kSlips.size()]) {
                    case Slip::LeftOut:
                        break;
                    case Slip::TypedTwice:
                        typed.insert(typed.end(), {word, word});
                        break;
                    case Slip::ExtraWord:
                        typed.insert(typed.end(), {foreign_word(passage.language), word});
                        break;
                    case Slip::WrongWord:
                        typed.push_back(foreign_word(passage.language));
                        break;
                    case Slip::OneLetter:
                        typed.push_back(doubled_letter(word).empty() ? word : doubled_letter(word));
                        break;
                    case Slip::Joined:
                        typed.push_back(pair ? word + words[++i] : word);
                        break;
                    case Slip::Swapped:
                        if (pair)
                            typed.push_back(words[i + 1]);
                        typed.push_back(word);
                        i += pair ? 1 : 0;
                        break;
                    }
                }
                ++tried;
                const FairReading reading =
                    fair_reading(typing_join_words_utf8(words, 0, words.size()),
                                 typing_join_words_utf8(typed, 0, typed.size()), passage.language);
                QStringList faults = row_contract_faults(reading, words, typed);
                if (faults.size() == 1 && faults.front().startsWith(QLatin1String("typed paragraph")) &&
                    typed_words_kept(reading, typed)) {
                    ++outOfOrder;
                    continue;
                }
                if (!faults.isEmpty())
                    failures << QStringLiteral("%1, %2 typing: %3")
                                    .arg(passage.id, heavy ? "heavy" : "light",
                                         faults.join(QLatin1String("; ")));
            }
        }
        qInfo("%d random transcripts, %d with a row fault, %d with typed words shown out of the order typed",
              tried, static_cast<int>(failures.size()), outOfOrder);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 8).join(QLatin1String("\n"))));
        QVERIFY2(outOfOrder * 100 <= kOutOfOrderMark * tried,
                 qPrintable(QStringLiteral("%1 transcripts out of order").arg(outOfOrder)));
    }
};

QTEST_GUILESS_MAIN(TestSlipsApart)
#include "tst_slips_apart.moc"
