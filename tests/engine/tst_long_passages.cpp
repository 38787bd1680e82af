// A long passage reads as a short one: typed to nine tenths without a slip
// but its compounds typed with a space for the hyphen, it costs one half per
// compound and nothing else, however long it is, and no typed word is laid
// past where the typist stopped.
#include "scoring_truth/shipped_passages.h"

#include <QtTest>

#include <iterator>
#include <map>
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

// A long test as a student types it: a walk over the shipped passages' word
// pairs in one language (each word followed by a word that follows it in
// some passage, so many pairs and runs come again), typed to near its end
// with slips, words left out, two words joined and words added.
struct LongTyping
{
    std::vector<std::string> words;
    std::vector<std::string> typed;
    std::vector<bool> typedRight; // typed word k is a passage word as it stands
    std::size_t lastReached = 0;  // the last passage word typed, counted from 0
};

LongTyping long_typing(const std::vector<ShippedPassage> &passages, EvaluationLanguage language,
                       std::size_t count, unsigned seed)
{
    std::map<std::string, std::vector<std::string>> followers;
    for (const ShippedPassage &passage : passages) {
        for (std::size_t i = 0; passage.language == language && i + 1 < passage.words.size(); ++i)
            followers[passage.words[i]].push_back(passage.words[i + 1]);
    }
    std::mt19937 random(seed);
    LongTyping typing;
    auto at = followers.begin();
    while (typing.words.size() < count) {
        typing.words.push_back(at->first);
        const std::vector<std::string> &next = at->second;
        at = followers.find(next[random() % next.size()]);
        if (at == followers.end()) // the passage's last word: start again anywhere
            at = std::next(followers.begin(), static_cast<long>(random() % followers.size()));
    }
    const std::vector<std::string> &words = typing.words;
    const auto type = [&](const std::string &word, bool right) {
        typing.typed.push_back(word);
        typing.typedRight.push_back(right);
    };
    int added = 0;
    for (std::size_t i = 0; i + count / 50 < count; ++i) {
        const unsigned roll = random() % 100;
        const bool next = i + 1 + count / 50 < count;
        if (roll < 3 && next && i > 0 && words[i - 1] != words[i + 1])
            continue; // left out
        if (roll < 5 && next) {
            type(words[i] + words[i + 1], false); // a space slipped
            typing.lastReached = ++i;
            continue;
        }
        const std::string slipped = roll < 8 ? doubled_letter(words[i]) : std::string();
        if (roll >= 8 && roll < 10)
            type("zqx" + std::to_string(++added), false); // a word added
        type(slipped.empty() ? words[i] : slipped, slipped.empty());
        typing.lastReached = i;
    }
    return typing;
}

} // namespace

class TestLongPassages : public QObject
{
    Q_OBJECT

    ShippedPassageSweep m_fairPath;

private slots:
    void initTestCase() { QVERIFY2(m_fairPath.load(), qPrintable(m_fairPath.error)); }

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

    // A test of 2,500 words typed with slips, words left out, joins and
    // words added, far past where the pre-alignment window's walk could
    // lose its place: every passage word up to the last typed stands in a
    // row, and no word typed right is read as added.
    void longTypingKeepsItsPlace_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<unsigned>("seed");
        for (const unsigned seed : {1u, 2u, 3u}) {
            QTest::newRow(qPrintable(QStringLiteral("English, seed %1").arg(seed))) << true << seed;
            QTest::newRow(qPrintable(QStringLiteral("Kruti Dev, seed %1").arg(seed))) << false << seed;
        }
    }

    void longTypingKeepsItsPlace()
    {
        QFETCH(bool, english);
        QFETCH(unsigned, seed);
        const EvaluationLanguage language = english ? EvaluationLanguage::English : EvaluationLanguage::Hindi;
        const LongTyping typing = long_typing(m_fairPath.passages, language, 2500, seed);
        const FairReading reading =
            fair_reading(typing_join_words_utf8(typing.words, 0, typing.words.size()),
                         typing_join_words_utf8(typing.typed, 0, typing.typed.size()), language);
        const QStringList faults = row_contract_faults(reading, typing.words, typing.typed);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
        std::size_t passageWords = 0;
        std::size_t typedWords = 0;
        QStringList rightAsAdded;
        for (const QVariant &value : reading.rows) {
            const QVariantMap row = value.toMap();
            const QString typed = row.value(kRowMapTypedWord).toString();
            passageWords += static_cast<std::size_t>(row.value(kRowMapReferenceWord)
                                                         .toString()
                                                         .split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                                         .size());
            if (row.value(kRowMapChargedErrorType).toString() == QLatin1String("addition_error") &&
                typing.typedRight[typedWords])
                rightAsAdded << QStringLiteral("%1 (typed word %2)").arg(typed).arg(typedWords);
            typedWords += static_cast<std::size_t>(typed.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
        }
        QVERIFY2(passageWords > typing.lastReached,
                 qPrintable(QStringLiteral("rows end at passage word %1, typed to word %2")
                                .arg(passageWords)
                                .arg(typing.lastReached)));
        QVERIFY2(rightAsAdded.isEmpty(),
                 qPrintable(QStringLiteral("%1 words typed right read as added: %2")
                                .arg(rightAsAdded.size())
                                .arg(rightAsAdded.mid(0, 8).join(QLatin1String(", ")))));
    }
};

QTEST_GUILESS_MAIN(TestLongPassages)
#include "tst_long_passages.moc"
