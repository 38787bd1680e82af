// Typing is read where it was typed unless it clearly stands elsewhere: over
// every shipped passage, a passage word typed early (2 to 60 words ahead)
// before the last few words, the last wrong, slipped or cut off, costs the
// one word added, near the passage's end and mid-passage; and two or three
// wrong last words at every stop one to three words before the end stand on
// the passage words after the last word typed in order, the words after
// them unreached. Each sweep is a test function of its own (the watchdog
// covers a function's rows together), its rows one per passage.
#include "engine/scoring/scoring_policy.h"

#include "scoring_truth/shipped_passages.h"

#include <QtTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// How the last typed word is typed where an early word is typed before it.
enum class LastWord { Wrong, Slipped, CutOff };

// The last word typed so, empty where that does not fit the word (a slip
// the policy grades a half; a word long enough to cut).
std::string last_word(const std::string &word, LastWord kind, EvaluationLanguage language)
{
    switch (kind) {
    case LastWord::Wrong:
        return "qzxv";
    case LastWord::Slipped: {
        const std::string slipped = doubled_letter(word);
        return !slipped.empty() && ScoringPolicy::is_half_penalty_tier(
                                       ScoringPolicy::classify_pair(word, slipped, language))
                   ? slipped
                   : std::string();
    }
    case LastWord::CutOff:
        return cut_off(word);
    }
    return {};
}

const char *last_word_name(LastWord kind)
{
    switch (kind) {
    case LastWord::Wrong:
        return "wrong";
    case LastWord::Slipped:
        return "slipped";
    case LastWord::CutOff:
        return "cut";
    }
    return "";
}

// The passage words the typist stops on in a sweep: one to four words
// before the passage's end, and two places mid-passage.
std::vector<std::size_t> stops_of(const std::vector<std::string> &words)
{
    std::vector<std::size_t> stops;
    for (std::size_t shortOf = 1; shortOf <= 4; ++shortOf)
        stops.push_back(words.size() - 1 - shortOf);
    stops.push_back(words.size() / 3);
    stops.push_back(words.size() / 2);
    return stops;
}

} // namespace

class TestReadingInPlace : public QObject
{
    Q_OBJECT

    ShippedPassageSweep m_sweep;

    // A passage word found again 2 to 60 words on typed early, one to three
    // words before the last word (typed as `kind`), at each stop of
    // stops_of: one word added more than the same typing without it, none
    // laid past the stop. Not a word that stands again up to the word after
    // the stop, nor one that reads as a slip of one of those words (it would
    // read as typed on, swapped, typed twice or slipped). Right before a
    // wrong last word, a word that stands two words on is the typist going
    // on after the two words between, left out: two more than without it,
    // the last on the passage word after it (or added past the passage's
    // end).
    void early_word_before_the_last_word(LastWord kind)
    {
        QStringList failures;
        int tried = 0;
        const ShippedPassage &passage = m_sweep.row_passage();
        const std::vector<std::string> &words = passage.words;
        const PassageReader read(passage);
        for (const std::size_t stop : stops_of(words)) {
            const std::string last = last_word(words[stop], kind, passage.language);
            if (last.empty())
                continue;
            std::vector<std::string> plain(words.begin(), words.begin() + static_cast<long>(stop));
            plain.push_back(last);
            const FairCharge alone = read(plain).charge;
            for (std::size_t before = 1; before <= 3; ++before) {
                const std::size_t at = stop + 1 - before; // the passage word the early word comes before
                for (std::size_t on = at + 2; on <= at + 60 && on < words.size(); ++on) {
                    const auto nearby = [&](const std::string &word) {
                        return word == words[on] ||
                               ScoringPolicy::is_half_penalty_tier(
                                   ScoringPolicy::classify_pair(word, words[on], passage.language));
                    };
                    if (std::any_of(words.begin() + static_cast<long>(at - 1),
                                    words.begin() + static_cast<long>(std::min(stop + 2, words.size())),
                                    nearby))
                        continue;
                    std::vector<std::string> typed = plain;
                    typed.insert(typed.begin() + static_cast<long>(at), words[on]);
                    ++tried;
                    const FairReading reading = read(typed);
                    // (Not where the word was typed two words before: that
                    // word and the next typed again, the last wrong.)
                    const bool skipped = kind == LastWord::Wrong && before == 1 && at + 3 <= words.size() &&
                                         words[at + 2] == words[on] && words[at - 2] != words[on];
                    const FairCharge expected = alone + FairCharge{skipped ? 2 : 1, 0};
                    // A wrong last word has no word of its own: the early
                    // word read typed wrong in place, the last on the word
                    // after, costs as much.
                    QString fault = past_the_stop_fault(reading, skipped                   ? at + 3
                                                                 : kind == LastWord::Wrong ? stop + 1
                                                                                           : stop);
                    if (fault.isEmpty() && (reading.charge != expected || reading.shown != reading.charge))
                        fault = QStringLiteral("%1 full, %2 half for %3 full, %4 half (%5)")
                                    .arg(reading.charge.full)
                                    .arg(reading.charge.half)
                                    .arg(expected.full)
                                    .arg(expected.half)
                                    .arg(reading.mistakes.join(QLatin1String(", ")));
                    if (!fault.isEmpty()) {
                        const std::size_t from = typed.size() >= 6 ? typed.size() - 6 : 0;
                        failures << QStringLiteral(
                                        "%1 \"%2\" (word %3) typed %4 words before the %5 last word "
                                        "at word %6 (\"...%7\"): %8")
                                        .arg(passage.id, QString::fromStdString(words[on]))
                                        .arg(on)
                                        .arg(before)
                                        .arg(last_word_name(kind))
                                        .arg(stop)
                                        .arg(QString::fromStdString(
                                            typing_join_words_utf8(typed, from, typed.size())))
                                        .arg(fault);
                    }
                }
            }
        }
        qInfo("%d words typed early before a %s last word, %lld read wrong", tried, last_word_name(kind),
              static_cast<long long>(failures.size()));
        print_sweep_failures(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 6).join(QLatin1String("; "))));
    }

    // Two or three wrong last words typed for the passage words up to a stop
    // one to three words before the end: like none of the passage's, or
    // passage words from well before (standing nowhere near the stop), or
    // both; typed on after the passage's words, after the word before them
    // typed twice, or after it typed as two with a space slipped. Each costs
    // one mistake on the passage word it was typed for (the word typed twice
    // one more, the slipped space a half), the words after the stop
    // unreached.
    void wrong_last_words_near_the_end(std::size_t count)
    {
        QStringList failures;
        int tried = 0;
        const ShippedPassage &passage = m_sweep.row_passage();
        const std::vector<std::string> &words = passage.words;
        const PassageReader read(passage);
        const std::string likeNone[] = {"qzxv", "wjqz", "zvkq"};
        for (std::size_t shortOf = 1; shortOf <= 3 && shortOf + count + 30 < words.size(); ++shortOf) {
            const std::size_t stop = words.size() - 1 - shortOf; // the last passage word typed for
            const std::size_t first = stop + 1 - count;          // the first typed wrong
            // Passage words from well before that stand nowhere from the word
            // before the wrong words on, nor read as a slip of one there.
            std::vector<std::string> fromBefore;
            for (std::size_t w = first - 12; w > 0 && fromBefore.size() < count; --w) {
                const auto near = [&](const std::string &word) {
                    return ScoringPolicy::classify_pair(word, words[w], passage.language) !=
                           ScoringPolicy::PairPenaltyTier::Full;
                };
                if (std::none_of(words.begin() + static_cast<long>(first - 2), words.end(), near) &&
                    std::find(fromBefore.begin(), fromBefore.end(), words[w]) == fromBefore.end())
                    fromBefore.push_back(words[w]);
            }
            if (fromBefore.size() < count)
                continue;
            // The word before the wrong words typed as two, where the policy
            // reads that as a slipped space (in English: cut between two keys,
            // a Kruti Dev word's halves may be no letters).
            const std::string &before = words[first - 1];
            const bool english = passage.language == EvaluationLanguage::English;
            const std::string split =
                english && before.size() >= 6
                    ? before.substr(0, before.size() / 2) + " " + before.substr(before.size() / 2)
                    : std::string();
            const bool splits =
                !split.empty() && ScoringPolicy::is_half_penalty_tier(
                                      ScoringPolicy::classify_pair(before, split, passage.language));
            enum Before { TypedOn, Twice, Split };
            for (int variant = 0; variant < 3; ++variant) {
                for (const Before typedBefore : {TypedOn, Twice, Split}) {
                    const bool twice = typedBefore == Twice;
                    std::vector<std::string> typed(words.begin(), words.begin() + static_cast<long>(first));
                    if (twice) {
                        if (words[first - 1] == words[first - 2] || words[first - 1] == words[first])
                            continue;
                        typed.push_back(words[first - 1]);
                    } else if (typedBefore == Split) {
                        if (!splits)
                            continue;
                        typed.pop_back();
                        typed.push_back(split.substr(0, split.find(' ')));
                        typed.push_back(split.substr(split.find(' ') + 1));
                    }
                    for (std::size_t k = 0; k < count; ++k)
                        typed.push_back(variant == 0 || (variant == 2 && k + 1 == count) ? likeNone[k]
                                                                                         : fromBefore[k]);
                    ++tried;
                    const FairReading reading = read(typed);
                    const FairCharge expected{static_cast<int>(count) + (twice ? 1 : 0),
                                              typedBefore == Split ? 1 : 0};
                    QString fault = past_the_stop_fault(reading, stop);
                    if (fault.isEmpty() && (reading.charge != expected || reading.shown != reading.charge))
                        fault = QStringLiteral("%1 full, %2 half for %3 full (%4)")
                                    .arg(reading.charge.full)
                                    .arg(reading.charge.half)
                                    .arg(expected.full)
                                    .arg(reading.mistakes.join(QLatin1String(", ")));
                    if (!fault.isEmpty()) {
                        const std::size_t from = typed.size() >= 6 ? typed.size() - 6 : 0;
                        failures << QStringLiteral("%1 stopped %2 words before the end (\"...%3\"): %4")
                                        .arg(passage.id)
                                        .arg(shortOf)
                                        .arg(QString::fromStdString(
                                            typing_join_words_utf8(typed, from, typed.size())))
                                        .arg(fault);
                    }
                }
            }
        }
        qInfo("%d stops with %zu wrong last words, %lld read wrong", tried, count,
              static_cast<long long>(failures.size()));
        print_sweep_failures(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 6).join(QLatin1String("; "))));
    }

private slots:
    void initTestCase() { QVERIFY2(m_sweep.load(), qPrintable(m_sweep.error)); }

    void earlyWordBeforeAWrongLastWord_data() { m_sweep.add_passage_rows(); }
    void earlyWordBeforeAWrongLastWord() { early_word_before_the_last_word(LastWord::Wrong); }
    void earlyWordBeforeASlippedLastWord_data() { m_sweep.add_passage_rows(); }
    void earlyWordBeforeASlippedLastWord() { early_word_before_the_last_word(LastWord::Slipped); }
    void earlyWordBeforeACutLastWord_data() { m_sweep.add_passage_rows(); }
    void earlyWordBeforeACutLastWord() { early_word_before_the_last_word(LastWord::CutOff); }
    // Shipped passages typed up to a few words, then the words of a row: its
    // charge. The passage's words up to the first place of `upTo` are typed
    // as they stand.
    void shippedPassageTypedOn_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("upTo");
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("full");
        QTest::addColumn<int>("half");
        // A word typed early that stands whole with the two after it 225
        // words on, then a slipped last word: the word added, not the 225
        // words between left out.
        QTest::newRow("hi_002 word typed early, the three again 225 words on")
            << "hi_002" << "iapk;rh jkt" << "bl O;oLFkk dks laoS/kkhud" << 1 << 1;
        // A word added before two words and a slipped last word: the word
        // added and the slip, not the words laid over the passage's last.
        QTest::newRow("hi_004 word added before the last words, the last slipped")
            << "hi_004" << "eksyHkko djus" << "fu;qfDr dh 'kfDr nh" << 1 << 1;
    }

    void shippedPassageTypedOn()
    {
        QFETCH(QString, id);
        QFETCH(QString, upTo);
        QFETCH(QString, then);
        QFETCH(int, full);
        QFETCH(int, half);
        const auto passage = std::find_if(m_sweep.passages.begin(), m_sweep.passages.end(),
                                          [&](const ShippedPassage &p) { return p.id == id; });
        QVERIFY(passage != m_sweep.passages.end());
        const std::vector<std::string> &words = passage->words;
        const std::vector<std::string> marker = typing_words_split_utf8(upTo.toStdString());
        const auto at = std::search(words.begin(), words.end(), marker.begin(), marker.end());
        QVERIFY(at != words.end());
        std::vector<std::string> typed(words.begin(), at + static_cast<long>(marker.size()));
        for (const std::string &word : typing_words_split_utf8(then.toStdString()))
            typed.push_back(word);
        const FairReading reading =
            fair_reading(typing_join_words_utf8(words, 0, words.size()),
                         typing_join_words_utf8(typed, 0, typed.size()), passage->language);
        QCOMPARE(reading.charge, (FairCharge{full, half}));
        QCOMPARE(reading.shown, reading.charge);
    }

    void twoWrongLastWordsNearTheEnd_data() { m_sweep.add_passage_rows(); }
    void twoWrongLastWordsNearTheEnd() { wrong_last_words_near_the_end(2); }
    void threeWrongLastWordsNearTheEnd_data() { m_sweep.add_passage_rows(); }
    void threeWrongLastWordsNearTheEnd() { wrong_last_words_near_the_end(3); }
};

QTEST_GUILESS_MAIN(TestReadingInPlace)
#include "tst_reading_in_place.moc"
