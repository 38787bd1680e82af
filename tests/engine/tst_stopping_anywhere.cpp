// A test may stop after any word: every prefix of every shipped passage,
// and of passages made of a few short words that often stand beside
// themselves ("so so.", "/khjs /khjs]"), typed without a mistake, costs
// nothing on the fair path, and the same prefix with one slip just before
// the stop costs that one slip, however often its last words stand again
// later in the passage.
#include "engine/scoring/scoring_policy.h"

#include "scoring_truth/shipped_passages.h"

#include <QtTest>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Short common words and the marks that end a phrase: English, and Hindi in
// Kruti Dev (सब लोग अलग धीरे आगे ..., the comma typed "]", the danda "A").
struct Vocabulary
{
    EvaluationLanguage language;
    std::vector<std::string> words;
    std::vector<std::string> marks;
};

const Vocabulary kVocabularies[] = {
    {EvaluationLanguage::English,
     {"so", "it", "was", "the", "a",    "to",  "go",  "we",  "is", "in",
      "on", "no", "up",  "far", "more", "all", "day", "one", "by", "and"},
     {",", "."}},
    {EvaluationLanguage::Hindi,
     {"lc",   "yksx", "vyx", "/khjs", "vkxs", "og",  ";g", "?kj",  "dke", "ckj",
      "lkFk", "ikl",  "nwj", "vHkh",  "cgqr", "u;k", "ge", "vkSj", "gS",  "x;k"},
     {"]", "A"}},
};

// Most copies of a word that stand in a row in a generated passage.
constexpr std::size_t kLongestRun = 4;

// A passage of `count` words of the vocabulary: about one word in four
// stands beside itself (in runs of up to kLongestRun alike), about one in
// five ends with a mark.
std::vector<std::string> generated_passage(const Vocabulary &vocabulary, std::size_t count,
                                           std::mt19937 &random)
{
    std::vector<std::string> passage;
    std::string previous;
    std::size_t run = 0; // copies of `previous` in a row
    while (passage.size() < count) {
        const bool again = !previous.empty() && run < kLongestRun && random() % 4 == 0;
        std::string word = previous;
        while (!again && word == previous)
            word = vocabulary.words[random() % vocabulary.words.size()];
        run = again ? run + 1 : 1;
        previous = word;
        passage.push_back(random() % 5 == 0 ? word + vocabulary.marks[random() % vocabulary.marks.size()]
                                            : word);
    }
    return passage;
}

// Why the passage typed flawlessly up to `stop` words reads wrong: charged,
// or rows that do not show the charge. Empty when it reads right.
QString flawless_fault(const std::string &reference, const std::vector<std::string> &passage,
                       std::size_t stop, EvaluationLanguage language)
{
    const std::vector<std::string> typed(passage.begin(), passage.begin() + stop);
    const FairReading reading = fair_reading(reference, typing_join_words_utf8(typed, 0, stop), language);
    if (reading.charge.full == 0 && reading.charge.half == 0 && reading.shown == reading.charge)
        return {};
    const std::size_t from = stop >= 4 ? stop - 4 : 0;
    return QStringLiteral("stopped after %1 words (\"...%2\"): %3 full, %4 half (%5)")
        .arg(stop)
        .arg(QString::fromStdString(typing_join_words_utf8(passage, from, stop)))
        .arg(reading.charge.full)
        .arg(reading.charge.half)
        .arg(reading.mistakes.join(QLatin1String(", ")));
}

// What a reading charges and its rows show, with its mistakes.
QString charge_read(const FairReading &reading)
{
    return QStringLiteral("%1 full, %2 half, shown %3 full, %4 half (%5)")
        .arg(reading.charge.full)
        .arg(reading.charge.half)
        .arg(reading.shown.full)
        .arg(reading.shown.half)
        .arg(reading.mistakes.join(QLatin1String(", ")));
}

} // namespace

class TestStoppingAnywhere : public QObject
{
    Q_OBJECT

    ShippedPassageSweep m_sweep;

private slots:
    void initTestCase() { QVERIFY2(m_sweep.load(), qPrintable(m_sweep.error)); }

    // Words beside themselves, with and without a mark after either, typed
    // as they stand and stopped after any word: nothing is charged.
    void flawlessWordsBesideThemselves()
    {
        QStringList failures;
        std::mt19937 random(60);
        for (const Vocabulary &vocabulary : kVocabularies) {
            for (int passageNumber = 0; passageNumber < 50; ++passageNumber) {
                const std::vector<std::string> passage = generated_passage(vocabulary, 30, random);
                const std::string reference = typing_join_words_utf8(passage, 0, passage.size());
                for (std::size_t stop = 1; stop <= passage.size(); ++stop) {
                    const QString fault = flawless_fault(reference, passage, stop, vocabulary.language);
                    if (!fault.isEmpty())
                        failures << QString::fromStdString(reference) + QLatin1String(": ") + fault;
                }
            }
        }
        print_sweep_failures(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 6).join(QLatin1String("; "))));
    }

    // A long passage with words beside themselves, typed flawlessly to its
    // end, to the word after one of them, and part of the way.
    void flawlessLongPassage()
    {
        std::mt19937 random(3600);
        for (const Vocabulary &vocabulary : kVocabularies) {
            const std::vector<std::string> passage = generated_passage(vocabulary, 3600, random);
            const std::string reference = typing_join_words_utf8(passage, 0, passage.size());
            // The first word after the middle that stands beside itself, the
            // second maybe with a mark.
            const auto besideItself = [&](std::size_t i) {
                return passage[i] == passage[i - 1] ||
                       std::any_of(
                           vocabulary.marks.begin(), vocabulary.marks.end(),
                           [&](const std::string &mark) { return passage[i] == passage[i - 1] + mark; });
            };
            std::size_t second = passage.size() / 2;
            while (second + 1 < passage.size() && !besideItself(second))
                ++second;
            QVERIFY(besideItself(second));
            for (const std::size_t stop : {passage.size(), second + 1, passage.size() * 9 / 10}) {
                const QString fault = flawless_fault(reference, passage, stop, vocabulary.language);
                QVERIFY2(fault.isEmpty(), qPrintable(fault));
            }
        }
    }

    // Every shipped passage typed flawlessly, stopped after each word.
    void flawlessEveryStop_data() { m_sweep.add_passage_rows(); }
    void flawlessEveryStop()
    {
        QStringList failures;
        const ShippedPassage &passage = m_sweep.row_passage();
        const std::string reference = typing_join_words_utf8(passage.words, 0, passage.words.size());
        for (std::size_t stop = 1; stop <= passage.words.size(); ++stop) {
            const QString fault = flawless_fault(reference, passage.words, stop, passage.language);
            if (!fault.isEmpty())
                failures << passage.id + QLatin1Char(' ') + fault;
        }
        print_sweep_failures(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 6).join(QLatin1String("; "))));
    }

    // Kinds of typing that stops after word k: flawless, the last word
    // slipped, the word before the last left out, the two words before the
    // last swapped, the last word typed twice (read as that word added).
    void prefixes_data() { m_sweep.add_passage_rows(); }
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
        // Stops where the word typed twice reads as well as a one-letter slip
        // of the next passage word ("and and" for "and any"): a half.
        int readAsSlip = 0;
        // Stops whose rows do not show what is charged.
        int shownWrong = 0;
        QStringList failures;
        const std::size_t step = sweep_stride("KL_PREFIX_STRIDE", 9);
        const ShippedPassage &passage = m_sweep.row_passage();
        const std::string reference = typing_join_words_utf8(passage.words, 0, passage.words.size());
        for (std::size_t k = 1 + (passage.words.size() % step); k <= passage.words.size(); k += step) {
            for (int kind = Flawless; kind < KindCount; ++kind) {
                std::vector<std::string> typed(passage.words.begin(), passage.words.begin() + k);
                FairCharge expected;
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
                    if (k < 2 || ScoringPolicy::classify_pair(typed[k - 2], typed[k - 1], passage.language) !=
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
                    expectedMistakes << QStringLiteral("addition_error ") +
                                            QString::fromStdString(typed.back());
                }
                ++tried[kind];
                const FairReading reading =
                    fair_reading(reference, typing_join_words_utf8(typed, 0, typed.size()), passage.language);
                const FairCharge &charge = reading.charge;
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
                const std::vector<std::string> ending(typed.end() - std::min<std::size_t>(typed.size(), 4),
                                                      typed.end());
                failures << QStringLiteral("%1 %2 after %3 words (\"...%4\"): %5 full, %6 half (%7)")
                                .arg(passage.id, names[kind])
                                .arg(k)
                                .arg(QString::fromStdString(typing_join_words_utf8(ending, 0, ending.size())))
                                .arg(charge.full)
                                .arg(charge.half)
                                .arg(reading.mistakes.join(QLatin1String(", ")));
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

    // Wrong words typed last, standing on none of the passage's words, at
    // every stop one to twenty words before the passage's end: two or three
    // wrong words typed on after the words typed right, and one wrong word
    // after a word added (the word before typed twice, or a wrong word) two
    // words before it. Each wrong word costs one mistake on the passage word
    // it was typed for, an added word one more; the passage words after
    // them are unreached, never left out, and no row lays a typed word past
    // the stop.
    void wrongLastWordsNearTheEnd_data() { m_sweep.add_passage_rows(); }
    void wrongLastWordsNearTheEnd()
    {
        const std::string wrong[] = {"qzxv", "wjqz", "zvkq"};
        QStringList failures;
        int tried = 0;
        const ShippedPassage &passage = m_sweep.row_passage();
        const std::vector<std::string> &words = passage.words;
        const std::string reference = typing_join_words_utf8(words, 0, words.size());
        const auto check = [&](std::vector<std::string> typed, std::size_t reached, int full,
                               const char *kind) {
            ++tried;
            const FairReading reading =
                fair_reading(reference, typing_join_words_utf8(typed, 0, typed.size()), passage.language);
            QString fault = past_the_stop_fault(reading, reached);
            if (fault.isEmpty() && (reading.charge != FairCharge{full, 0} || reading.shown != reading.charge))
                fault = charge_read(reading);
            if (!fault.isEmpty()) {
                const std::size_t from = typed.size() >= 6 ? typed.size() - 6 : 0;
                failures << QStringLiteral("%1 %2, stopped %3 words before the end (\"...%4\"): %5")
                                .arg(passage.id, QLatin1String(kind))
                                .arg(words.size() - 1 - reached)
                                .arg(
                                    QString::fromStdString(typing_join_words_utf8(typed, from, typed.size())))
                                .arg(fault);
            }
        };
        for (std::size_t shortOf = 1; shortOf <= 20 && shortOf + 4 < words.size(); ++shortOf) {
            const std::size_t stop = words.size() - 1 - shortOf; // the last passage word typed for
            for (std::size_t count = 2; count <= 3; ++count) {
                std::vector<std::string> typed(words.begin(),
                                               words.begin() + static_cast<long>(stop + 1 - count));
                typed.insert(typed.end(), wrong, wrong + count);
                check(typed, stop, static_cast<int>(count),
                      count == 2 ? "two wrong last words" : "three wrong last words");
            }
            // The word two words before the wrong one typed twice, or a wrong
            // word added after it; not where the passage itself has that
            // word beside itself, nor where it stands again at the wrong
            // word's place ("and and pensions, qzxv" for "and pensions, and
            // passenger" reads as well as two words swapped).
            if (words[stop - 2] == words[stop - 1] || words[stop - 2] == words[stop - 3] ||
                words[stop - 2] == words[stop])
                continue;
            for (const std::string &added : {words[stop - 2], wrong[2]}) {
                std::vector<std::string> typed(words.begin(), words.begin() + static_cast<long>(stop - 1));
                typed.push_back(added);
                typed.push_back(words[stop - 1]);
                typed.push_back(wrong[0]);
                check(typed, stop, 2,
                      added == wrong[2] ? "wrong word added before a wrong last word"
                                        : "word typed twice before a wrong last word");
            }
        }
        qInfo("%d stops tried, %lld read wrong", tried, static_cast<long long>(failures.size()));
        print_sweep_failures(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 6).join(QLatin1String("; "))));
    }

    // At every stop one to four words before the passage's end: a word added
    // one to three words before a last word with a key typed twice (a wrong
    // word, or the word before it typed again). One added word and one slip,
    // the passage words after the stop unreached: not the typed words laid
    // over the passage's last words ("gate zebra to the sfaff" for "gate to
    // the staff on duty.").
    void addedWordBeforeASlippedLastWord_data() { m_sweep.add_passage_rows(); }
    void addedWordBeforeASlippedLastWord()
    {
        QStringList failures;
        int tried = 0;
        const ShippedPassage &passage = m_sweep.row_passage();
        const std::vector<std::string> &words = passage.words;
        const std::string reference = typing_join_words_utf8(words, 0, words.size());
        for (std::size_t shortOf = 1; shortOf <= 4 && shortOf + 6 < words.size(); ++shortOf) {
            const std::size_t stop = words.size() - 1 - shortOf; // the last passage word typed for
            const std::string slipped = doubled_letter(words[stop]);
            if (slipped.empty() || !ScoringPolicy::is_half_penalty_tier(
                                       ScoringPolicy::classify_pair(words[stop], slipped, passage.language)))
                continue;
            for (std::size_t before = 1; before <= 3; ++before) {
                const std::size_t at = stop + 1 - before; // the passage word the added word comes before
                // The word typed twice: not where the passage has it beside
                // itself or again up to the stop (it would read as typed on).
                const bool twiceReadsOn = std::count(words.begin() + static_cast<long>(at - 2),
                                                     words.begin() + static_cast<long>(stop + 2),
                                                     words[at - 1]) > 1;
                for (const bool twice : {false, true}) {
                    if (twice && twiceReadsOn)
                        continue;
                    std::vector<std::string> typed(words.begin(), words.begin() + static_cast<long>(at));
                    typed.push_back(twice ? words[at - 1] : std::string("zvkq"));
                    typed.insert(typed.end(), words.begin() + static_cast<long>(at),
                                 words.begin() + static_cast<long>(stop));
                    typed.push_back(slipped);
                    ++tried;
                    const FairReading reading = fair_reading(
                        reference, typing_join_words_utf8(typed, 0, typed.size()), passage.language);
                    QString fault = past_the_stop_fault(reading, stop);
                    if (fault.isEmpty() && (reading.charge != FairCharge{1, 1} || reading.shown != reading.charge))
                        fault = charge_read(reading);
                    if (!fault.isEmpty()) {
                        const std::size_t from = typed.size() >= 6 ? typed.size() - 6 : 0;
                        failures << QStringLiteral("%1 %2 %3 words before the slipped last word, stopped %4 "
                                                   "words before the end (\"...%5\"): %6")
                                        .arg(passage.id, twice ? "word typed twice" : "word added")
                                        .arg(before)
                                        .arg(shortOf)
                                        .arg(QString::fromStdString(
                                            typing_join_words_utf8(typed, from, typed.size())))
                                        .arg(fault);
                    }
                }
            }
        }
        qInfo("%d added words before a slipped last word, %lld read wrong", tried,
              static_cast<long long>(failures.size()));
        print_sweep_failures(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 6).join(QLatin1String("; "))));
    }

    // At every stop one to twelve words before the passage's end: a passage
    // word found again 2 to 30 words on typed early, two or three words
    // before a last word slipped (a key typed twice) or cut off by the stop;
    // not a word that stands again up to the word after the stop (it would
    // read as typed on, swapped or typed twice). It costs one word added
    // more than the same typing without it, the passage words after the
    // stop unreached: where it stands again later with the words typed
    // after it, the typist did not go on there.
    void wordTypedEarlyBeforeASlippedLastWord_data() { m_sweep.add_passage_rows(); }
    void wordTypedEarlyBeforeASlippedLastWord()
    {
        QStringList failures;
        int tried = 0;
        const ShippedPassage &passage = m_sweep.row_passage();
        const std::vector<std::string> &words = passage.words;
        const PassageReader read(passage);
        for (std::size_t shortOf = 1; shortOf <= 12 && shortOf + 6 < words.size(); ++shortOf) {
            const std::size_t stop = words.size() - 1 - shortOf; // the last passage word typed for
            for (const bool cut : {false, true}) {
                const std::string last = cut ? cut_off(words[stop]) : doubled_letter(words[stop]);
                if (last.empty())
                    continue;
                std::vector<std::string> plain(words.begin(), words.begin() + static_cast<long>(stop));
                plain.push_back(last);
                const FairCharge alone = read(plain).charge;
                for (std::size_t before = 2; before <= 3; ++before) {
                    const std::size_t at = stop + 1 - before; // the passage word the early word comes before
                    for (std::size_t on = at + 2; on <= at + 30 && on < words.size(); ++on) {
                        if (std::find(words.begin() + static_cast<long>(at - 1),
                                      words.begin() + static_cast<long>(stop + 2),
                                      words[on]) != words.begin() + static_cast<long>(stop + 2))
                            continue;
                        std::vector<std::string> typed = plain;
                        typed.insert(typed.begin() + static_cast<long>(at), words[on]);
                        ++tried;
                        const FairReading reading = read(typed);
                        QString fault = past_the_stop_fault(reading, stop);
                        if (fault.isEmpty() &&
                            (reading.charge != alone + FairCharge{1, 0} || reading.shown != reading.charge))
                            fault = charge_read(reading);
                        if (!fault.isEmpty()) {
                            const std::size_t from = typed.size() >= 6 ? typed.size() - 6 : 0;
                            failures << QStringLiteral("%1 \"%2\" typed %3 words before the %4 last word, "
                                                       "stopped %5 words before the end (\"...%6\"): %7")
                                            .arg(passage.id, QString::fromStdString(words[on]))
                                            .arg(before)
                                            .arg(cut ? "cut" : "slipped")
                                            .arg(shortOf)
                                            .arg(QString::fromStdString(
                                                typing_join_words_utf8(typed, from, typed.size())))
                                            .arg(fault);
                        }
                    }
                }
            }
        }
        qInfo("%d words typed early before a slipped or cut last word, %lld read wrong", tried,
              static_cast<long long>(failures.size()));
        print_sweep_failures(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 6).join(QLatin1String("; "))));
    }

    // A run of 4 or 7 words typed twice right before the stop, 1 to 15
    // words before the passage's end, then a wrong word and the last word
    // with a key typed twice; with and without the run's first word typed
    // three words early in its first copy. No copy of the run is laid past
    // the stop, the rows show the charge, and it is no more than an
    // examiner's: the run added, the wrong word, the slip (and the word
    // typed early, added and left out).
    void runTypedTwiceWrongWordSlippedLast_data() { m_sweep.add_passage_rows(); }
    void runTypedTwiceWrongWordSlippedLast()
    {
        QStringList failures;
        int tried = 0;
        const ShippedPassage &passage = m_sweep.row_passage();
        const std::vector<std::string> &words = passage.words;
        const std::string reference = typing_join_words_utf8(words, 0, words.size());
        for (std::size_t shortOf = 1; shortOf <= 15; ++shortOf) {
            const std::size_t stop = words.size() - 1 - shortOf;
            const std::string slipped = doubled_letter(words[stop]);
            if (slipped.empty() || !ScoringPolicy::is_half_penalty_tier(
                                       ScoringPolicy::classify_pair(words[stop], slipped, passage.language)))
                continue;
            for (const std::size_t k : {4, 7}) {
                const std::size_t p = stop - 1 - k; // the run: words [p, p + k)
                for (const std::size_t early : {0, 3}) {
                    const std::vector<std::string> first =
                        early == 0
                            ? std::vector<std::string>(words.begin(),
                                                       words.begin() + static_cast<long>(p + k))
                            : word_typed_early(std::vector<std::string>(
                                                   words.begin(), words.begin() + static_cast<long>(p + k)),
                                               p, early);
                    std::vector<std::string> typed = first;
                    typed.insert(typed.end(), words.begin() + static_cast<long>(p),
                                 words.begin() + static_cast<long>(p + k));
                    typed.push_back("qzxv");
                    typed.push_back(slipped);
                    ++tried;
                    const FairReading reading = fair_reading(
                        reference, typing_join_words_utf8(typed, 0, typed.size()), passage.language);
                    QString fault = past_the_stop_fault(reading, stop);
                    const int examiner = 2 * static_cast<int>(k + 1 + (early == 0 ? 0 : 2)) + 1; // in halves
                    if (fault.isEmpty() && (reading.shown != reading.charge ||
                                            2 * reading.charge.full + reading.charge.half > examiner))
                        fault = charge_read(reading);
                    if (!fault.isEmpty())
                        failures << QStringLiteral(
                                        "%1 run of %2 typed twice%3, stopped %4 words before the end: %5")
                                        .arg(passage.id)
                                        .arg(k)
                                        .arg(early == 0 ? "" : ", its first word typed early")
                                        .arg(shortOf)
                                        .arg(fault);
                }
            }
        }
        qInfo("%d runs typed twice before a wrong word and a slip, %lld read wrong", tried,
              static_cast<long long>(failures.size()));
        print_sweep_failures(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 6).join(QLatin1String("; "))));
    }
};

QTEST_GUILESS_MAIN(TestStoppingAnywhere)
#include "tst_stopping_anywhere.moc"
