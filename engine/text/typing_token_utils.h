#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <string>
#include <vector>

// A word's place in a QString: UTF-16 indices (start, end), end exclusive.
using TypingWordSpan = QPair<int, int>;

// The words of a text, split at the Unicode whitespace of
// engine_text::is_unicode_whitespace (as typing_words_split_utf8 splits).
QStringList typing_words_split(const QString &text);
std::vector<std::string> typing_words_split_utf8(const std::string &text);
QString typing_join_words(const QStringList &words);
// The words [from, to) joined by single spaces.
std::string typing_join_words_utf8(const std::vector<std::string> &words, std::size_t from, std::size_t to);

bool typing_text_ends_with_whitespace(const QString &text);
bool typing_utf8_ends_with_whitespace(const std::string &text);
bool typing_utf8_has_non_whitespace(const std::string &text);

// Index of the word being typed: the word under the cursor while a word is
// typed, the next word once a whitespace was typed.
int typing_live_highlight_word_index(const QString &typed);

QVector<TypingWordSpan> typing_word_spans(const QString &text);
