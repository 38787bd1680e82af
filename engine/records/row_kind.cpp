/*
 * Translates between etype texts and row kinds. The table of written etypes serves both
 * directions: a kind looks up its text there, and a text is first compared with it exactly. Other
 * spellings are normalised and then matched by whole name, by a part of the name or by a short
 * code, so several texts can share one kind.
 */
#include "engine/records/row_kind.h"

#include "engine/text/whitespace.h"

#include <QByteArray>

namespace {

struct WrittenEtype
{
    std::string_view etype;
    RowKind kind;
};

// The etypes as the engine writes them, read without normalising.
constexpr WrittenEtype kWritten[] = {
    {"correct", RowKind::Correct},
    {"substitution_error", RowKind::Substitution},
    {"spelling_error", RowKind::Spelling},
    {"omission_error", RowKind::Omission},
    {"addition_error", RowKind::Addition},
    {"spacing_error", RowKind::Spacing},
    {"capitalization_error", RowKind::Capitalization},
    {"unreached", RowKind::Unreached},
    {"skipped_by_jump", RowKind::SkippedByJump},
    {"not_typed", RowKind::NotTyped},
};

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && engine_text::is_ascii_whitespace_byte(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && engine_text::is_ascii_whitespace_byte(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool ends_with(const std::string &text, std::string_view suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

bool is_one_of(const std::string &text, std::initializer_list<std::string_view> values)
{
    for (const std::string_view value : values) {
        if (text == value)
            return true;
    }
    return false;
}

} // namespace

const char *etype_of_row_kind(RowKind kind)
{
    // A kind without an entry, such as None, falls through to "substitution_error", so turning it
    // into text and back does not return the same kind.
    for (const WrittenEtype &written : kWritten) {
        if (written.kind == kind)
            return written.etype.data();
    }
    return "substitution_error";
}

std::string normalized_etype(std::string_view etype)
{
    std::string text(trimmed(etype));
    for (char &c : text) {
        if (c == '-')
            c = '_';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    // The two endings are tested in turn, so a text can lose one of each: "spacing error_error"
    // becomes "spacing". The last trim drops spaces left before a removed ending, as in "omission
    // error".
    if (ends_with(text, "_error"))
        text.resize(text.size() - 6);
    if (ends_with(text, " error"))
        text.resize(text.size() - 6);
    return std::string(trimmed(text));
}

RowKind row_kind_of_etype(std::string_view etype)
{
    // An exact match returns before any string is copied for normalising.
    for (const WrittenEtype &written : kWritten) {
        if (etype == written.etype)
            return written.kind;
    }
    const std::string e = normalized_etype(etype);
    if (e == "correct")
        return RowKind::Correct;
    if (e == "unreached")
        return RowKind::Unreached;
    if (e == "skipped_by_jump" || e == "soft_resync")
        return RowKind::SkippedByJump;
    if (e == "not_typed")
        return RowKind::NotTyped;
    // From here on the first test that fits wins, so the order decides names that hold two of the
    // parts: "omission_spacing" is an omission. An empty text fits none and ends as None.
    if (contains(e, "omission") || contains(e, "omit") || e == "o")
        return RowKind::Omission;
    if (contains(e, "addition") || is_one_of(e, {"a", "add"}))
        return RowKind::Addition;
    if (contains(e, "spac") || is_one_of(e, {"sp", "p"}))
        return RowKind::Spacing;
    if (contains(e, "capital") || is_one_of(e, {"c", "cap"}))
        return RowKind::Capitalization;
    if (contains(e, "spell") || is_one_of(e, {"e", "s"}))
        return RowKind::Spelling;
    if (contains(e, "substitut") || e == "sub")
        return RowKind::Substitution;
    return RowKind::None;
}

RowKind row_kind_of_etype(const QString &etype)
{
    // The bytes need a named owner, since the view only points into them and must stay valid
    // during the call.
    const QByteArray utf8 = etype.toUtf8();
    return row_kind_of_etype(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}
