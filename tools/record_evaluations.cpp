// Records what the engine makes of a fixed set of transcripts, so that a
// change meant to keep every result can be checked against the outputs
// before it (scripts/record_evaluations records and compares):
//   record_evaluations [--shard I/N] [--json] [--case NAME] [--list]
// One line a case, in a fixed order: its number, its name and the SHA-256 of
// the JSON keyloom_eval prints for it (with --json, that JSON too, on one
// line); --case prints one case's JSON as keyloom_eval does. The cases: the
// examiner corpus (fair and plain path), compounds in every typed form, one
// mistake at every word of the sweep passages, and over every shipped
// passage the shapes of the stop sweeps (every stop, its last words slipped,
// cut off, swapped, typed twice), runs typed twice at the stop, stretches
// left out before it, words typed early, compounds typed as their parts,
// long generated passages and seeded random transcripts. The passages are
// read from the exercises beside the program.
#include "engine/text/evaluation_language.h"
#include "engine/text/evaluation_text.h"
#include "engine/text/typing_token_utils.h"
#include "engine/typing_engine_ui.h"
#include "tools/evaluation_json.h"
#include "tools/scoring_cases/compound_shapes.h"
#include "tools/scoring_cases/examiner_corpus.h"
#include "tools/scoring_cases/shipped_passages.h"
#include "tools/scoring_cases/sweep_passages.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// One transcript waiting to be evaluated. The family functions below only build such records
// through Cases::add. main then walks the finished list, and evaluated() turns each record it
// picks into JSON, which is hashed, printed or both. A record holds no number of its own: its
// number is its position in the list, so the order in which the families add their cases is part
// of the recorded output.
struct Case
{
    // Both the key that Cases uses to drop repeats and the text --case is compared with, so
    // renaming a case makes it a different one to anyone comparing records.
    std::string name;
    // Shared, not copied: the sweeps make a great many cases from one passage, and each of them
    // points at the same text.
    std::shared_ptr<const std::string> reference;
    std::string typed;
    EvaluationLanguage language;
    // Becomes KL_FAIR_SCORING when the case is evaluated. Only the "corpus plain" cases turn it
    // off.
    bool fair = true;
};

// Collects the cases in the order they are added and keeps their names unique. Nothing is sorted
// or removed later, so a case added in the middle moves the number of each one after it, and with
// it the shard that one falls in.
class Cases
{
public:
    // Takes the transcript as words and joins them into one text, then leaves the checks to the
    // overload below.
    void add(std::string name, const std::shared_ptr<const std::string> &reference,
             const std::vector<std::string> &typed, EvaluationLanguage language, bool fair = true)
    {
        add(std::move(name), reference, typing_join_words_utf8(typed, 0, typed.size()), language, fair);
    }
    // A case's name says what it types: a shape two families make is
    // recorded once.
    void add(std::string name, const std::shared_ptr<const std::string> &reference, std::string typed,
             EvaluationLanguage language, bool fair = true)
    {
        // The empty test comes first, so a case without typed text does not use up its name. Of
        // two cases with one name the first stays and the second is dropped, even if their texts
        // differ; a family must therefore put whatever tells its cases apart into the name.
        if (typed.empty() || !m_names.insert(name).second)
            return;
        // The name may be moved from only here, after the set has taken its own copy.
        m_cases.push_back({std::move(name), reference, std::move(typed), language, fair});
    }
    const std::vector<Case> &all() const { return m_cases; }

private:
    std::vector<Case> m_cases;
    std::unordered_set<std::string> m_names;
};

// Allocates a new text at each call. The sweeps call it once a passage and hand the same pointer
// to all the cases of that passage.
std::shared_ptr<const std::string> text_of(const std::vector<std::string> &words)
{
    return std::make_shared<const std::string>(typing_join_words_utf8(words, 0, words.size()));
}

std::string foreign_word(EvaluationLanguage language)
{
    return language == EvaluationLanguage::English ? "zebra" : "xqykc";
}

// The word cut in two near its middle ("riv ers"); empty when too short.
std::vector<std::string> split_word(const std::string &word)
{
    // Cut as a QString, because halving the UTF-8 bytes could break a character of more than one
    // byte. "rivers" has 6 units and gives "riv" and "ers"; a word of 5 gives 2 and 3. The minimum
    // of 4 leaves at least two units in each half.
    const QString text = QString::fromStdString(word);
    if (text.size() < 4)
        return {};
    return {text.left(text.size() / 2).toStdString(), text.mid(text.size() / 2).toStdString()};
}

// The hyphen of a compound as the passage writes it, or 0.
char hyphen_of(const std::string &word)
{
    // Only the first place of each sign is looked at, and it must have text on both sides: in
    // "well-known" it is at 4 and 5 < 10, so '-' is returned. "-a-b" has its first '-' at 0 and
    // does not count as a compound. '-' is tried before '&', so a word holding both is parted at
    // '-'.
    for (const char c : {'-', '&'}) {
        const std::size_t at = word.find(c);
        if (at != std::string::npos && at > 0 && at + 1 < word.size())
            return c;
    }
    return 0;
}

// Keeps each piece between hyphens, empty ones included: "day-to-day" is read from 0, 4 and 7 and
// gives three parts, while "a--b" would give an empty part in the middle. Callers pass the sign
// hyphen_of found, so there are at least two parts.
std::vector<std::string> parts_of(const std::string &word, char hyphen)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = word.find(hyphen, start);
        parts.push_back(word.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// Adds each examiner text twice with the same reference, once for each value of the fair setting.
// The prefix in the name keeps the second from being dropped as a repeat of the first.
void examiner_corpus(Cases *cases)
{
    for (const ExaminerCase &c : kExaminerCorpus) {
        const auto reference = std::make_shared<const std::string>(c.reference);
        const EvaluationLanguage language = c.hindi ? EvaluationLanguage::Hindi : EvaluationLanguage::English;
        cases->add(std::string("corpus fair: ") + c.name, reference, std::string(c.typed), language, true);
        cases->add(std::string("corpus plain: ") + c.name, reference, std::string(c.typed), language, false);
    }
}

// The compound test's shapes: every typed form of each compound, mid-passage,
// typed last and typed last a few words before the end.
void compounds(Cases *cases)
{
    const Compound all[] = {
        {{"well", "known"}, "-", false},
        {{"day", "to", "day"}, "-", false},
        {{"up", "to", "date"}, "-", false},
        {{"state", "of", "the", "art"}, "-", false},
        {{"state", "of", "the", "art"}, QStringLiteral("\u2010"), false},
        {{"day", "to", "day"}, QStringLiteral("\u2011"), false},
        {{"all", "weather"}, "-", false},
        // Five parts: as many as the alignment joins.
        {{"down", "to", "the", "last", "detail"}, "-", false},
        {{"de", "ls", "de", "ls", "de"}, "&", true},
        {{"vyx", "vyx"}, "&", true},
        {{"de", "ls", "de"}, "&", true},
        {{"dHkh", "u", "dHkh"}, "&", true},
        {{"lkFk", "gh", "lkFk"}, "&", true},
        {{"कम", "से", "कम"}, "-", true},
    };
    for (const Compound &c : all) {
        const EvaluationLanguage language = c.hindi ? EvaluationLanguage::Hindi : EvaluationLanguage::English;
        const QString joined = c.joined();
        // A form is a pair: the compound as the passage has it, then what is typed for it. The
        // forms appended below keep to that order.
        QList<CompoundForm> forms = compound_join_forms(c);
        // Each part slipped in turn (a key typed twice), typed as parts, and
        // the last part cut off.
        for (int k = 0; k < c.parts.size(); ++k) {
            QStringList slipped = c.parts;
            // An empty slip means that this part has none to offer, so the part adds no form.
            const std::string slip = doubled_letter(slipped.at(k).toStdString());
            if (slip.empty())
                continue;
            slipped[k] = QString::fromStdString(slip);
            // Each slipped part gives two forms, the parts typed apart and the parts with their
            // hyphen. A compound of two parts thus gains at most four forms here, and one more
            // from the cut below.
            forms.append({joined, slipped.join(QLatin1Char(' '))});
            forms.append({joined, slipped.join(c.hyphen)});
        }
        {
            QStringList cut = c.parts;
            const std::string last = cut_off(cut.last().toStdString());
            if (!last.empty()) {
                cut.last() = QString::fromStdString(last);
                forms.append({joined, cut.join(QLatin1Char(' '))});
            }
        }
        for (const CompoundForm &form : forms) {
            // Holds both sides of the form, so that a form reached in two ways gets the same name
            // in the same placement and is recorded once.
            const std::string tag = (form.first + QStringLiteral(" typed ") + form.second).toStdString();
            for (const CompoundPlacement &at : compound_placements(c, form))
                cases->add("compound: " + tag + ", " + at.where,
                           std::make_shared<const std::string>(at.reference.toStdString()),
                           at.typed.toStdString(), language);
        }
    }
}

// One mistake of each kind at every word of the sweep passages, typed whole
// and stopped three words after it.
void sweep_passages(Cases *cases)
{
    int number = 0;
    for (const SweepPassage &passage : kSweepPassages) {
        const std::vector<std::string> words = typing_words_split_utf8(passage.text);
        const auto reference = text_of(words);
        const EvaluationLanguage language =
            passage.english ? EvaluationLanguage::English : EvaluationLanguage::Hindi;
        // The passage's position in kSweepPassages, counted from 0, goes into the name; reordering
        // that table would give the cases other names.
        const std::string prefix = "sweep " + std::to_string(number++) + " word ";
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string &word = words[i];
            const bool next = i + 1 < words.size();
            // The mistakes made at this word, each as its kind and the whole typed passage. They
            // are gathered first so that one loop below can add both the full and the stopped
            // transcript of each.
            std::vector<std::pair<std::string, std::vector<std::string>>> made;
            // Hands the edit a fresh copy of the passage, so mistakes never pile up. The edit
            // returns false when the word cannot take that mistake, and the copy is then thrown
            // away.
            const auto make = [&](const char *kind,
                                  const std::function<bool(std::vector<std::string> *)> &edit) {
                std::vector<std::string> typed = words;
                if (edit(&typed))
                    made.push_back({kind, typed});
            };
            make("omitted", [&](auto *t) { return t->erase(t->begin() + static_cast<long>(i)), true; });
            make("substituted", [&](auto *t) { return (*t)[i] = foreign_word(language), true; });
            make("added", [&](auto *t) {
                return t->insert(t->begin() + static_cast<long>(i), foreign_word(language)), true;
            });
            // The word inserted is read from the passage, not from the copy being changed, so the
            // insertion cannot disturb it.
            make("repeated",
                 [&](auto *t) { return t->insert(t->begin() + static_cast<long>(i), word), true; });
            // The last word has no neighbour to swap with; the test on next also keeps i + 1
            // inside the passage.
            make("transposed", [&](auto *t) { return next && (std::swap((*t)[i], (*t)[i + 1]), true); });
            // The next word is appended before it is erased; the other way round, the word after
            // it would be joined instead.
            make("joined", [&](auto *t) {
                if (!next)
                    return false;
                (*t)[i] += (*t)[i + 1];
                t->erase(t->begin() + static_cast<long>(i + 1));
                return true;
            });
            make("split", [&](auto *t) {
                // The second half takes the word's place and the first half goes in before it, so
                // "rivers" at i becomes "riv" at i and "ers" at i + 1.
                const std::vector<std::string> halves = split_word(word);
                if (halves.empty())
                    return false;
                (*t)[i] = halves[1];
                t->insert(t->begin() + static_cast<long>(i), halves[0]);
                return true;
            });
            for (const WordSlip slip : kWordSlips) {
                // The slip is stored first and then tested: an empty result means this word has no
                // slip of that kind, and the edit reports failure.
                make(slip == WordSlip::OneKey          ? "one key"
                     : slip == WordSlip::LetterMissing ? "letter missing"
                     : slip == WordSlip::Capital       ? "capital"
                                                       : "wrong word",
                     [&](auto *t) { return !((*t)[i] = slipped_word(word, slip, language)).empty(); });
            }
            for (auto &[kind, typed] : made) {
                const std::string name = prefix + std::to_string(i) + " " + kind;
                cases->add(name, reference, typed, language);
                // Counts typed words, not passage words: for i = 10 the first 14 are kept, the
                // slot of the mistake and three more. When that already reaches the end, the
                // stopped transcript would equal the full one and is not added.
                const std::size_t stop = std::min(typed.size(), i + 4);
                if (stop < typed.size())
                    cases->add(
                        name + ", stopped", reference,
                        std::vector<std::string>(typed.begin(), typed.begin() + static_cast<long>(stop)),
                        language);
            }
        }
    }
}

// The stop sweeps: every shipped passage stopped after every `stride`th word,
// flawless, its last word slipped or cut off, the word before it left out,
// the two before it swapped, the last typed twice.
void stops(const std::vector<ShippedPassage> &passages, std::size_t stride, Cases *cases)
{
    for (const ShippedPassage &passage : passages) {
        const std::vector<std::string> &words = passage.words;
        const auto reference = text_of(words);
        const std::string prefix = "stop " + passage.id.toStdString() + " after ";
        // The start depends on the passage's length, so passages are not all stopped at the same
        // places. With 200 words and a stride of 7 the first stop is 1 + 4 = 5, then 12, 19 and so
        // on up to 194. k is a count of words, at least 1, so typed.back() below has a word to
        // give.
        for (std::size_t k = 1 + words.size() % stride; k <= words.size(); k += stride) {
            const std::vector<std::string> typed(words.begin(), words.begin() + static_cast<long>(k));
            const std::string at = prefix + std::to_string(k);
            cases->add(at + " flawless", reference, typed, passage.language);
            // The name carries the slip's position in kWordSlips, not its kind, so changing the
            // order of that table would put other transcripts under the same names.
            for (std::size_t kind = 0; kind < std::size(kWordSlips); ++kind) {
                std::vector<std::string> slipped = typed;
                slipped.back() = slipped_word(typed.back(), kWordSlips[kind], passage.language);
                if (!slipped.back().empty())
                    cases->add(at + " last slipped " + std::to_string(kind), reference, slipped,
                               passage.language);
            }
            std::vector<std::string> cut = typed;
            cut.back() = cut_off(typed.back());
            if (!cut.back().empty())
                cases->add(at + " last cut off", reference, cut, passage.language);
            // With one word typed there is none before the last to leave out.
            if (k >= 2) {
                std::vector<std::string> omitted = typed;
                omitted.erase(omitted.end() - 2);
                cases->add(at + " word before the last omitted", reference, omitted, passage.language);
            }
            // The last typed word is at k - 1 and stays in place; the two swapped are at k - 3 and
            // k - 2, which takes three words.
            if (k >= 3) {
                std::vector<std::string> swapped = typed;
                std::swap(swapped[k - 3], swapped[k - 2]);
                cases->add(at + " two before the last swapped", reference, swapped, passage.language);
            }
            std::vector<std::string> twice = typed;
            twice.push_back(typed.back());
            cases->add(at + " last typed twice", reference, twice, passage.language);
        }
    }
}

// Runs of words typed twice just before the stop, mid-passage and near the
// end, the last word typed right, cut off or slipped.
void runs_typed_twice(const std::vector<ShippedPassage> &passages, std::size_t stride, std::size_t endStride,
                      Cases *cases)
{
    // Runs on from one passage to the next instead of starting again at 0, so what a passage is
    // given depends on its place in the list.
    std::size_t shape = 0;
    for (const ShippedPassage &passage : passages) {
        const std::vector<std::string> &words = passage.words;
        const auto reference = text_of(words);
        // Types the passage up to the end of the run, goes back to the run's first word and types
        // on through the word at stop. With p = 10, k = 3 and stop = 12 that is words 0 to 12 and
        // then 10 to 12 again, 16 in all. Both p + k and stop + 1 must lie within the passage. A
        // last that is not empty replaces the final word.
        const auto run = [&](std::size_t p, std::size_t k, std::size_t stop, const std::string &last) {
            std::vector<std::string> typed(words.begin(), words.begin() + static_cast<long>(p + k));
            typed.insert(typed.end(), words.begin() + static_cast<long>(p),
                         words.begin() + static_cast<long>(stop + 1));
            if (!last.empty())
                typed.back() = last;
            cases->add("run twice " + passage.id.toStdString() + " " + std::to_string(k) + " from " +
                           std::to_string(p) + " stop " + std::to_string(stop) + " last " + last,
                       reference, typed, passage.language);
        };
        runs_typed_twice_at_the_stop(passage, stride, endStride, shape, run);
        shape += kRunAtTheStopShapes;
    }
}

// Stretches left out before the stop, the words after them typed right, one
// slipped, the last cut off; and a word typed early near the end.
void gaps_before_the_stop(const std::vector<ShippedPassage> &passages, std::size_t stride, Cases *cases)
{
    for (const ShippedPassage &passage : passages) {
        const std::vector<std::string> &words = passage.words;
        const auto reference = text_of(words);
        // Types the first p words, skips gap words and types the next after words. With p = 10,
        // gap = 3 and after = 2 that is words 0 to 9, then 13 and 14. The caller must see to it
        // that p + gap + after is within the passage.
        const auto around = [&](std::size_t p, std::size_t gap, std::size_t after) {
            std::vector<std::string> typed(words.begin(), words.begin() + static_cast<long>(p));
            typed.insert(typed.end(), words.begin() + static_cast<long>(p + gap),
                         words.begin() + static_cast<long>(p + gap + after));
            return typed;
        };
        // The 16 and 20 are the largest gap and the longest stretch of the loops below, so
        // around() never reads past the passage; raise them together. With 400 words and a stride
        // of 97 the start is 5 + 12 = 17, and the places are 17, 114, 211 and 308.
        for (std::size_t p = 5 + words.size() % stride; p + 16 + 20 <= words.size(); p += stride) {
            for (const std::size_t gap : {1, 2, 3, 4, 7, 9, 12, 14, 16}) {
                // Goes through 1 to 8 one by one, then 11, 14, 17 and 20.
                for (std::size_t after = 1; after <= 20; after += after < 8 ? 1 : 3) {
                    const std::string name = "gap " + passage.id.toStdString() + " " + std::to_string(gap) +
                                             " from " + std::to_string(p) + " then " + std::to_string(after);
                    const std::vector<std::string> typed = around(p, gap, after);
                    cases->add(name, reference, typed, passage.language);
                    std::vector<std::string> cut = typed;
                    cut.back() = cut_off(cut.back());
                    if (!cut.back().empty())
                        cases->add(name + " cut off", reference, cut, passage.language);
                    // Slips are tried only in stretches of up to eight words, one slipped word a
                    // case, which keeps the number of cases down.
                    for (std::size_t slipAt = 0; slipAt < after && after <= 8; ++slipAt) {
                        std::vector<std::string> slipped = typed;
                        // The kind changes with each of the four numbers, so the kinds are spread
                        // over the cases without typing all of them at each word. For p = 17, gap
                        // = 2, after = 3 the three words get kinds 2, 3 and 0. The index runs from
                        // 0 to 3, so kWordSlips must have at least four entries.
                        const WordSlip slip = kWordSlips[(slipAt + after + gap + p) % 4];
                        // The words left out take no place in the typed text, so the first word
                        // after the gap is at p there, not at p + gap.
                        slipped[p + slipAt] = slipped_word(slipped[p + slipAt], slip, passage.language);
                        if (!slipped[p + slipAt].empty())
                            cases->add(name + " slip at " + std::to_string(slipAt), reference, slipped,
                                       passage.language);
                    }
                }
            }
        }
        // The last ten words of the passage. For a shorter passage the unsigned subtraction wraps
        // to a huge number and the loop does not run.
        for (std::size_t w = words.size() - 10; w < words.size(); ++w) {
            for (std::size_t early = 2; early <= 4; ++early) {
                const std::vector<std::string> moved = word_typed_early(words, w, early);
                // The whole text, then a stop one word after place w, then one right at it. Near
                // the end these meet: in 100 words with w = 99 the stops are 100, 101 and 100. The
                // 101 is skipped below, and the second 100 has the name of the first and is
                // dropped by add.
                for (const std::size_t stop : {words.size(), w + 2, w + 1}) {
                    if (stop > words.size())
                        continue;
                    cases->add(
                        "early " + passage.id.toStdString() + " " + std::to_string(w) + " by " +
                            std::to_string(early) + " stop " + std::to_string(stop),
                        reference,
                        std::vector<std::string>(moved.begin(), moved.begin() + static_cast<long>(stop)),
                        passage.language);
                }
            }
        }
    }
}

// Every compound of the shipped passages typed as its parts: clean, a part
// slipped, mid-passage, as the last typed words and the last part cut off;
// and a run of three words typed twice before it.
void shipped_compounds(const std::vector<ShippedPassage> &passages, Cases *cases)
{
    for (const ShippedPassage &passage : passages) {
        const std::vector<std::string> &words = passage.words;
        const auto reference = text_of(words);
        for (std::size_t i = 0; i < words.size(); ++i) {
            const char hyphen = hyphen_of(words[i]);
            if (hyphen == 0)
                continue;
            const std::vector<std::string> parts = parts_of(words[i], hyphen);
            // Form 0 is the clean one. The slipped forms follow in the order of their parts, but a
            // part without a slip takes no number, so form 1 need not be the first part's.
            std::vector<std::vector<std::string>> forms = {parts};
            for (std::size_t k = 0; k < parts.size(); ++k) {
                std::vector<std::string> slipped = parts;
                slipped[k] = doubled_letter(parts[k]);
                if (!slipped[k].empty())
                    forms.push_back(slipped);
            }
            const std::string name = "compound " + passage.id.toStdString() + " " + std::to_string(i) + " ";
            for (std::size_t f = 0; f < forms.size(); ++f) {
                // The passage up to the compound and then its parts in place of the one word, so
                // the typed text is longer than the same stretch of the passage.
                std::vector<std::string> typed(words.begin(), words.begin() + static_cast<long>(i));
                typed.insert(typed.end(), forms[f].begin(), forms[f].end());
                const std::string form = name + std::to_string(f);
                cases->add(form + " last", reference, typed, passage.language);
                std::vector<std::string> cut = typed;
                cut.back() = cut_off(cut.back());
                if (!cut.back().empty())
                    cases->add(form + " last cut off", reference, cut, passage.language);
                // The two ends are held to the passage's length. For a compound that is its last
                // word nothing is left to add, and the text of the "last" case is recorded again
                // under these names, since add compares names and not texts.
                for (const std::size_t after : {std::size_t(1), std::size_t(3)}) {
                    std::vector<std::string> on = typed;
                    on.insert(on.end(), words.begin() + static_cast<long>(std::min(words.size(), i + 1)),
                              words.begin() + static_cast<long>(std::min(words.size(), i + 1 + after)));
                    cases->add(form + " then " + std::to_string(after), reference, on, passage.language);
                }
                std::vector<std::string> whole = typed;
                whole.insert(whole.end(), words.begin() + static_cast<long>(i + 1), words.end());
                cases->add(form + " whole", reference, whole, passage.language);
            }
        }
    }
}

// Long generated passages, every tenth word a compound typed as its parts.
void long_passages(Cases *cases)
{
    const std::vector<std::string> english = {
        "the",  "commission", "conducts", "typing",  "test",     "for",        "posts",
        "of",   "clerks",     "and",      "offices", "india",    "candidates", "must",
        "type", "given",      "passage",  "on",      "computer", "within",     "ten"};
    const std::vector<std::string> kruti = {"Hkkjr", "ljdkj",  "ds",   "lHkh",   "esa",   "fganh",
                                            "dk",    "iz;ksx", "fy,",  "fu;fer", "vH;kl", "gS",
                                            "dks",   "nl",     "feuV", "vanj"};
    const struct
    {
        // The length of the passage, counted in passage words.
        std::size_t words;
        // How many of those words get typed, again in passage words. A compound among them is
        // typed as two: 1803 words hold 180 compounds and make 1983 typed words.
        std::size_t typed;
    } sizes[] = {{2000, 1803}, {3200, 2883}};
    for (const auto &size : sizes) {
        for (const bool isEnglish : {true, false}) {
            const std::vector<std::string> &vocabulary = isEnglish ? english : kruti;
            // Started afresh for each size and language, so no passage depends on the ones made
            // before it. Another seed would change all four.
            std::mt19937 random(60);
            WordDraw word(vocabulary, random);
            std::vector<std::string> passage;
            std::vector<std::string> typed;
            for (std::size_t i = 0; i < size.words; ++i) {
                std::string first = word();
                // Drawn only where a compound is due. A draw made elsewhere and thrown away would
                // shift all the words that follow.
                std::string second = i % 10 == 9 ? word() : std::string();
                // The mark goes to the end of the whole passage word: after the second part if
                // there is one, else after the first. Both meet for the first time at i = 59,
                // where 59 % 10 is 9 and 59 % 12 is 11.
                if (i % 12 == 11)
                    (second.empty() ? first : second) += isEnglish ? "." : "A";
                passage.push_back(second.empty() ? first : first + (isEnglish ? "-" : "&") + second);
                if (i < size.typed) {
                    typed.push_back(first);
                    if (!second.empty())
                        typed.push_back(second);
                }
            }
            cases->add("long " + std::to_string(size.words) + " " + (isEnglish ? "en" : "hi"),
                       text_of(passage), typed,
                       isEnglish ? EvaluationLanguage::English : EvaluationLanguage::Hindi);
        }
    }
}

// Seeded random transcripts of the shipped passages: slips of every kind the
// sweeps type at a rate from light to heavy, stopped anywhere.
void random_transcripts(const std::vector<ShippedPassage> &passages, int count, Cases *cases)
{
    // One generator serves all the transcripts, and the order of the draws decides them. A draw
    // added, removed or moved anywhere below changes the transcripts after it, while a larger
    // count only adds new ones at the end.
    std::mt19937 random(65);
    for (int n = 0; n < count; ++n) {
        // Needs at least one passage, or the remainder would be by zero; main stops before this
        // when none were loaded.
        const ShippedPassage &passage = passages[random() % passages.size()];
        const std::vector<std::string> &words = passage.words;
        // From 2 to 21, the chance in a hundred that a word is typed wrong; it is drawn once and
        // holds for the whole transcript.
        const unsigned rate = 2 + random() % 20;
        // Stopped anywhere; one in five typed to the end.
        const std::size_t stop = random() % 5 == 0 ? words.size() : 1 + random() % words.size();
        std::vector<std::string> typed;
        for (std::size_t i = 0; i < stop; ++i) {
            const std::string &word = words[i];
            if (random() % 100 >= rate) {
                typed.push_back(word);
                continue;
            }
            // Whether a next word lies before the stop. The mistakes that take two words fall back
            // to typing this one alone when it does not, so they never reach beyond the stop.
            const bool pair = i + 1 < stop;
            switch (random() % 13) {
            case 0: // left out
                break;
            case 1: // typed twice
                typed.insert(typed.end(), {word, word});
                break;
            case 2: // a word added before it
                typed.insert(typed.end(), {foreign_word(passage.language), word});
                break;
            case 3: // a wrong word
                typed.push_back(foreign_word(passage.language));
                break;
            case 4: // a key typed twice, a letter missing, a capital
            case 5: {
                // Draws from the first three kinds only; a wrong word has a case of its own above.
                // Where the word has no such slip it is typed right.
                const std::string slipped = slipped_word(word, kWordSlips[random() % 3], passage.language);
                typed.push_back(slipped.empty() ? word : slipped);
                break;
            }
            case 6: // two words joined
                // Moving i on marks the next word as used, or the loop would type it once more.
                typed.push_back(pair ? word + words[++i] : word);
                break;
            case 7: // neighbours swapped
                if (pair)
                    typed.push_back(words[i + 1]);
                typed.push_back(word);
                // Only after both words are pushed, since words[i + 1] above still counts from the
                // old i.
                i += pair ? 1 : 0;
                break;
            case 8: { // the word split in two
                const std::vector<std::string> halves = split_word(word);
                if (halves.empty())
                    typed.push_back(word);
                else
                    typed.insert(typed.end(), halves.begin(), halves.end());
                break;
            }
            case 9: { // a run of words typed again
                // The run ends with the current word and is at most i words long. With i = 10 and
                // a draw of 3, word 10 is typed and then words 8, 9 and 10. At i = 0 the length is
                // 0 and the word is simply typed once.
                const std::size_t back = std::min<std::size_t>(i, 2 + random() % 6);
                typed.push_back(word);
                typed.insert(typed.end(), words.begin() + static_cast<long>(i + 1 - back),
                             words.begin() + static_cast<long>(i + 1));
                break;
            }
            case 10: // a stretch left out
                // The current word is left out as well, so the stretch is 1 to 15 words long. It
                // may run past the stop, which just ends the loop.
                i += random() % 15;
                break;
            case 11: { // a compound typed as its parts, maybe one slipped
                const char hyphen = hyphen_of(word);
                if (hyphen == 0) {
                    typed.push_back(word);
                    break;
                }
                std::vector<std::string> parts = parts_of(word, hyphen);
                // One value more than there are parts: the extra one means no slip, so a compound
                // of three parts is typed clean one time in four.
                const std::size_t slip = random() % (parts.size() + 1);
                if (slip < parts.size() && !doubled_letter(parts[slip]).empty())
                    parts[slip] = doubled_letter(parts[slip]);
                typed.insert(typed.end(), parts.begin(), parts.end());
                break;
            }
            default: // words typed joined by a hyphen
                typed.push_back(pair ? word + (passage.language == EvaluationLanguage::English ? "-" : "&") +
                                           words[++i]
                                     : word);
                break;
            }
        }
        // The test for an empty list comes first because everything may have been left out and
        // back() needs a word. Such a transcript, if it stays empty, is dropped by add, and its
        // number is then missing from the names.
        if (!typed.empty() && random() % 4 == 0) {
            const std::string cut = cut_off(typed.back());
            if (!cut.empty())
                typed.back() = cut;
        }
        cases->add("random " + std::to_string(n) + " " + passage.id.toStdString(), text_of(words), typed,
                   passage.language);
    }
}

// Runs the families in the order that gives the cases their numbers. The plain numbers are
// strides, and 4000 is the count of random transcripts; changing any of them, or the order of the
// calls, renumbers cases. A new family put last leaves the existing numbers alone.
std::vector<Case> all_cases(const std::vector<ShippedPassage> &passages)
{
    Cases cases;
    examiner_corpus(&cases);
    compounds(&cases);
    sweep_passages(&cases);
    stops(passages, 7, &cases);
    runs_typed_twice(passages, 131, 23, &cases);
    gaps_before_the_stop(passages, 97, &cases);
    shipped_compounds(passages, &cases);
    long_passages(&cases);
    random_transcripts(passages, 4000, &cases);
    // Copies the list, because all() refers into the local Cases; the passage texts themselves
    // stay shared.
    return cases.all();
}

// What keyloom_eval prints for the case (its texts prepared as it prepares them).
QByteArray evaluated(const Case &c, QJsonDocument::JsonFormat format)
{
    // Written for each case, on as well as off, so that a case inherits neither the setting of the
    // one before it nor that of the caller's environment. The variable belongs to the whole
    // process, so cases with different settings must not be evaluated at the same time in one
    // process.
    qputenv("KL_FAIR_SCORING", c.fair ? "1" : "0");
    const QString language =
        QString::fromStdString(c.language == EvaluationLanguage::English ? "english" : "hindi");
    const TypingTextPolicy policy = typing_text_policy_for_language(language);
    const std::string reference = prepare_text_for_evaluation_utf8(QString::fromStdString(*c.reference),
                                                                   policy, EvaluationTextRole::Passage);
    const std::string typed =
        prepare_text_for_evaluation_utf8(QString::fromStdString(c.typed), policy, EvaluationTextRole::Typed);
    // Each case is scored as a test of ten minutes, so the time is never a reason for two records
    // to differ.
    return evaluation_json(TypingEngineUI::evaluate(reference, typed, 10.0, c.language), format);
}

} // namespace

// Reads the options, loads the passages, builds the full list and only then chooses what to
// evaluate. Returns 2 for bad arguments, 1 when the passages cannot be loaded or the named case
// does not exist, and 0 otherwise.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    std::size_t shard = 0;
    std::size_t shards = 1;
    bool withJson = false;
    bool list = false;
    QString only;
    for (int a = 0; a < args.size(); ++a) {
        if (args[a] == QLatin1String("--json")) {
            withJson = true;
        } else if (args[a] == QLatin1String("--list")) {
            // Asks for numbers and names only. The passages are still loaded, since the names are
            // made from them.
            list = true;
        } else if (args[a] == QLatin1String("--case") && a + 1 < args.size()) {
            only = args[++a];
        } else if (args[a] == QLatin1String("--shard") && a + 1 < args.size()) {
            const QStringList parts = args[++a].split(QLatin1Char('/'));
            // Each conversion is tried only if the step before it succeeded, so ok stays false
            // after the first failure. "3/4" passes; "4/4" is refused because shards count from 0,
            // and "0/0" because the count divides the index below.
            bool ok = parts.size() == 2;
            shard = ok ? parts[0].toULong(&ok) : 0;
            shards = ok ? parts[1].toULong(&ok) : 0;
            if (!ok || shards == 0 || shard >= shards) {
                std::fprintf(stderr, "record_evaluations: bad shard \"%s\"\n", qPrintable(args[a]));
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: record_evaluations [--shard I/N] [--json] [--case NAME] [--list]\n");
            return 2;
        }
    }
    QString error;
    const std::vector<ShippedPassage> passages = load_shipped_passages(&error);
    if (!error.isEmpty() || passages.empty()) {
        std::fprintf(stderr, "record_evaluations: the shipped passages: %s\n", qPrintable(error));
        return 1;
    }
    // Built in full even for one shard or one case, as a number is a place in the whole list and
    // must be the same in each shard.
    const std::vector<Case> cases = all_cases(passages);
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case &c = cases[index];
        // With --case the shard and --list are not looked at. Names are unique, so the first match
        // is the only one and ends the program.
        if (!only.isEmpty()) {
            if (QString::fromStdString(c.name) == only) {
                const QByteArray json = evaluated(c, QJsonDocument::Indented);
                std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
                return 0;
            }
            continue;
        }
        // Deals the cases out in turn: shard 1/4 takes 1, 5, 9 and so on. Together the shards
        // cover each case once, and sorting their lines by number gives the output of a single
        // run.
        if (index % shards != shard)
            continue;
        if (list) {
            std::printf("%zu\t%s\n", index, c.name.c_str());
            continue;
        }
        // The digest is taken of the indented JSON, with or without --json, so records made either
        // way can be compared.
        const QByteArray json = evaluated(c, QJsonDocument::Indented);
        const QByteArray digest = QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex();
        std::printf("%zu\t%s\t%s", index, c.name.c_str(), digest.constData());
        if (withJson) {
            // Made from the JSON already at hand, without a second evaluation, and compact so that
            // it stays on the case's line. Its own bytes differ from the hashed ones, so hashing
            // this column does not give the digest.
            const QByteArray compact = QJsonDocument::fromJson(json).toJson(QJsonDocument::Compact);
            std::printf("\t%s", compact.constData());
        }
        std::printf("\n");
    }
    // Reached with a name given only when nothing matched, since a match returns from inside the
    // loop.
    if (!only.isEmpty()) {
        std::fprintf(stderr, "record_evaluations: no case \"%s\"\n", qPrintable(only));
        return 1;
    }
    return 0;
}
