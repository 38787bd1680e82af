#include "app/typing_backspace_rule.h"

#include <algorithm>

int typing_current_word_start(const QString &text)
{
    int start = text.size();
    while (start > 0 && !is_typing_whitespace(text.at(start - 1)) &&
           text.at(start - 1) != QChar::ParagraphSeparator)
        --start;
    return start;
}

int typing_erasable_from(const QString &text, const QString &backspaceMode)
{
    if (backspaceMode == QLatin1String("deactivate"))
        return text.size();
    if (backspaceMode != QLatin1String("one_word"))
        return 0;
    return typing_current_word_start(text);
}

TypingTextRemoval typing_text_removal(const QString &before, const QString &after)
{
    const int shorter = std::min(before.size(), after.size());
    int head = 0;
    while (head < shorter && before.at(head) == after.at(head))
        ++head;
    int tail = 0;
    while (tail < shorter - head && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    return {head, before.size() - head - tail};
}

bool typing_edit_allowed(const QString &before, const QString &after, const QString &backspaceMode)
{
    const TypingTextRemoval change = typing_text_removal(before, after);
    if (change.count > 0)
        return change.start >= typing_erasable_from(before, backspaceMode);
    // Text added, or nothing changed.
    const bool earlierWordsClosed =
        backspaceMode == QLatin1String("one_word") || backspaceMode == QLatin1String("deactivate");
    return !earlierWordsClosed || after.size() == before.size() ||
           change.start >= typing_current_word_start(before);
}
