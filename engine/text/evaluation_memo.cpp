/*
 * Counts the open scopes of each thread; closing the last one runs the callbacks that empty that
 * thread's tables.
 */
#include "engine/text/evaluation_memo.h"

#include <vector>

namespace {

thread_local int t_openScopes = 0;
thread_local std::vector<void (*)()> t_clears;

} // namespace

EvaluationMemoScope::EvaluationMemoScope()
{
    ++t_openScopes;
}

EvaluationMemoScope::~EvaluationMemoScope()
{
    if (--t_openScopes > 0)
        return;
    for (void (*clear)() : t_clears)
        clear();
    // A table registers again when it is next made, so callbacks left here would pile up.
    t_clears.clear();
}

bool EvaluationMemoScope::is_open()
{
    return t_openScopes > 0;
}

void EvaluationMemoScope::at_close(void (*clear)())
{
    t_clears.push_back(clear);
}
