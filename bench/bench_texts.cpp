/*
 * Builds passages and matching typed texts from a seed, to measure an evaluation against different
 * patterns of mistakes. A passage is drawn first from a fresh generator; the typed words are then
 * derived from it or made up, and both lists are joined with single spaces into a BenchCase. Cases
 * needing light random slips start from a common helper and then edit the lists at chosen places.
 * No call changes shared state, so equal arguments give equal texts, though the standard leaves
 * the distributions' algorithm open and another library may give others.
 */
#include "bench_texts.h"

#include <random>
#include <utility>
#include <vector>

namespace {

// Entries must start with a lower-case ASCII letter, because make_reference capitalises by
// arithmetic on the first byte. Position matters too: entries 0 and 1 serve as the extra words of
// two cases, and adding or moving entries changes the text a seed gives.
const std::vector<std::string> kEnglishWords = {
    "the",        "commission", "conducts",   "typing",     "test",        "for",         "posts",
    "of",         "clerks",     "and",        "assistants", "in",          "offices",     "government",
    "india",      "candidates", "must",       "type",       "given",       "passage",     "on",
    "computer",   "within",     "ten",        "minutes",    "speed",       "is",          "measured",
    "words",      "per",        "minute",     "after",      "errors",      "have",        "been",
    "deducted",   "steady",     "rhythm",     "correct",    "posture",     "regular",     "practice",
    "help",       "candidate",  "accurately", "without",    "looking",     "at",          "keyboard",
    "department", "ministry",   "public",     "service",    "examination", "selection",   "staff",
    "report",     "annual",     "budget",     "parliament", "committee",   "development", "rural",
    "urban",      "education",  "health",     "scheme",     "national",    "policy",      "officer",
    "district",   "state",      "court",      "order",      "judgment",    "petition",    "hearing",
    "evidence",   "witness",    "police",     "station",    "record",      "file",        "letter",
    "received",   "forwarded",  "necessary",  "action",     "a",           "an",          "to",
    "with",       "by",         "from",       "this",       "that",        "which",       "was",
    "were",       "will",       "shall",      "be",         "it",          "they",        "their",
    "all",        "each",       "every",      "other",      "such",        "as",          "also",
};

// Unicode Devanagari words of an everyday Hindi passage.
const std::vector<std::string> kDevanagariWords = {
    "भारत",   "सरकार",  "के",       "सभी",     "कार्यालयों", "में",       "हिंदी",     "का",     "प्रयोग",   "बढ़ाने",
    "लिए",    "नियमित", "अभ्यास",   "आवश्यक",   "है",        "परीक्षा",  "उम्मीदवार", "को",     "दस",      "मिनट",
    "अंदर",    "दिया",   "गया",     "अनुच्छेद",   "टाइप",     "करना",    "होता",     "गति",    "शब्द",     "प्रति",
    "त्रुटियों", "घटाने",   "बाद",     "मापी",    "जाती",     "सही",     "मुद्रा",     "और",     "नियमित",  "अभ्यास",
    "से",      "बिना",   "देखे",      "कुंजीपटल",  "पर",       "सटीक",    "विभाग",    "मंत्रालय", "लोक",     "सेवा",
    "आयोग",   "चयन",    "कर्मचारी", "वार्षिक",  "प्रतिवेदन",  "संसद",     "समिति",    "विकास",  "ग्रामीण",  "शहरी",
    "शिक्षा",  "स्वास्थ्य", "योजना",   "राष्ट्रीय", "नीति",     "अधिकारी", "जिला",     "राज्य",   "न्यायालय", "आदेश",
};

// The same words in Kruti Dev, as the program's Hindi tests are typed
// (scripts/unicode_to_krutidev.py).
const std::vector<std::string> kKrutiDevWords = {
    "Hkkjr",    "ljdkj",  "ds",       "lHkh",     "dk;kZy;ksa", "esa",     "fganh",  "dk",       "iz;ksx",
    "c<+kus",   "fy,",    "fu;fer",   "vH;kl",    "vko';d",     "gS",      "ijh{kk", "mEehnokj", "dks",
    "nl",       "feuV",   "vanj",     "fn;k",     "x;k",        "vuqPNsn", "Vkbi",   "djuk",     "gksrk",
    "xfr",      "'kCn",   "izfr",     "=qfV;ksa", "?kVkus",     "ckn",     "ekih",   "tkrh",     "lgh",
    "eqnzk",    "vkSj",   "fu;fer",   "vH;kl",    "ls",         "fcuk",    "ns[ks",  "dqathiVy", "ij",
    "lVhd",     "foHkkx", "ea=ky;",   "yksd",     "lsok",       "vk;ksx",  "p;u",    "deZpkjh",  "okf\"kZd",
    "izfrosnu", "laln",   "lfefr",    "fodkl",    "xzkeh.k",    "'kgjh",   "f'k{kk", "LokLF;",   ";kstuk",
    "jk\"Vªh;", "uhfr",   "vf/kdkjh", "ftyk",     "jkT;",       "U;k;ky;", "vkns'k",
};

// Returns a reference to the list itself, without copying. The two Hindi lists have the same
// length and order, so one seed and word count pick the same words in either script.
const std::vector<std::string> &vocabulary(BenchScript script)
{
    switch (script) {
    case BenchScript::English:
        return kEnglishWords;
    case BenchScript::Devanagari:
        return kDevanagariWords;
    case BenchScript::KrutiDev:
        break;
    }
    return kKrutiDevWords;
}

// Code points of a UTF-8 word, so that typos never cut a Devanagari letter.
std::vector<std::string> code_points(const std::string &word)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < word.size();) {
        const auto lead = static_cast<unsigned char>(word[i]);
        // The high bits of the lead byte give the length: 0xE0 >> 4 is 14, so a Devanagari letter
        // takes three bytes, while the "ª" in one Kruti Dev word takes two. The word must be valid
        // UTF-8 and start on a lead byte.
        const size_t len = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
        out.push_back(word.substr(i, len));
        i += len;
    }
    return out;
}

std::string join(const std::vector<std::string> &parts)
{
    std::string out;
    for (const std::string &p : parts)
        out += p;
    return out;
}

// Draws count words with repetition and ends sentences after 8 to 15 of them. The stop is attached
// to its word, so the result holds exactly count entries; a count of zero gives an empty list.
std::vector<std::string> make_reference(BenchScript script, int count, std::mt19937 &rng)
{
    const auto &words = vocabulary(script);
    std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
    std::uniform_int_distribution<int> sentenceLength(8, 15);
    std::vector<std::string> out;
    int untilFullStop = sentenceLength(rng);
    bool sentenceStart = true;
    for (int i = 0; i < count; ++i) {
        std::string word = words[pick(rng)];
        if (sentenceStart && script == BenchScript::English)
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
        sentenceStart = false;
        // The last word gets a stop even when its sentence is still short, so a passage of one or
        // more words always ends in one.
        if (--untilFullStop == 0 || i + 1 == count) {
            word += script == BenchScript::English      ? "."
                    : script == BenchScript::Devanagari ? "\xE0\xA5\xA4" // danda
                                                        : "A";           // the danda's key in Kruti Dev
            untilFullStop = sentenceLength(rng);
            sentenceStart = true;
        }
        out.push_back(word);
    }
    return out;
}

// Makes one slip in a word, which must not be empty. With i = 1, "type" becomes "tpye" by the
// swap, "tpe" by the drop or "ttpe" by the repeated neighbour.
std::string typo(const std::string &word, std::mt19937 &rng)
{
    std::vector<std::string> cps = code_points(word);
    // One or two code points leave no inner letter to change, so the last is doubled instead: "of"
    // becomes "off".
    if (cps.size() < 3)
        return word + cps.back();
    // Keeps i off both ends: cps[i - 1] and cps[i + 1] then exist, and the first letter stays in
    // place.
    std::uniform_int_distribution<size_t> at(1, cps.size() - 2);
    const size_t i = at(rng);
    switch (rng() % 3) {
    case 0: // adjacent swap
        std::swap(cps[i], cps[i + 1]);
        break;
    case 1: // dropped letter
        cps.erase(cps.begin() + static_cast<long>(i));
        break;
    default: // neighbouring letter
        cps[i] = cps[i - 1];
        break;
    }
    return join(cps);
}

// Unlike join, puts a space between the parts. An empty list gives an empty string.
std::string joined_words(const std::vector<std::string> &words)
{
    std::string out;
    for (const std::string &w : words) {
        if (!out.empty())
            out.push_back(' ');
        out += w;
    }
    return out;
}

} // namespace

// Walks the passage with r while typed.size() tells where the fixed mistakes fall. For 500 typed
// words the merges come at 150, 300 and 450, the swap at 166, the skipped line at 250 and the
// extra word at 375. That uses 514 passage words: 12 more for the skip, 3 more for the merges and
// one fewer for the extra word. A shorter passage ends the typed text early.
BenchCase make_typed_case(BenchScript script, int referenceWords, int typedWords, unsigned seed)
{
    std::mt19937 rng(seed);
    const std::vector<std::string> reference = make_reference(script, referenceWords, rng);
    std::vector<std::string> typed;
    const int skippedLineAt = typedWords / 2;
    const int mergeEvery = 150;
    const int swapAt = typedWords / 3;
    const int extraAt = (typedWords * 3) / 4;
    std::uniform_int_distribution<int> percent(0, 99);

    int r = 0;
    bool skipped = false;
    while (static_cast<int>(typed.size()) < typedWords && r < static_cast<int>(reference.size())) {
        const int position = static_cast<int>(typed.size());
        // Skipping adds no typed word, so position is the same on the next round; without the flag
        // the skip would repeat until the passage ran out. The continue also lets the loop test r
        // again before it is used as an index.
        if (position == skippedLineAt && !skipped) {
            r += 12; // one line of the passage skipped
            skipped = true;
            continue;
        }
        const std::string &word = reference[static_cast<size_t>(r)];
        if (position > 0 && position % mergeEvery == 0 && r + 1 < static_cast<int>(reference.size())) {
            typed.push_back(word + reference[static_cast<size_t>(r) + 1]); // space missed
            r += 2;
            continue;
        }
        // Two typed words stand for two passage words here, so the texts are level again right
        // after the swap.
        if (position == swapAt && r + 1 < static_cast<int>(reference.size())) {
            typed.push_back(reference[static_cast<size_t>(r) + 1]);
            typed.push_back(word);
            r += 2;
            continue;
        }
        // No continue here: the passage word at r is still typed after the extra one, and r moves
        // on by one only.
        if (position == extraAt)
            typed.push_back(vocabulary(script)[0]);
        // One roll decides the word: 0 to 2 is a typo, about 3 in 100, and 3 is a wrong capital. A
        // roll of 3 leaves the word right in the Hindi scripts or when it is already capitalised.
        const int roll = percent(rng);
        if (roll < 3)
            typed.push_back(typo(word, rng));
        else if (roll < 4 && script == BenchScript::English && word[0] >= 'a' && word[0] <= 'z')
            typed.push_back(std::string(1, static_cast<char>(word[0] - 'a' + 'A')) + word.substr(1));
        else
            typed.push_back(word);
        ++r;
    }
    return {joined_words(reference), joined_words(typed)};
}

// The typed words never look at the passage, so typedWords may be larger than referenceWords.
BenchCase make_garbage_case(int referenceWords, int typedWords, unsigned seed)
{
    std::mt19937 rng(seed);
    const std::vector<std::string> reference = make_reference(BenchScript::English, referenceWords, rng);
    std::uniform_int_distribution<int> length(3, 8);
    // Drawn as int and cast back, since the standard does not allow char as the type of this
    // distribution.
    std::uniform_int_distribution<int> letter('a', 'z');
    std::vector<std::string> typed;
    for (int i = 0; i < typedWords; ++i) {
        std::string word;
        for (int k = length(rng); k > 0; --k)
            word.push_back(static_cast<char>(letter(rng)));
        typed.push_back(word);
    }
    return {joined_words(reference), joined_words(typed)};
}

namespace {

// The reference of make_typed_case with its first typedWords words typed,
// a typo every 50 words or so and nothing else wrong.
std::pair<std::vector<std::string>, std::vector<std::string>>
slips_only(BenchScript script, int referenceWords, int typedWords, unsigned seed)
{
    std::mt19937 rng(seed);
    // Must be the first use of rng: this is what makes the passage equal that of make_typed_case
    // for the same script, length and seed.
    const std::vector<std::string> reference = make_reference(script, referenceWords, rng);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<std::string> typed;
    // Typed word i always stands for passage word i, and typing stops at the passage's end if
    // typedWords is larger. Callers rely on this when they edit by index.
    for (int i = 0; i < typedWords && i < static_cast<int>(reference.size()); ++i)
        typed.push_back(percent(rng) < 2 ? typo(reference[static_cast<size_t>(i)], rng)
                                         : reference[static_cast<size_t>(i)]);
    return {reference, typed};
}

} // namespace

BenchCase make_slips_case(BenchScript script, int referenceWords, int typedWords, unsigned seed)
{
    const auto [reference, typed] = slips_only(script, referenceWords, typedWords, seed);
    return {joined_words(reference), joined_words(typed)};
}

BenchCase make_omission_case(BenchScript script, int referenceWords, int typedWords, int wordsFromEnd,
                             unsigned seed)
{
    auto [reference, typed] = slips_only(script, referenceWords, typedWords, seed);
    // Zero leaves out the last word itself. With 100 typed words and wordsFromEnd 5, index 94 goes
    // and five words follow the gap. wordsFromEnd must be at least 0 and below the number of typed
    // words.
    typed.erase(typed.end() - 1 - wordsFromEnd);
    return {joined_words(reference), joined_words(typed)};
}

namespace {

// The passage of slips_only typed to its end, `referenceWords` words; with
// `hyphenNearEnd`, its sixth and fifth words from the end joined by a hyphen
// (Kruti Dev "&"), in the passage and as typed.
std::pair<std::vector<std::string>, std::vector<std::string>>
slips_to_the_end(BenchScript script, int referenceWords, unsigned seed, bool hyphenNearEnd)
{
    // One word more is drawn because the join below turns two into one, which brings the passage
    // back to referenceWords words.
    const int words = referenceWords + (hyphenNearEnd ? 1 : 0);
    auto texts = slips_only(script, words, words, seed);
    if (hyphenNearEnd) {
        const char *hyphen = script == BenchScript::KrutiDev ? "&" : "-";
        for (std::vector<std::string> *side : {&texts.first, &texts.second}) {
            // Both lists are equally long, so the same index joins the same pair in each. For
            // referenceWords 100 there are 101 words: 95 and 96 are joined, and the compound ends
            // up fifth from the end. The lists need at least six words, or the unsigned
            // subtraction wraps.
            const std::size_t at = side->size() - 6;
            (*side)[at] += hyphen + (*side)[at + 1];
            side->erase(side->begin() + static_cast<long>(at) + 1);
        }
    }
    return texts;
}

} // namespace

BenchCase make_wrong_last_words_case(BenchScript script, int referenceWords, unsigned seed, int wrongWords,
                                     bool hyphenNearEnd)
{
    auto [reference, typed] = slips_to_the_end(script, referenceWords, seed, hyphenNearEnd);
    const char *wrong[] = {"qzxv", "wjqz", "zvkq"};
    const std::size_t count = static_cast<std::size_t>(wrongWords);
    // Replaces from the first of the last count words onwards: for 100 words and a count of 2,
    // index 98 becomes "qzxv" and 99 "wjqz". The final stop goes with the replaced word. If count
    // exceeds the text, nothing is replaced.
    for (std::size_t k = 0; k < count && k < 3 && count <= typed.size(); ++k)
        typed[typed.size() - count + k] = wrong[k];
    return {joined_words(reference), joined_words(typed)};
}

BenchCase make_added_before_slipped_last_case(BenchScript script, int referenceWords, unsigned seed,
                                              bool hyphenNearEnd)
{
    auto [reference, typed] = slips_to_the_end(script, referenceWords, seed, hyphenNearEnd);
    std::mt19937 rng(seed + 2);
    // Starts from the passage's word, not the typed one, which may already carry a slip and would
    // otherwise get a second. It must come before the insertion below, which leaves the typed text
    // one word longer than the passage.
    typed.back() = typo(reference.back(), rng);
    // A word of the passage's own vocabulary, as a typist adds one.
    typed.insert(typed.end() - 1, vocabulary(script)[1]);
    return {joined_words(reference), joined_words(typed)};
}

BenchCase make_garbled_block_case(BenchScript script, int referenceWords, int typedWords, int blockWords,
                                  unsigned seed)
{
    auto [reference, typed] = slips_only(script, referenceWords, typedWords, seed);
    std::mt19937 rng(seed + 1);
    std::uniform_int_distribution<int> length(3, 8);
    std::uniform_int_distribution<int> letter('a', 'z');
    // Words are replaced in place, so those after the block keep their positions. With 300 typed
    // words and a block of 50, indexes 100 to 149 change. typedWords should not exceed
    // referenceWords, as typed would then be shorter than this bound assumes.
    for (int i = typedWords / 3; i < typedWords / 3 + blockWords && i < typedWords; ++i) {
        std::string word;
        for (int k = length(rng); k > 0; --k)
            word.push_back(static_cast<char>(letter(rng)));
        typed[static_cast<size_t>(i)] = word;
    }
    return {joined_words(reference), joined_words(typed)};
}

BenchCase make_compounds_case(BenchScript script, int referenceWords, int typedWords, unsigned seed)
{
    std::mt19937 rng(seed);
    // Every tenth passage word uses up two drawn words, so a tenth more are needed: 100 passage
    // words take 110.
    const std::vector<std::string> words = make_reference(script, referenceWords + referenceWords / 10, rng);
    const char *hyphen = script == BenchScript::KrutiDev ? "&" : "-";
    std::vector<std::string> reference;
    std::vector<std::string> typed;
    for (size_t w = 0; w < words.size() && static_cast<int>(reference.size()) < referenceWords; ++w) {
        // Measured in passage words and fixed before the push below, so both halves of a compound
        // are typed or neither is. With 100 of them typed, the typed text has 110 words.
        const bool isTyped = static_cast<int>(reference.size()) < typedWords;
        if (isTyped)
            typed.push_back(words[w]);
        // A size of 9 means the tenth word is next: it joins words[9] and words[10], and the
        // following compound joins words[20] and words[21]. The extra ++w keeps the second half
        // from being used again.
        if (reference.size() % 10 == 9 && w + 1 < words.size()) {
            reference.push_back(words[w] + hyphen + words[w + 1]);
            ++w;
            if (isTyped)
                typed.push_back(words[w]);
        } else {
            reference.push_back(words[w]);
        }
    }
    return {joined_words(reference), joined_words(typed)};
}
