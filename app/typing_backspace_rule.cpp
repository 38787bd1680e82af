#include "app/typing_backspace_rule.h"

#include <algorithm>

namespace {

bool earlier_words_closed(const QString &backspaceMode)
{
    return backspaceMode == QLatin1String("one_word") || backspaceMode == QLatin1String("deactivate");
}

} // namespace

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

bool typing_erase_counts(const QString &backspaceMode)
{
    return backspaceMode != QLatin1String("deactivate");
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
    return !earlier_words_closed(backspaceMode) || after.size() == before.size() ||
           change.start >= typing_current_word_start(before);
}

TypingKeyAction typing_key_action(const QString &text, int selectionStart, int selectionEnd, bool backspace,
                                  const QString &typed, const QString &backspaceMode)
{
    const int from = std::clamp(std::min(selectionStart, selectionEnd), 0, int(text.size()));
    const int to = std::clamp(std::max(selectionStart, selectionEnd), 0, int(text.size()));
    if (backspace) {
        // One Word takes no selection away with Backspace, even inside the
        // word being typed: the caret goes back to the end.
        if (from < to && backspaceMode == QLatin1String("one_word"))
            return TypingKeyAction::Refuse;
        const int eraseFrom = from < to ? from : from - 1;
        if (eraseFrom < 0)
            return TypingKeyAction::Pass; // nothing before the caret: the key erases nothing
        QString after = text;
        after.remove(eraseFrom, to - eraseFrom);
        return typing_edit_allowed(text, after, backspaceMode) ? TypingKeyAction::Pass
                                                               : TypingKeyAction::Refuse;
    }
    if (typed.isEmpty())
        return TypingKeyAction::Pass; // a key that types nothing; any erase it makes is judged on the text
    QString after = text;
    after.replace(from, to - from, typed);
    // Typed at the end the key is always allowed: it only adds to the word
    // being typed, or starts the next one.
    return typing_edit_allowed(text, after, backspaceMode) ? TypingKeyAction::Pass
                                                           : TypingKeyAction::TypeAtEnd;
}
