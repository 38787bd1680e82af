#pragma once

#include "engine/text/typing_text_sanitize.h"

#include <QString>

#include <string>

// Which text of a test is prepared: the passage, whose line breaks (LF, CR,
// VT, FF, NEL, LS, PS) separate words as loading an exercise turns them into
// spaces, or the typed text as a file holds it, where canonicalisation drops a
// line break. The main window prepares both of its panes as passages.
enum class EvaluationTextRole {
    Passage,
    Typed,
};

// A word keeps at most this many units through the preparation: far more
// than the longest word the alignment takes (4,096 bytes; a typed word past
// that is cut there, alignment_limits.h), so that what is scored never
// changes, while a huge word (a key held down, a pasted file) is never read
// whole by the stages after.
inline constexpr int kMaxPreparedWordUnits = 16384;

// The form the evaluation takes a text in: canonical text (typing_text_canonicalize)
// whose words are joined by single spaces, each cut at kMaxPreparedWordUnits.
// Every caller of the pipeline prepares both texts through here.
QString prepare_text_for_evaluation(const QString &text, TypingTextPolicy policy, EvaluationTextRole role);
// The same as UTF-8 bytes, the form TypingEngineUI::evaluate reads.
std::string prepare_text_for_evaluation_utf8(const QString &text, TypingTextPolicy policy,
                                             EvaluationTextRole role);
