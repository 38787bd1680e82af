/*
 * Caches answers about word pairs for the length of an evaluation. Both classes build the same
 * kind of key and run the caller's function only when the memo has no answer; each has a memo of
 * its own, so their answers never mix.
 */
#include "engine/scoring/pair_class_memo.h"

namespace {

// The language, the reference word's length and both words: no two pairs
// share a key whatever bytes the words hold.
std::string memo_key(const std::string &reference, const std::string &typed, EvaluationLanguage language)
{
    std::string key;
    key.reserve(5 + reference.size() + typed.size());
    key.push_back(static_cast<char>(language));
    const auto length = static_cast<std::uint32_t>(reference.size());
    // Storing the length, low byte first, marks where the reference ends: without it "ab" with "c"
    // and "a" with "bc" would share a key.
    for (int shift = 0; shift < 32; shift += 8)
        key.push_back(static_cast<char>((length >> shift) & 0xFF));
    key += reference;
    key += typed;
    return key;
}

} // namespace

std::int32_t PairClassMemo::classify(const std::string &reference, const std::string &typed,
                                     EvaluationLanguage language, Classifier classify)
{
    // The function is not part of the key, so callers within one scope must pass the same
    // classifier.
    return EvaluationMemo<PairClassMemo, std::int32_t>::get(
        memo_key(reference, typed, language), [&] { return classify(reference, typed, language); });
}

std::size_t PairClassMemo::size()
{
    return EvaluationMemo<PairClassMemo, std::int32_t>::size();
}

bool PartsSlipMemo::test(const std::string &reference, const std::string &typed, EvaluationLanguage language,
                         Test test)
{
    return EvaluationMemo<PartsSlipMemo, bool>::get(memo_key(reference, typed, language),
                                                    [&] { return test(reference, typed, language); });
}
