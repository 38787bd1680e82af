#pragma once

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
