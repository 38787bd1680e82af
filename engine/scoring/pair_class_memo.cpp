#include "engine/scoring/pair_class_memo.h"

#include <memory>
#include <unordered_map>

namespace {

using Memo = std::unordered_map<std::string, std::int32_t>;

thread_local std::unique_ptr<Memo> t_memo;

// The language, the reference word's length and both words: no two pairs
// share a key whatever bytes the words hold.
std::string memo_key(const std::string &reference, const std::string &typed, EvaluationLanguage language)
{
    std::string key;
    key.reserve(5 + reference.size() + typed.size());
    key.push_back(static_cast<char>(language));
    const auto length = static_cast<std::uint32_t>(reference.size());
    for (int shift = 0; shift < 32; shift += 8)
        key.push_back(static_cast<char>((length >> shift) & 0xFF));
    key += reference;
    key += typed;
    return key;
}

} // namespace

PairClassMemo::Scope::Scope() : m_opened(t_memo == nullptr)
{
    if (m_opened)
        t_memo = std::make_unique<Memo>();
}

PairClassMemo::Scope::~Scope()
{
    if (m_opened)
        t_memo.reset();
}

std::int32_t PairClassMemo::classify(const std::string &reference, const std::string &typed,
                                     EvaluationLanguage language, Classifier classify)
{
    if (t_memo == nullptr)
        return classify(reference, typed, language);
    std::string key = memo_key(reference, typed, language);
    const auto found = t_memo->find(key);
    if (found != t_memo->end())
        return found->second;
    const std::int32_t kind = classify(reference, typed, language);
    t_memo->emplace(std::move(key), kind);
    return kind;
}

std::size_t PairClassMemo::size()
{
    return t_memo == nullptr ? 0 : t_memo->size();
}
