#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

// One aligned word or word pair, as UTF-8 byte strings in this fixed order:
//   0: reference text: one reference word, several joined with single spaces
//      (a merge or a joined pair), or empty for an added typed word;
//   1: typed text: one typed word, two joined with one space (a split pair),
//      or empty for an omitted or unreached reference word;
//   2: etype: the row type ("correct", "spacing_error", "omission_error", ...).
// A row list is in text order and its length never changes after alignment;
// rows are addressed by their 32-bit index in the list.
using AlignmentRow = std::tuple<std::string, std::string, std::string>;

using AlignmentRows = std::vector<AlignmentRow>;

// The row's three texts by name.
inline const std::string &row_reference(const AlignmentRow &row)
{
    return std::get<0>(row);
}
inline const std::string &row_typed(const AlignmentRow &row)
{
    return std::get<1>(row);
}
inline const std::string &row_etype(const AlignmentRow &row)
{
    return std::get<2>(row);
}
inline std::string &row_reference(AlignmentRow &row)
{
    return std::get<0>(row);
}
inline std::string &row_typed(AlignmentRow &row)
{
    return std::get<1>(row);
}
inline std::string &row_etype(AlignmentRow &row)
{
    return std::get<2>(row);
}

// `index` names a row of `rows`.
inline bool row_in_range(const AlignmentRows &rows, std::int32_t index)
{
    return index >= 0 && static_cast<std::size_t>(index) < rows.size();
}
