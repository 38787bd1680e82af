// A line skipped shortly before the stop: the typist leaves out a stretch of
// the passage, types on with the passage's own words and time runs out a few
// words later. Wherever it falls, the stretch costs one full mistake a word,
// as it does mid-passage, once three words or more typed after it follow the
// passage; with one or two words after a long stretch either reading may
// stand (those words added, or the stretch left out), never one in between.
// A last word cut off by the stop adds only its own charge.
#include "engine/records/alignment_row_map.h"
#include "engine/scoring/scoring_policy.h"

#include "scoring_truth/shipped_passages.h"

#include <QtTest>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kGaps[] = {4, 7, 9, 12, 14};
constexpr std::size_t kMostAfter = 20;
// Words typed right before the stretch.
constexpr std::size_t kLead = 5;
// Words typed after the stretch from which on they are the typist going on.
constexpr std::size_t kGoingOn = 3;

FairCharge charge_of_pair(const std::string &reference, const std::string &typed, EvaluationLanguage language)
{
    const ScoringPolicy::PairPenaltyTier tier = ScoringPolicy::classify_pair(reference, typed, language);
    if (tier == ScoringPolicy::PairPenaltyTier::NoPenalty)
        return {};
    return ScoringPolicy::is_half_penalty_tier(tier) ? FairCharge{0, 1} : FairCharge{1, 0};
}

// A reading of the typing as a stretch left out: its charge, the passage
// words it leaves out and the typed words it reads typed with a slip.
struct StretchReading
{
    FairCharge charge;
    std::vector<std::string> leftOut;
    std::vector<std::string> slipped;
    std::vector<std::string> slippedOn; // the passage words of the slipped ones
};

// The readings the passage allows of the words typed after passage word p
// (`typed` from p on) as a stretch left out: the stretch as made, a shorter
// one where the words typed after it stand in the passage right after that,
// each typed right or with a slip ("on the twenty-sixth" typed after
// "adopted" stands in "Assembly on the twenty-sixth" too; "The" after a word
// left out reads as "the" with a capital slip), the cut-off last word
// costing its own charge; and a longer one where the cut-off word stands
// whole a little further on ("a" cut off in "and" before "and a").
std::vector<StretchReading> stretch_readings(const std::vector<std::string> &words, std::size_t p,
                                             std::size_t gap, const std::vector<std::string> &typed, bool cut,
                                             EvaluationLanguage language)
{
    std::vector<StretchReading> readings;
    const std::size_t after = typed.size() - p;
    const auto leftOut = [&](std::size_t count) {
        return std::vector<std::string>(words.begin() + static_cast<long>(p),
                                        words.begin() + static_cast<long>(p + count));
    };
    for (std::size_t skipped = 1; skipped <= gap; ++skipped) {
        StretchReading reading{{static_cast<int>(skipped), 0}, leftOut(skipped), {}, {}};
        bool stands = p + skipped + after <= words.size();
        // One wrong word among three or more typed after the stretch does not
        // break the run.
        int wrongAllowed = after >= kGoingOn ? 1 : 0;
        for (std::size_t k = 0; k < after && stands; ++k) {
            const std::string &word = typed[p + k];
            const std::string &passageWord = words[p + skipped + k];
            const FairCharge own = charge_of_pair(passageWord, word, language);
            const bool cutOff = cut && k + 1 == after && passageWord.compare(0, word.size(), word) == 0;
            stands = own.full == 0 || cutOff || wrongAllowed-- > 0;
            reading.charge = reading.charge + own;
            if (own != FairCharge{}) {
                reading.slipped.push_back(word);
                reading.slippedOn.push_back(passageWord);
            }
        }
        if (stands)
            readings.push_back(std::move(reading));
    }
    const std::size_t lastAt = p + gap + after - 1;
    for (std::size_t q = lastAt + 1; cut && q <= lastAt + 3 && q < words.size(); ++q) {
        if (words[q] != typed.back())
            continue;
        StretchReading reading{{static_cast<int>(gap + q - lastAt), 0}, leftOut(gap), {}, {}};
        reading.leftOut.insert(reading.leftOut.end(), words.begin() + static_cast<long>(lastAt),
                               words.begin() + static_cast<long>(q));
        readings.push_back(std::move(reading));
    }
    return readings;
}

// The rows show the words of `expected` left out (a word the passage holds
// twice may be shown left out at its other place) and every other typed word
// typed right, but those it reads with a slip; a wrong word among the words
// left out may stand on any of them. Empty when they do.
QString rows_fault(const FairReading &reading, const StretchReading &expected)
{
    std::vector<std::string> leftOut = expected.leftOut;
    std::vector<std::string> shownLeftOut;
    for (const QVariant &value : reading.rows) {
        const QVariantMap row = value.toMap();
        const QString passageWord = row.value(kRowMapReferenceWord).toString();
        const QString typedWord = row.value(kRowMapTypedWord).toString();
        const QString charged = row.value(kRowMapChargedErrorType).toString();
        const bool slipped = std::find(expected.slipped.begin(), expected.slipped.end(),
                                       typedWord.toStdString()) != expected.slipped.end();
        if (charged == QLatin1String("correct") || charged == QLatin1String("unreached"))
            continue;
        if (charged == QLatin1String("omission_error") && typedWord.isEmpty())
            shownLeftOut.push_back(passageWord.toStdString());
        else if (!slipped)
            return QStringLiteral("\"%1\" shows \"%2\" as %3").arg(passageWord, typedWord, charged);
        else if (!passageWord.isEmpty())
            shownLeftOut.push_back(passageWord.toStdString());
    }
    // The passage words shown left out, or under a slipped word, are those
    // left out and some of those the slipped words were meant for.
    std::vector<std::string> slippedOn = expected.slippedOn;
    std::sort(shownLeftOut.begin(), shownLeftOut.end());
    std::sort(leftOut.begin(), leftOut.end());
    std::sort(slippedOn.begin(), slippedOn.end());
    std::vector<std::string> extra;
    std::set_difference(shownLeftOut.begin(), shownLeftOut.end(), leftOut.begin(), leftOut.end(),
                        std::back_inserter(extra));
    std::vector<std::string> missing;
    std::set_difference(leftOut.begin(), leftOut.end(), shownLeftOut.begin(), shownLeftOut.end(),
                        std::back_inserter(missing));
    if (!std::includes(slippedOn.begin(), slippedOn.end(), extra.begin(), extra.end()) || !missing.empty())
        return QStringLiteral("%1 words shown left out").arg(shownLeftOut.size());
    return {};
}

// The share of slips after a stretch, per thousand, that the fair path still
// reads otherwise (10 of 1,781): three words typed after it of which only one
// stands whole in the passage (the others a slip, a cut-off last word or a
// common word that stands at the stretch's start too), read as words typed
// over the stretch; and a slip beside a cut-off last word, or a wrong word
// beside a word left out, read half a mistake apart.
constexpr int kSlipAfterStretchMark = 6;

// What is wrong with the fair path's reading of `typed` (the passage's first
// `p` words, then words typed after `gap` passage words left out): empty
// when it charges one of the readings the passage allows, its rows say so
// and lay no typed word past the stop.
QStringList stretch_faults(const FairReading &reading, const std::vector<std::string> &words, std::size_t p,
                           std::size_t gap, const std::vector<std::string> &typed, bool cut,
                           EvaluationLanguage language)
{
    QStringList faults = row_contract_faults(reading, words, typed);
    const std::size_t after = typed.size() - p;
    const QString past = past_the_stop_fault(reading, p + gap + after - 1 + (cut ? 3 : 0));
    if (!past.isEmpty())
        faults << past;
    const std::vector<StretchReading> readings = stretch_readings(words, p, gap, typed, cut, language);
    const bool read = std::any_of(readings.begin(), readings.end(), [&](const StretchReading &candidate) {
        return candidate.charge == reading.charge && rows_fault(reading, candidate).isEmpty();
    });
    if (!read) {
        QStringList allowed;
        for (const StretchReading &candidate : readings)
            allowed
                << QStringLiteral("%1 full, %2 half").arg(candidate.charge.full).arg(candidate.charge.half);
        faults.prepend(QStringLiteral("%1 full, %2 half for %3")
                           .arg(reading.charge.full)
                           .arg(reading.charge.half)
                           .arg(allowed.join(QLatin1String(" or "))));
    }
    return faults;
}

// The passage's first `p` words, then `after` words from passage word
// `p + gap` on.
std::vector<std::string> typed_around(const std::vector<std::string> &words, std::size_t p, std::size_t gap,
                                      std::size_t after)
{
    std::vector<std::string> typed(words.begin(), words.begin() + static_cast<long>(p));
    typed.insert(typed.end(), words.begin() + static_cast<long>(p + gap),
                 words.begin() + static_cast<long>(p + gap + after));
    return typed;
}

// The sweep's count of wrong readings, and the first few.
void report(const char *what, int tried, const QStringList &failures)
{
    qInfo("%s: %d tried, %d wrong", what, tried, static_cast<int>(failures.size()));
    print_sweep_failures(failures);
}

} // namespace

class TestGapBeforeStop : public QObject
{
    Q_OBJECT

    ShippedPassageSweep m_sweep;

private slots:
    void initTestCase() { QVERIFY2(m_sweep.load(), qPrintable(m_sweep.error)); }

    // Stretches of 4 to 14 words left out at places of every shipped
    // passage, then 1 to 20 words typed right and the stop, the last word
    // whole or cut off.
    void stretchLeftOutBeforeTheStop_data() { m_sweep.add_passage_rows(); }
    void stretchLeftOutBeforeTheStop()
    {
        int tried = 0;
        int shorter = 0;
        int added = 0;
        QStringList failures;
        // Places every 151st word (KL_GAP_STRIDE).
        const std::size_t step = sweep_stride("KL_GAP_STRIDE", 151);
        const ShippedPassage &passage = m_sweep.row_passage();
        const std::vector<std::string> &words = passage.words;
        const std::string reference = typing_join_words_utf8(words, 0, words.size());
        for (std::size_t p = kLead + words.size() % step; p + 14 + kMostAfter <= words.size(); p += step) {
            for (const std::size_t gap : kGaps) {
                for (std::size_t after = 1; after <= kMostAfter; ++after) {
                    for (const bool cut : {false, true}) {
                        std::vector<std::string> typed = typed_around(words, p, gap, after);
                        if (cut) {
                            typed.back() = cut_off(typed.back());
                            if (typed.back().empty())
                                continue;
                        }
                        ++tried;
                        const FairReading reading = fair_reading(
                            reference, typing_join_words_utf8(typed, 0, typed.size()), passage.language);
                        QStringList faults = row_contract_faults(reading, words, typed);
                        const std::vector<StretchReading> readings =
                            stretch_readings(words, p, gap, typed, cut, passage.language);
                        const auto read = std::find_if(readings.begin(), readings.end(),
                                                       [&](const StretchReading &candidate) {
                                                           return candidate.charge == reading.charge &&
                                                                  rows_fault(reading, candidate).isEmpty();
                                                       });
                        // A word after the stretch that its first word
                        // holds too ("...reduce the" + "the Paris ..."
                        // with "the burden ..." left out) may be read
                        // typed there, the stretch one word later: the
                        // same words left out. It does not hold the
                        // typist inside the stretch when the words after
                        // it go on with the passage.
                        const QString past =
                            past_the_stop_fault(reading, p + gap + after - 1 + (cut ? 3 : 0));
                        if (!past.isEmpty())
                            faults << past;
                        if (read != readings.end()) {
                            shorter += read->leftOut.size() != gap ? 1 : 0;
                        } else if (after < kGoingOn &&
                                   reading.charge.full + reading.charge.half <= static_cast<int>(after)) {
                            // The words after the stretch read as added (or
                            // typed for its first words, where the passage
                            // allows it for less).
                            ++added;
                        } else {
                            const auto made = std::find_if(readings.begin(), readings.end(),
                                                           [gap](const StretchReading &candidate) {
                                                               return candidate.leftOut.size() == gap;
                                                           });
                            const FairCharge leftOut = made == readings.end() ? FairCharge{} : made->charge;
                            faults.prepend(QStringLiteral("%1 full, %2 half for %3 full, %4 half%5")
                                               .arg(reading.charge.full)
                                               .arg(reading.charge.half)
                                               .arg(leftOut.full)
                                               .arg(leftOut.half)
                                               .arg(after < kGoingOn ? QStringLiteral(" or the words added")
                                                                     : QString()));
                            for (const StretchReading &candidate : readings) {
                                if (candidate.charge == reading.charge)
                                    faults << rows_fault(reading, candidate);
                            }
                        }
                        if (faults.isEmpty())
                            continue;
                        failures << QStringLiteral("%1: %2 words from word %3 left out, %4 typed after%5: "
                                                   "%6 (%7)")
                                        .arg(passage.id)
                                        .arg(gap)
                                        .arg(p)
                                        .arg(after)
                                        .arg(cut ? ", the last cut off" : "")
                                        .arg(faults.join(QLatin1String("; ")))
                                        .arg(reading.mistakes.join(QLatin1String(", ")));
                    }
                }
            }
        }
        qInfo("%d stretches left out before the stop, %d wrong; taken as charged: %d read as a stretch the "
              "passage allows a few words shorter or longer, %d with one or two words after it read as those "
              "words added",
              tried, static_cast<int>(failures.size()), shorter, added);
        print_sweep_failures(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 8).join(QLatin1String("\n"))));
    }
    // One slip among the 3 to 8 words typed after a stretch left out before
    // the stop: the slip does not break the run, so the stretch costs one
    // full a word and the slip its own charge.
    void slipAfterTheStretch()
    {
        int tried = 0;
        QStringList failures;
        const std::size_t step = sweep_stride("KL_GAP_STRIDE", 173);
        for (const ShippedPassage &passage : m_sweep.passages) {
            const std::vector<std::string> &words = passage.words;
            const std::string reference = typing_join_words_utf8(words, 0, words.size());
            for (std::size_t p = kLead + words.size() % step; p + 16 + 8 + 4 <= words.size(); p += step) {
                for (const std::size_t gap : {3, 5, 11, 16}) {
                    for (const std::size_t after : {3, 4, 5, 6, 8}) {
                        for (std::size_t slipAt = 0; slipAt < after; ++slipAt) {
                            const WordSlip slip = static_cast<WordSlip>((slipAt + after + gap + p) % 4);
                            const bool cut = (slipAt + after + p) % 2 == 1 && slipAt + 1 < after;
                            std::vector<std::string> typed = typed_around(words, p, gap, after);
                            std::string &word = typed[p + slipAt];
                            word = slipped_word(word, slip, passage.language);
                            if (word.empty())
                                continue;
                            if (cut) {
                                typed.back() = cut_off(typed.back());
                                if (typed.back().empty())
                                    continue;
                            }
                            ++tried;
                            const FairReading reading = fair_reading(
                                reference, typing_join_words_utf8(typed, 0, typed.size()), passage.language);
                            const QStringList faults =
                                stretch_faults(reading, words, p, gap, typed, cut, passage.language);
                            if (!faults.isEmpty())
                                failures
                                    << QStringLiteral("%1: %2 words from word %3 left out, %4 typed after, "
                                                      "\"%5\" at %6%7: %8 (%9)")
                                           .arg(passage.id)
                                           .arg(gap)
                                           .arg(p)
                                           .arg(after)
                                           .arg(QString::fromStdString(typed[p + slipAt]))
                                           .arg(slipAt)
                                           .arg(cut ? ", the last cut off" : "")
                                           .arg(faults.join(QLatin1String("; ")))
                                           .arg(reading.mistakes.join(QLatin1String(", ")));
                        }
                    }
                }
            }
        }
        report("slips after a stretch left out before the stop", tried, failures);
        QVERIFY2(failures.size() * 1000 <= tried * kSlipAfterStretchMark,
                 qPrintable(failures.mid(0, 8).join(QLatin1String("\n"))));
    }

    // A stretch left out before the stop where the word before it and the 1
    // to 6 words typed after it stand together again later in the passage:
    // the typist is where the typing before the stretch places them, so the
    // stretch costs at most its words (or the words typed after it, read as
    // added), and no typed word is laid on the later place.
    void phraseStandingAgainLater()
    {
        int tried = 0;
        QStringList failures;
        for (const ShippedPassage &passage : m_sweep.passages) {
            const std::vector<std::string> &words = passage.words;
            const std::string reference = typing_join_words_utf8(words, 0, words.size());
            for (std::size_t p = kLead; p < words.size(); ++p) {
                for (std::size_t gap = 3; gap <= 18; ++gap) {
                    for (std::size_t after = 1; after <= 6 && p + gap + after <= words.size(); ++after) {
                        const auto standsAgain = [&](std::size_t q) {
                            return words[q - 1] == words[p - 1] &&
                                   std::equal(words.begin() + static_cast<long>(p + gap),
                                              words.begin() + static_cast<long>(p + gap + after),
                                              words.begin() + static_cast<long>(q));
                        };
                        bool again = false;
                        for (std::size_t q = p + gap + 1; q + after <= words.size() && !again; ++q)
                            again = standsAgain(q);
                        if (!again)
                            continue;
                        ++tried;
                        const std::vector<std::string> typed = typed_around(words, p, gap, after);
                        const FairReading reading = fair_reading(
                            reference, typing_join_words_utf8(typed, 0, typed.size()), passage.language);
                        QStringList faults = after >= kGoingOn ? stretch_faults(reading, words, p, gap, typed,
                                                                                false, passage.language)
                                                               : row_contract_faults(reading, words, typed);
                        const QString past = past_the_stop_fault(reading, p + gap + after - 1);
                        if (after < kGoingOn && !past.isEmpty())
                            faults << past;
                        const int most = static_cast<int>(std::max(gap, after));
                        if (after < kGoingOn && reading.charge.full + reading.charge.half > most)
                            faults.prepend(QStringLiteral("%1 full, %2 half for at most %3")
                                               .arg(reading.charge.full)
                                               .arg(reading.charge.half)
                                               .arg(most));
                        if (!faults.isEmpty())
                            failures << QStringLiteral("%1: %2 words from word %3 left out, %4 typed after: "
                                                       "%5 (%6)")
                                            .arg(passage.id)
                                            .arg(gap)
                                            .arg(p)
                                            .arg(after)
                                            .arg(faults.join(QLatin1String("; ")))
                                            .arg(reading.mistakes.join(QLatin1String(", ")));
                    }
                }
            }
        }
        report("a phrase that stands again later", tried, failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 8).join(QLatin1String("\n"))));
    }
};

QTEST_GUILESS_MAIN(TestGapBeforeStop)
#include "tst_gap_before_stop.moc"
