#pragma once

#include "engine/text/whitespace.h"

#include <QString>

// The backspace rule of the typing pane, judged on the text itself so that
// every way of erasing (Backspace, Delete, a word or line deletion, a
// selection typed over or cut) obeys the same mode: "full" lets everything be
// erased, "one_word" only the word being typed, "deactivate" nothing. The key
// filter asks the same rule before a key acts, so that no key is lost.

using engine_text::is_typing_whitespace;

// Where the word being typed starts: the start of the trailing word, or the
// text's length when it ends in whitespace.
int typing_current_word_start(const QString &text);

// The first position of the text the mode lets the student erase: 0 in
// "full" (and any other mode), the start of the word being typed in
// "one_word", the length in "deactivate".
int typing_erasable_from(const QString &text, const QString &backspaceMode);

// Whether an erase, allowed or refused, counts as a backspace: in every mode
// but "deactivate", where nothing can be erased.
bool typing_erase_counts(const QString &backspaceMode);

// The characters of before that an edit to after removed, as one range of
// before (the longest common head and tail are kept); count 0 when the edit
// only added text.
struct TypingTextRemoval
{
    int start = 0;
    int count = 0;
};
TypingTextRemoval typing_text_removal(const QString &before, const QString &after);

// Whether the mode allows the edit from before to after. Besides the erase
// rule, "one_word" and "deactivate" let nothing be typed into the words
// before the one being typed (the caret may be moved back there).
bool typing_edit_allowed(const QString &before, const QString &after, const QString &backspaceMode);

// What a key press does to the text under the mode, decided before the key
// acts. The key erases [selectionStart, selectionEnd) or, without a
// selection, the character before the caret (Backspace), or types its text
// over the selection at the caret. In "one_word" Backspace refuses any
// selection.
enum class TypingKeyAction {
    Pass,      // the key acts as usual
    Refuse,    // the key is consumed and the caret goes back to the end
    TypeAtEnd, // the caret goes back to the end first and the key types there
};
TypingKeyAction typing_key_action(const QString &text, int selectionStart, int selectionEnd, bool backspace,
                                  const QString &typed, const QString &backspaceMode);
