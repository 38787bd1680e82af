// A long passage reads as a short one: typed to nine tenths without a slip
// but its compounds typed with a space for the hyphen, it costs one half per
// compound and nothing else, however long it is, and no typed word is laid
// past where the typist stopped.
#include "scoring_truth/shipped_passages.h"

#include <QtTest>

#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kEnglishWords = {
    "the",      "commission", "conducts", "typing",   "test",       "for",       "posts",     "of",
    "clerks",   "and",        "offices",  "india",    "candidates", "must",      "type",      "given",
    "passage",  "on",         "computer", "within",   "ten",        "minutes",   "speed",     "is",
    "measured", "words",      "per",      "minute",   "after",      "errors",    "have",      "been",
    "steady",   "rhythm",     "correct",  "regular",  "practice",   "help",      "without",   "at",
    "keyboard", "public",     "service",  "report",   "annual",     "budget",    "committee", "rural",
    "urban",    "health",     "scheme",   "national", "policy",     "officer",   "district",  "state",
    "court",    "order",      "file",     "letter",   "received",   "necessary", "action",    "a",
    "to",       "with",       "by",       "from",     "this",       "that",      "was",       "will",
};

// Hindi words as they are typed in Kruti Dev.
const std::vector<std::string> kKrutiDevWords = {
    "Hkkjr", "ljdkj",  "ds",   "lHkh",     "esa",  "fganh", "dk",     "iz;ksx", "fy,",   "fu;fer",
    "vH;kl", "gS",     "dks",  "nl",       "feuV", "vanj",  "fn;k",   "x;k",    "Vkbi",  "djuk",
    "gksrk", "xfr",    "izfr", "ckn",      "ekih", "tkrh",  "lgh",    "vkSj",   "ls",    "fcuk",
    "ns[ks", "ij",     "lVhd", "foHkkx",   "yksd", "lsok",  "p;u",    "laln",   "lfefr", "fodkl",
    "'kgjh", "f'k{kk", "uhfr", "vf/kdkjh", "ftyk", "jkT;",  "vkns'k", "tc",     "rd",    "og",
};

struct LongPassage
{
    std::vector<std::string> words;
    std::vector<std::string> typed;
    int compoundsTyped = 0;
    std::size_t lastReached = 0; // the last passage word typed, counted from 0
};

// `count` words from a small vocabulary in sentences of 8 to 15 words, every
// tenth word two words joined by a hyphen (Kruti Dev types it "&"), its
// first `typedWords` words typed flawlessly but for each hyphen typed as a
// space.
LongPassage long_passage(std::size_t count, std::size_t typedWords, bool english, unsigned seed)
{
    const std::vector<std::string> &vocabulary = english ? kEnglishWords : kKrutiDevWords;
    std::mt19937 random(seed);
    WordDraw word(vocabulary, random);
    LongPassage passage;
    std::size_t untilStop = 8 + random() % 8;
    for (std::size_t i = 0; i < count; ++i) {
        std::string first = word();
        std::string second;
        if (i % 10 == 9)
            second = word();
        std::string &last = second.empty() ? first : second;
        if (--untilStop == 0 || i + 1 == count) {
            last += english ? "." : "A";
            untilStop = 8 + random() % 8;
        }
        passage.words.push_back(second.empty() ? first : first + (english ? "-" : "&") + second);
        if (i < typedWords) {
            passage.typed.push_back(first);
            if (!second.empty()) {
                passage.typed.push_back(second);
                ++passage.compoundsTyped;
            }
            passage.lastReached = i;
        }
    }
    return passage;
}

} // namespace

class TestLongPassages : public QObject
{
    Q_OBJECT

    ShippedPassageSweep m_fairPath;

private slots:
    // Typed to nine tenths, the stop on a compound (its second part the
    // last word typed) or three words after one; and a passage of 12,000
    // words typed as far as a short one.
    void halvesOnly_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("typedWords");
        QTest::addColumn<bool>("english");
        const struct
        {
            int words;
            int typedWords;
        } sizes[] = {{2000, 1803}, {3200, 2880}, {3200, 2883}, {4000, 3600}, {4000, 3603}, {12000, 3603}};
        for (const auto &size : sizes) {
            for (const bool english : {true, false}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 words, %3 typed")
                                             .arg(english ? "English" : "Kruti Dev")
                                             .arg(size.words)
                                             .arg(size.typedWords)))
                    << size.words << size.typedWords << english;
            }
        }
    }

    void halvesOnly()
    {
        QFETCH(int, words);
        QFETCH(int, typedWords);
        QFETCH(bool, english);
        const LongPassage passage =
            long_passage(static_cast<std::size_t>(words), static_cast<std::size_t>(typedWords), english, 60);
        const FairReading reading =
            fair_reading(typing_join_words_utf8(passage.words, 0, passage.words.size()),
                         typing_join_words_utf8(passage.typed, 0, passage.typed.size()),
                         english ? EvaluationLanguage::English : EvaluationLanguage::Hindi);
        const QString pastStop = past_the_stop_fault(reading, passage.lastReached);
        QVERIFY2(pastStop.isEmpty(), qPrintable(pastStop));
        QVERIFY2(reading.charge == (FairCharge{0, passage.compoundsTyped}),
                 qPrintable(QStringLiteral("%1 full, %2 half for %3 compounds typed with a space: %4")
                                .arg(reading.charge.full)
                                .arg(reading.charge.half)
                                .arg(passage.compoundsTyped)
                                .arg(reading.mistakes.mid(0, 8).join(QLatin1String(", ")))));
        QCOMPARE(reading.shown, reading.charge);
    }
};

QTEST_GUILESS_MAIN(TestLongPassages)
#include "tst_long_passages.moc"
