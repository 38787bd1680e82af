// The fair path's re-alignment of the stretches between runs of correct rows:
// what the word alignment cannot do (a stop before the end, a word typed as
// two) and a reading the examiner charges less, or as much with more words
// typed right, replace its rows; everything else stays for the interpreter.
#include "engine/interpreter/stop_reading_rules.h"
#include "engine/interpreter/stretch_alignment.h"
#include "engine/interpreter/stretch_realignment.h"

#include "interpreter_test_rows.h"

#include <QtTest>

namespace {

// The words of a data row, as a stretch holds them.
std::vector<std::string> words(const QStringList &list)
{
    std::vector<std::string> out;
    for (const QString &word : list)
        out.push_back(word.toStdString());
    return out;
}

} // namespace

class TestStretchRealignment : public QObject
{
    Q_OBJECT

private slots:
    void stretches_data()
    {
        QTest::addColumn<AlignmentRows>("rows");
        QTest::addColumn<QStringList>("after"); // empty: the rows stay as they are

        // "with a new mobile phone." typed and stopped: the alignment laid the
        // typed words over the passage words after the stop.
        QTest::newRow("word added before a stop")
            << AlignmentRows{ok("with"),
                             ok("a"),
                             omit("mobile"),
                             R("phone.", "new", "substitution_error"),
                             omit("The"),
                             R("invigilator", "mobile", "substitution_error"),
                             R("will", "phone.", "substitution_error"),
                             unreached("collect")}
            << QStringList{"with|with|correct",      "a|a|correct",           "|new|addition_error",
                           "mobile|mobile|correct",  "phone.|phone.|correct", "The||unreached",
                           "invigilator||unreached", "will||unreached",       "collect||unreached"};
        QTest::newRow("word split by a space")
            << AlignmentRows{ok("the"), R("rivers", "riv", "substitution_error"),
                             R("rose", "ers", "substitution_error"),
                             R("quickly.", "rose", "substitution_error"), add("quickly.")}
            << QStringList{"the|the|correct", "rivers|riv ers|spacing_error", "rose|rose|correct",
                           "quickly.|quickly.|correct"};
        QTest::newRow("hyphen typed as a space")
            << AlignmentRows{ok("an"), add("all"), R("all-weather", "weather", "substitution_error"),
                             ok("road")}
            << QStringList{"an|an|correct", "all-weather|all weather|spelling_error", "road|road|correct"};
        QTest::newRow("two words typed as one, a hyphen for the space")
            << AlignmentRows{ok("an"), R("all", "all-weather", "substitution_error"), omit("weather"),
                             ok("road")}
            << QStringList{"an|an|correct", "all weather|all-weather|spelling_error", "road|road|correct"};
        // A word of three parts: one row however many words its joins make,
        // for the interpreter to charge as one half.
        QTest::newRow("hyphens typed as spaces, a word of three parts")
            << AlignmentRows{ok("the"), add("day"), add("to"), R("day-to-day", "day", "substitution_error"),
                             ok("work")}
            << QStringList{"the|the|correct", "day-to-day|day to day|substitution_error",
                           "work|work|correct"};
        QTest::newRow("three words typed as one, hyphens for the spaces")
            << AlignmentRows{ok("the"), omit("day"), omit("to"), R("day", "day-to-day", "substitution_error"),
                             ok("work")}
            << QStringList{"the|the|correct", "day to day|day-to-day|substitution_error",
                           "work|work|correct"};
        // Kruti Dev "dh fLFkfr dh" typed "dh fLFkfrdh": the alignment matched
        // the typed "dh" to the last one; the lone correct row is no bound.
        QTest::newRow("short word matched by chance")
            << AlignmentRows{ok("vkosnu"), ok("vkSj"), omit("dh"), omit("fLFkfr"), ok("dh"), add("fLFkfrdh")}
            << QStringList{"vkosnu|vkosnu|correct", "vkSj|vkSj|correct", "dh|dh|correct",
                           "fLFkfr dh|fLFkfrdh|spacing_error"};
        // A swap beside a split word stays two crossed rows, for the
        // interpreter to charge as one half.
        QTest::newRow("swap beside a split word") << AlignmentRows{ok("a"),
                                                                   ok("b"),
                                                                   R("far", "more", "substitution_error"),
                                                                   R("more", "far", "substitution_error"),
                                                                   R("rivers", "riv", "substitution_error"),
                                                                   add("ers"),
                                                                   ok("c"),
                                                                   ok("d")}
                                                  << QStringList{"a|a|correct",
                                                                 "b|b|correct",
                                                                 "far|more|substitution_error",
                                                                 "more|far|substitution_error",
                                                                 "rivers|riv ers|spacing_error",
                                                                 "c|c|correct",
                                                                 "d|d|correct"};
        // Typed to the end: no passage word is left unreached, not a stop
        // before "week."; the words crossed cost less than a word left out,
        // a slip and a word added, and the interpreter finds the swap there
        // (one half).
        QTest::newRow("swap at the end, typed to the end")
            << AlignmentRows{ok("again"), omit("next"), R("week.", "week", "spelling_error"), add("next.")}
            << QStringList{"again|again|correct", "next|week|substitution_error",
                           "week.|next.|substitution_error"};
        // "and and runs away" for "and runs far away": a word added and one
        // left out, the words between typed right.
        QTest::newRow("extra and missing word")
            << AlignmentRows{ok("and"), R("runs", "and", "substitution_error"), omit("far"),
                             R("away", "runs", "substitution_error"), add("away")}
            << QStringList{"|and|addition_error", "and|and|correct", "runs|runs|correct",
                           "far||omission_error", "away|away|correct"};
        // "described described as by" for "described as complete by": a word
        // typed twice and the next-but-one left out, not two words typed wrong.
        QTest::newRow("doubled word beside a word left out")
            << AlignmentRows{ok("was"),
                             ok("described"),
                             R("as", "described", "substitution_error"),
                             R("complete", "as", "substitution_error"),
                             ok("by"),
                             ok("the")}
            << QStringList{"was|was|correct", "|described|addition_error", "described|described|correct",
                           "as|as|correct",   "complete||omission_error",  "by|by|correct",
                           "the|the|correct"};
        QTest::newRow("doubled word, two passage words shifted")
            << AlignmentRows{ok("plan"),
                             R("was", "plan", "substitution_error"),
                             R("finally", "was", "substitution_error"),
                             R("approved", "finally", "substitution_error"),
                             ok("by"),
                             ok("the")}
            << QStringList{"|plan|addition_error",    "plan|plan|correct",        "was|was|correct",
                           "finally|finally|correct", "approved||omission_error", "by|by|correct",
                           "the|the|correct"};
        // "31 2025. Owners Owners" for "31 March 2025. Owners": two words typed
        // wrong cost as much as a word left out and one added, but the
        // examiner sees 2025. typed right between them.
        QTest::newRow("word left out, a word typed right, a word typed twice")
            << AlignmentRows{ok("submitted"),
                             ok("by"),
                             ok("31"),
                             R("March", "2025.", "substitution_error"),
                             R("2025.", "Owners", "substitution_error"),
                             ok("Owners"),
                             ok("who"),
                             ok("fail")}
            << QStringList{"submitted|submitted|correct", "by|by|correct",       "31|31|correct",
                           "March||omission_error",       "2025.|2025.|correct", "|Owners|addition_error",
                           "Owners|Owners|correct",       "who|who|correct",     "fail|fail|correct"};
        // A doubled word typed for a near word is a slip of that word: a half,
        // cheaper than a word added and one left out.
        QTest::newRow("doubled word that is a slip of the next")
            << AlignmentRows{ok("report"), ok("was"), R("as", "was", "substitution_error"),
                             R("complete", "as", "substitution_error"), ok("by")}
            << QStringList();
        // Kruti Dev ",d gSA" typed "gSA" reads as a dropped first letter once
        // joined, but no space was slipped: the word left out stays so, and
        // the last word stands on its own passage word.
        QTest::newRow("a join may not hide a word")
            << AlignmentRows{ok("ls"), R(",d", "gSA", "substitution_error"), unreached("gSA")}
            << QStringList{"ls|ls|correct", ",d||omission_error", "gSA|gSA|correct"};
        // "The Reserve Bank of" typed and stopped: the alignment laid the
        // typed words over the later "the Reserve Bank of India Act", every
        // passage word between them left out.
        QTest::newRow("stop matched to a later copy of the last words")
            << AlignmentRows{ok("The"),     omit("Reserve"),    omit("Bank"),     omit("of"),
                             omit("India"), omit("was"),        omit("set"),      omit("up"),
                             omit("under"), omit("the"),        ok("Reserve"),    ok("Bank"),
                             ok("of"),      unreached("India"), unreached("Act,")}
            << QStringList{"The|The|correct", "Reserve|Reserve|correct", "Bank|Bank|correct",
                           "of|of|correct",   "India||unreached",        "was||unreached",
                           "set||unreached",  "up||unreached",           "under||unreached",
                           "the||unreached",  "Reserve||unreached",      "Bank||unreached",
                           "of||unreached",   "India||unreached",        "Act,||unreached"};
        // "rate the response." typed and stopped, the rows ending a few words
        // later: "the" matched to the next "the", "response." laid over the
        // last passage word. Every typed word finds its passage word.
        QTest::newRow("stop matched later, the rows end there")
            << AlignmentRows{ok("to"),
                             ok("rate"),
                             omit("the"),
                             omit("response."),
                             omit("At"),
                             ok("the"),
                             R("same", "response.", "substitution_error")}
            << QStringList{
                   "to|to|correct", "rate|rate|correct", "the|the|correct", "response.|response.|correct",
                   "At||unreached", "the||unreached",    "same||unreached"};
        // A word typed twice at the stop costs as much read as the word
        // added or as the next passage word typed wrong (a word left out
        // before a later copy): it is the word added, as it is further on.
        QTest::newRow("word typed twice at the stop")
            << AlignmentRows{ok("Over"), ok("the"), ok("last"), R("two", "last", "substitution_error"),
                             unreached("decades,")}
            << QStringList{"Over|Over|correct", "the|the|correct", "|last|addition_error",
                           "last|last|correct", "two||unreached",  "decades,||unreached"};
        QTest::newRow("word typed twice at the stop, standing again later")
            << AlignmentRows{ok("for"),      ok("caste"),         ok("certificates,"),
                             omit("income"), ok("certificates,"), unreached("pensions")}
            << QStringList{"for|for|correct",
                           "caste|caste|correct",
                           "|certificates,|addition_error",
                           "certificates,|certificates,|correct",
                           "income||unreached",
                           "certificates,||unreached",
                           "pensions||unreached"};
        // The rows reach the passage's end, yet the typist stopped one word
        // short of it, or laid the typed words over the end.
        QTest::newRow("word typed twice just short of the end")
            << AlignmentRows{ok("builds"), ok("in"), ok("the"), R("end.", "the", "substitution_error")}
            << QStringList{"builds|builds|correct", "in|in|correct", "|the|addition_error", "the|the|correct",
                           "end.||unreached"};
        QTest::newRow("word typed twice short of the end, laid over it")
            << AlignmentRows{ok("builds"),
                             ok("in"),
                             omit("the"),
                             omit("fairness"),
                             omit("of"),
                             ok("the"),
                             R("administration.", "the", "substitution_error")}
            << QStringList{"builds|builds|correct", "in|in|correct",
                           "|the|addition_error",   "the|the|correct",
                           "fairness||unreached",   "of||unreached",
                           "the||unreached",        "administration.||unreached"};
        // "...use year. of water jnd timely" for "...use of water and timely
        // information, its uncertainty can certainly be managed.": a word
        // added and a slip before a stop well short of the end, far cheaper
        // than the typed words laid over the end and every word before left out.
        QTest::newRow("words added before a stop short of the end")
            << AlignmentRows{ok("better"),
                             ok("use"),
                             omit("of"),
                             omit("water"),
                             omit("and"),
                             omit("timely"),
                             omit("information,"),
                             omit("its"),
                             R("uncertainty", "year.", "substitution_error"),
                             R("can", "of", "substitution_error"),
                             R("certainly", "water", "substitution_error"),
                             R("be", "jnd", "substitution_error"),
                             R("managed.", "timely", "substitution_error")}
            << QStringList{"better|better|correct",  "use|use|correct",         "|year.|addition_error",
                           "of|of|correct",          "water|water|correct",     "and|jnd|spelling_error",
                           "timely|timely|correct",  "information,||unreached", "its||unreached",
                           "uncertainty||unreached", "can||unreached",          "certainly||unreached",
                           "be||unreached",          "managed.||unreached"};
        // "...one one" for "...one by one": a word left out costs as much as
        // a word added at a stop short of the end, and the typist reached it.
        QTest::newRow("word left out before the end, not a stop short of it")
            << AlignmentRows{ok("one"), omit("by"), ok("one")} << QStringList();
        // A last word typed wrong stays the next passage word typed wrong,
        // and a doubled word that is a slip of it (a half) that slip.
        QTest::newRow("last word typed wrong at the stop")
            << AlignmentRows{ok("report"), ok("the"), R("progress", "xqz", "substitution_error"),
                             unreached("of")}
            << QStringList();
        QTest::newRow("last word typed wrong at the end")
            << AlignmentRows{ok("report"), ok("the"), R("progress.", "xqz", "substitution_error")}
            << QStringList();
        QTest::newRow("word typed twice, a slip of the next")
            << AlignmentRows{ok("report"), ok("and"), R("any", "and", "substitution_error"), unreached("of")}
            << QStringList();
        QTest::newRow("stopped without a mistake")
            << AlignmentRows{ok("The"), ok("committee"), unreached("will"), unreached("meet")}
            << QStringList();
        QTest::newRow("nothing typed") << AlignmentRows{unreached("The"), unreached("end")} << QStringList();
    }

    void stretches()
    {
        QFETCH(AlignmentRows, rows);
        QFETCH(QStringList, after);
        QCOMPARE(describeRows(realign_word_stretches(rows, EvaluationLanguage::English)),
                 after.isEmpty() ? describeRows(rows) : after);
    }

    // A garbled run up to the stop, with passage words the alignment left
    // out inside it, lies on the passage words from where it begins, the
    // words after it unreached: a short run aligned whole, a long one (past
    // the cells a whole alignment may take) within a band of its diagonal.
    void garbledRunToTheStop_data()
    {
        QTest::addColumn<int>("garbled");
        QTest::newRow("20 garbled words") << 20;
        QTest::newRow("70 garbled words") << 70;
    }

    void garbledRunToTheStop()
    {
        QFETCH(int, garbled);
        AlignmentRows rows{ok("a"), ok("b")};
        QStringList after{"a|a|correct", "b|b|correct"};
        int passageWord = 0;
        for (int i = 0; i < garbled; ++i) {
            if (i % 7 == 3 && i < 3 * 7) // three passage words left out among the first typed ones
                rows.push_back(omit("word" + std::to_string(passageWord++)));
            rows.push_back(
                R("word" + std::to_string(passageWord++), "qx" + std::to_string(i), "substitution_error"));
            after << QStringLiteral("word%1|qx%2|substitution_error").arg(i).arg(i);
        }
        for (int i = 0; i < 2; ++i)
            rows.push_back(unreached("word" + std::to_string(passageWord++)));
        for (int i = garbled; i < passageWord; ++i)
            after << QStringLiteral("word%1||unreached").arg(i);
        QCOMPARE(describeRows(realign_word_stretches(rows, EvaluationLanguage::English)), after);
    }

    // A stretch's alignment works out only the cells a path cheaper than its
    // bound reaches; with the bound just above the cheapest alignment it
    // still finds it, whichever step the path takes: words added before the
    // first passage word, five passage words typed as one, one typed as two,
    // a swap, a word left out, a stop before the end.
    void alignmentWithinItsBound_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("openEnd");
        QTest::addColumn<int>("cost"); // in half mistakes
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("words added first")
            << "the court will sit"
            << "so then the court will sit" << false << 4
            << QStringList{"|so|addition_error",  "|then|addition_error", "the|the|correct",
                           "court|court|correct", "will|will|correct",    "sit|sit|correct"};
        QTest::newRow("five words typed as one")
            << "news of the state of the art lab"
            << "news of thestateoftheart lab" << false << 1
            << QStringList{"news|news|correct", "of|of|correct",
                           "the state of the art|thestateoftheart|spacing_error", "lab|lab|correct"};
        QTest::newRow("one word typed as two")
            << "the rivers rose quickly"
            << "the riv ers rose quickly" << false << 1
            << QStringList{"the|the|correct", "rivers|riv ers|spacing_error", "rose|rose|correct",
                           "quickly|quickly|correct"};
        QTest::newRow("swap") << "rules give far more power to"
                              << "rules give more far power to" << false << 1
                              << QStringList{"rules|rules|correct",         "give|give|correct",
                                             "far|more|substitution_error", "more|far|substitution_error",
                                             "power|power|correct",         "to|to|correct"};
        QTest::newRow("word left out")
            << "the court will sit again"
            << "the court sit again" << false << 2
            << QStringList{"the|the|correct", "court|court|correct", "will||omission_error",
                           "sit|sit|correct", "again|again|correct"};
        QTest::newRow("stop before the end")
            << "the court will sit again next week at the office"
            << "the court wil sit" << true << 1
            << QStringList{"the|the|correct",  "court|court|correct", "will|wil|spelling_error",
                           "sit|sit|correct",  "again||unreached",    "next||unreached",
                           "week||unreached",  "at||unreached",       "the||unreached",
                           "office||unreached"};
        // The last typed word, alone after the run, joins the next two
        // passage words: the stop lies after both, a space slipped; not the
        // first of them typed wrong and the second unreached.
        QTest::newRow("last word joins two at the stop")
            << "The Rowlatt Act of 1919 allowed the Government to"
            << "The Rowlatt Act of 1919-allowed" << true << 1
            << QStringList{"The|The|correct",
                           "Rowlatt|Rowlatt|correct",
                           "Act|Act|correct",
                           "of|of|correct",
                           "1919 allowed|1919-allowed|spelling_error",
                           "the||unreached",
                           "Government||unreached",
                           "to||unreached"};
        QTest::newRow("last word joins two at the stop, a space left out")
            << "at the first attempt and the customer was pleased"
            << "at the first attempt and thecustomer" << true << 1
            << QStringList{"at|at|correct",       "the|the|correct",
                           "first|first|correct", "attempt|attempt|correct",
                           "and|and|correct",     "the customer|thecustomer|spacing_error",
                           "was||unreached",      "pleased||unreached"};
    }

    void alignmentWithinItsBound()
    {
        QFETCH(QString, reference);
        QFETCH(QString, typed);
        QFETCH(bool, openEnd);
        QFETCH(int, cost);
        QFETCH(QStringList, rows);
        const auto words = [](const QString &text) {
            std::vector<std::string> out;
            for (const QString &word : text.split(' '))
                out.push_back(word.toStdString());
            return out;
        };
        const std::vector<std::string> referenceWords = words(reference);
        const std::vector<std::string> typedWords = words(typed);
        stretch_alignment::StretchWords stretch(referenceWords, typedWords, EvaluationLanguage::English);
        using stretch_alignment::Adding;
        const stretch_alignment::Realigned aligned =
            openEnd ? stretch_alignment::align_to_the_stop(stretch, stretch_alignment::stop_reading(stretch),
                                                           Adding::Allowed, cost + 1,
                                                           stretch_alignment::kAnyDrift)
                    : stretch_alignment::align_stretch(stretch, Adding::Allowed, cost + 1,
                                                       stretch_alignment::kAnyDrift);
        QCOMPARE(aligned.cost, cost);
        QCOMPARE(describeRows(aligned.rows), rows);
    }

    // "...district hospital to" typed twice and stopped a few words on: the
    // alignment laid the second copy over the passage words after it, where
    // "a" and "in a" matched by chance. Two short correct rows are no bound:
    // the eight words are added, the rest typed right up to the stop.
    void runTypedTwiceBeforeAStop()
    {
        const AlignmentRows rows{ok("district"),
                                 ok("hospital"),
                                 ok("to"),
                                 R("advise", "allow", "substitution_error"),
                                 ok("a"),
                                 R("patient", "doctor", "substitution_error"),
                                 ok("in"),
                                 ok("a"),
                                 R("distant", "district", "substitution_error"),
                                 R("village.", "hospital", "substitution_error"),
                                 add("to"),
                                 R("Serious", "advise", "substitution_error"),
                                 add("a"),
                                 R("problems", "patient", "substitution_error"),
                                 R("remain.", "in", "substitution_error"),
                                 add("a"),
                                 add("distant")};
        QStringList after{"district|district|correct", "hospital|hospital|correct", "to|to|correct"};
        for (const char *word : {"allow", "a", "doctor", "in", "a", "district", "hospital", "to"})
            after << QStringLiteral("|%1|addition_error").arg(word);
        for (const char *word : {"advise", "a", "patient", "in", "a", "distant"})
            after << QStringLiteral("%1|%1|correct").arg(word);
        for (const char *word : {"village.", "Serious", "problems", "remain."})
            after << QStringLiteral("%1||unreached").arg(word);
        QCOMPARE(describeRows(realign_word_stretches(rows, EvaluationLanguage::English, true)), after);
    }

    // "the Reserve Bank of" typed after the opening words and stopped,
    // matched to a copy of those words far later in the passage, every
    // word between left out: too many rows to read across, so the last
    // typed words with the words left out before them are aligned again,
    // and the stop moves back to where the typist was.
    void lastWordsMatchedFarLater()
    {
        AlignmentRows rows{ok("under"), ok("the"), ok("rules"), ok("of")};
        const std::vector<std::string> run{"the", "Reserve", "Bank", "of"};
        for (const std::string &word : run)
            rows.push_back(omit(word));
        for (int k = 0; k < 300; ++k)
            rows.push_back(omit("filler" + std::to_string(k)));
        for (const std::string &word : run)
            rows.push_back(ok(word));
        rows.push_back(unreached("India"));
        QStringList after;
        for (const char *word : {"under", "the", "rules", "of", "the", "Reserve", "Bank", "of"})
            after << QStringLiteral("%1|%1|correct").arg(word);
        for (int k = 0; k < 300; ++k)
            after << QStringLiteral("filler%1||unreached").arg(k);
        for (const char *word : {"the", "Reserve", "Bank", "of", "India"})
            after << QStringLiteral("%1||unreached").arg(word);
        QCOMPARE(describeRows(realign_word_stretches(rows, EvaluationLanguage::English, true)), after);
    }

    // Wrong last words after a word that stands nowhere up to its place
    // typed on in place ("We met the big zebra qzxv"): a word or a few left
    // out before it, the word read a few passage words on where the words
    // typed before it agree with the passage's there and the typing stands
    // there clearly (two words); a word alone there, the words around it
    // wrong, is no jump, and a stretch left out farther back is read only by
    // the runs.
    void wordInOrderReadOnlyNearItsPlace_data()
    {
        QTest::addColumn<QStringList>("reference");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<int>("reached");
        // After "they met".
        QTest::newRow("a word left out before it")
            << QStringList{"in", "the", "big", "hall", "and", "went", "home."}
            << QStringList{"the", "big", "zebra", "qzxv"} << QByteArray("wrong_words_typed_on") << 5;
        QTest::newRow("three words left out before it, two words there")
            << QStringList{"in", "they", "met", "the", "big", "man", "and", "his", "wife."}
            << QStringList{"zebra", "big", "man", "qzxv"} << QByteArray("slipped_run_further_on") << 7;
        QTest::newRow("a word alone three words on")
            << QStringList{"in", "they", "met", "the", "big", "man", "and", "his", "wife."}
            << QStringList{"zebra", "big", "qzxv", "wxyz"} << QByteArray("led_in") << 0;
        // A word alone two words on, then a wrong last word: the two words
        // before it left out (no word typed early), the wrong word on the
        // word after it.
        QTest::newRow("a word alone two words on, a wrong last word")
            << QStringList{"in", "the", "big", "hall", "and", "went", "home."} << QStringList{"big", "qzxv"}
            << QByteArray("wrong_words_typed_on") << 4;
        // Two passage words typed as one before it: the word in order stands
        // a word further on than the typed words count.
        QTest::newRow("after two words typed as one, a word left out")
            << QStringList{"in", "the", "big", "hall", "and", "went", "home."}
            << QStringList{"inthe", "big", "qzxv", "hlal"} << QByteArray("wrong_words_typed_on") << 4;
        // A run a word past in place, a word left out before it, its second
        // word slipped and its last cut off: standing near in place by one
        // word only, it is tried from a word past in place on.
        QTest::newRow("a slipped run a word past in place")
            << QStringList{"in", "the", "big", "hall", "and", "went", "home."}
            << QStringList{"the", "bgi", "ha"} << QByteArray("slipped_run_further_on") << 4;
    }

    void wordInOrderReadOnlyNearItsPlace()
    {
        QFETCH(QStringList, reference);
        QFETCH(QStringList, typed);
        QFETCH(QByteArray, rule);
        QFETCH(int, reached);
        const std::vector<std::string> passage = words(reference);
        const std::vector<std::string> typing = words(typed);
        stretch_alignment::StretchWords stretch(passage, typing, EvaluationLanguage::English,
                                                {"they", "met"});
        const stretch_alignment::StopReading stop = stretch_alignment::stop_reading(stretch);
        QCOMPARE(QByteArray(stretch_alignment::stop_rule_name(stop.why)), rule);
        QCOMPARE(stop.reached, static_cast<std::size_t>(reached));
    }

    // The stop's reading takes a jump only where the typing clearly stands
    // there, whatever the window let the stretch hold: a word typed early
    // whose run stands whole far on, then a slipped last word, is read in
    // place (no run placing the typist far on); a word added before a word
    // that stands again a few words on, then a wrong last word, likewise
    // (no slipped run further on).
    void stopReadingTakesOnlyAClearJump_data()
    {
        QTest::addColumn<QStringList>("reference");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("reachedAtMost");
        QStringList far = {"village", "councils", "legal", "powers"};
        for (int k = 0; k < 40; ++k)
            far << QStringLiteral("x%1").arg(k);
        far << QStringList{"these", "village", "councils", "y1", "y2"};
        QTest::newRow("word typed early, its run whole far on")
            << far << QStringList{"these", "village", "councils", "lgeal"} << 4;
        QTest::newRow("word added, two of three a few words on")
            << QStringList{"fee", "in", "cash", "at", "the", "office", "and", "the", "fee", "is", "then", "sent"}
            << QStringList{"the", "fee", "qzxj"} << 3;
    }

    void stopReadingTakesOnlyAClearJump()
    {
        QFETCH(QStringList, reference);
        QFETCH(QStringList, typed);
        QFETCH(int, reachedAtMost);
        const std::vector<std::string> passage = words(reference);
        const std::vector<std::string> typing = words(typed);
        stretch_alignment::StretchWords stretch(passage, typing, EvaluationLanguage::English, {"pay", "the"});
        const stretch_alignment::StopReading stop = stretch_alignment::stop_reading(stretch);
        QVERIFY2(stop.reached <= static_cast<std::size_t>(reachedAtMost),
                 qPrintable(QStringLiteral("%1 at %2").arg(stretch_alignment::stop_rule_name(stop.why)).arg(stop.reached)));
    }

    // A last word that both begins a passage word and slips on it is read
    // cut off there, the kinds in word_standing's order: "it" after "look"
    // for "at its roof" stands cut off on "its", a sign of another place
    // than "at", where it would be read slipped.
    void lastWordCutOffReadBeforeASlip()
    {
        const std::vector<std::string> passage = {"at", "its", "roof", "every", "day."};
        const std::vector<std::string> typing = {"it"};
        stretch_alignment::StretchWords stretch(passage, typing, EvaluationLanguage::English, {"They", "look"});
        QCOMPARE(stretch.standing(1, 0, stretch_alignment::kExact | stretch_alignment::kCutOff |
                                            stretch_alignment::kHalfSlip),
                 stretch_alignment::kCutOff);
        QVERIFY(stretch_alignment::placed_from(stretch, 0, 0, 0, stretch_alignment::kHalfSlip,
                                               stretch_alignment::kAnyDrift, true));
    }

    // The window the alignment works in cut the passage right after the
    // rows: "with a new mobile phone." typed and stopped, laid over the
    // passage words after the stop, and no row left unreached to show it.
    // Were the rows the whole passage, the typist still stopped after
    // "phone.": no typed word is laid on a passage word past it.
    void stopBeforeTheWindowEnds()
    {
        const AlignmentRows rows{ok("with"),
                                 ok("a"),
                                 omit("mobile"),
                                 R("phone.", "new", "substitution_error"),
                                 omit("The"),
                                 R("invigilator", "mobile", "substitution_error"),
                                 R("will", "phone.", "substitution_error")};
        const QStringList stopped{"with|with|correct",      "a|a|correct",           "|new|addition_error",
                                  "mobile|mobile|correct",  "phone.|phone.|correct", "The||unreached",
                                  "invigilator||unreached", "will||unreached"};
        QCOMPARE(describeRows(realign_word_stretches(rows, EvaluationLanguage::English, true)), stopped);
        QCOMPARE(describeRows(realign_word_stretches(rows, EvaluationLanguage::English, false)), stopped);
    }
};

QTEST_APPLESS_MAIN(TestStretchRealignment)
#include "tst_stretch_realignment.moc"
