#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

// A table of what one evaluation works out again and again (the kind of a
// word pair, the reading of a word), kept on the evaluating thread while a
// scope of it is open: TypingEngineUI::evaluate opens one for the whole
// evaluation, and the table goes with the outermost scope. Outside a scope,
// as on the GUI thread, every ask is worked out afresh. `Tag` names the table.
template <typename Tag, typename Value> class EvaluationMemo
{
public:
    // Opens this thread's table; a scope inside an open one shares it.
    class Scope
    {
    public:
        Scope() : m_opened(table() == nullptr)
        {
            if (m_opened)
                table() = std::make_unique<Table>();
        }
        ~Scope()
        {
            if (m_opened)
                table().reset();
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        bool m_opened;
    };

    EvaluationMemo() = delete;

    // The value kept for `key`, made by `make` the first time it is asked.
    template <typename Make> static Value get(const std::string &key, Make make)
    {
        Table *memo = table().get();
        if (memo == nullptr)
            return make();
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
};
