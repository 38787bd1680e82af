#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

// What one evaluation works out again and again (the kind of a word pair, the
// reading of a word, the Level-2B reconciliation of its rows) is kept on the
// evaluating thread while an EvaluationMemoScope is open there:
// TypingEngineUI::evaluate opens one for the whole evaluation, and every
// table goes when the outermost scope closes. Outside a scope, as on the GUI
// thread, every ask is worked out afresh.
class EvaluationMemoScope
{
public:
    EvaluationMemoScope();
    ~EvaluationMemoScope();
    EvaluationMemoScope(const EvaluationMemoScope &) = delete;
    EvaluationMemoScope &operator=(const EvaluationMemoScope &) = delete;

    static bool is_open();
    // `clear` runs when the outermost scope closes (a table emptying itself).
    static void at_close(void (*clear)());
};

// One table of such values, named by `Tag`.
template <typename Tag, typename Value> class EvaluationMemo
{
public:
    EvaluationMemo() = delete;

    // The value kept for `key`, made by `make` the first time it is asked.
    template <typename Make> static Value get(const std::string &key, Make make)
    {
        if (!EvaluationMemoScope::is_open())
            return make();
        std::unique_ptr<Table> &memo = table();
        if (memo == nullptr) {
            memo = std::make_unique<Table>();
            EvaluationMemoScope::at_close(&clear);
        }
        const auto found = memo->find(key);
        if (found != memo->end())
            return found->second;
        Value value = make();
        memo->emplace(key, value);
        return value;
    }

    // Entries of this thread's table; 0 outside a scope.
    static std::size_t size() { return table() == nullptr ? 0 : table()->size(); }

private:
    using Table = std::unordered_map<std::string, Value>;

    static std::unique_ptr<Table> &table()
    {
        thread_local std::unique_ptr<Table> memo;
        return memo;
    }
    static void clear() { table().reset(); }
};
