#include "engine/interpreter/l2b_chronological_reorder.h"
#include "engine/text/whitespace.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <utility>

namespace l2b_shadow {

namespace {

// Rows without a typed position sort after every typed position.
constexpr double kUnplacedOffset = 1000000.0;

// Number of words (runs of non-whitespace bytes) in a reference text.
std::int32_t count_words(const std::string &text)
{
    std::int32_t words = 0;
    bool in_word = false;
    for (const char ch : text) {
        const bool space = engine_text::is_tab_newline_or_space(static_cast<unsigned char>(ch));
        if (!space && !in_word)
            ++words;
        in_word = !space;
    }
    return words;
}

// Each typed word, in typing order, claims the lowest unclaimed source row
// whose typed word is byte-equal to it.
std::unordered_map<std::int32_t, std::int32_t>
build_typed_positions(const AlignmentRows &source_rows, const std::vector<std::string> &typed_words)
{
    std::unordered_map<std::string, std::deque<std::int32_t>> rows_by_typed_word;
    for (std::int32_t r = 0; static_cast<std::size_t>(r) < source_rows.size(); ++r)
        rows_by_typed_word[row_typed(source_rows[static_cast<std::size_t>(r)])].push_back(r);

    std::unordered_map<std::int32_t, std::int32_t> positions;
    for (std::int32_t t = 0; static_cast<std::size_t>(t) < typed_words.size(); ++t) {
        auto found = rows_by_typed_word.find(typed_words[static_cast<std::size_t>(t)]);
        if (found == rows_by_typed_word.end() || found->second.empty())
            continue;
        positions[found->second.front()] = t;
        found->second.pop_front();
    }
    return positions;
}

// The number of reference words in all earlier source rows.
std::unordered_map<std::int32_t, std::int32_t> build_reference_positions(const AlignmentRows &source_rows)
{
    std::unordered_map<std::int32_t, std::int32_t> positions;
    std::int32_t running = 0;
    for (std::int32_t r = 0; static_cast<std::size_t>(r) < source_rows.size(); ++r) {
        const std::string &reference = row_reference(source_rows[static_cast<std::size_t>(r)]);
        if (reference.empty())
            continue;
        positions[r] = running;
        running += count_words(reference);
    }
    return positions;
}

std::int32_t lookup_or(const std::unordered_map<std::int32_t, std::int32_t> &map, std::int32_t key,
                       std::int32_t fallback)
{
    const auto found = map.find(key);
    return found == map.end() ? fallback : found->second;
}

} // namespace

double pure_omission_chronology_key(std::int32_t reference_position, const std::vector<ZoneEvalRow> &mapped)
{
    const ZoneEvalRow *predecessor = nullptr;
    const ZoneEvalRow *successor = nullptr;
    for (const ZoneEvalRow &entry : mapped) {
        if (entry.typed_position < 0)
            continue;
        if (entry.reference_position < reference_position &&
            (predecessor == nullptr || entry.reference_position > predecessor->reference_position))
            predecessor = &entry;
        if (entry.reference_position > reference_position &&
            (successor == nullptr || entry.reference_position < successor->reference_position))
            successor = &entry;
    }
    const double p = reference_position;
    if (predecessor != nullptr && successor != nullptr) {
        const double c = predecessor->reference_position;
        const double b = successor->reference_position;
        return predecessor->typed_position + 0.1 + (p - c) / (b - c) * 0.8;
    }
    if (predecessor != nullptr)
        return predecessor->typed_position + 0.5 + (p - predecessor->reference_position) * 0.001;
    if (successor != nullptr)
        return successor->typed_position - 0.5 - (successor->reference_position - p) * 0.001;
    return p + kUnplacedOffset;
}

void reorder_zone_eval_rows_chronologically(AlignmentRows *rows, std::vector<ZoneEvalRow> entries,
                                            const std::vector<ZoneEvalRow> &mapped)
{
    if (rows == nullptr)
        return;
    // A row listed twice would be written twice and another row lost; the
    // first entry of a row decides its place.
    std::unordered_set<std::int32_t> seen;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const ZoneEvalRow &entry) {
                                     return !row_in_range(*rows, entry.row_index) ||
                                            !seen.insert(entry.row_index).second;
                                 }),
                  entries.end());
    if (entries.size() < 2)
        return;

    std::vector<std::int32_t> slots;
    slots.reserve(entries.size());
    for (const ZoneEvalRow &entry : entries)
        slots.push_back(entry.row_index);
    std::sort(slots.begin(), slots.end());

    std::vector<std::pair<double, std::size_t>> keyed;
    keyed.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZoneEvalRow &entry = entries[i];
        const double key = entry.typed_position >= 0
                               ? static_cast<double>(entry.typed_position)
                               : pure_omission_chronology_key(entry.reference_position, mapped);
        keyed.emplace_back(key, i);
    }
    std::sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        return entries[a.second].row_index < entries[b.second].row_index;
    });

    for (std::size_t j = 0; j < keyed.size(); ++j) {
        const ZoneEvalRow &entry = entries[keyed[j].second];
        (*rows)[static_cast<std::size_t>(slots[j])] =
            AlignmentRow(entry.reference_word, entry.typed_word, entry.etype);
    }
}

void reorder_l2b_zone_rows_chronologically(AlignmentRows *rows, const AlignmentRows &source_rows,
                                           const std::vector<std::string> &typed_words,
                                           const std::unordered_set<std::int32_t> &owned_rows,
                                           const LogicalMistakeGroups &groups, EvaluationLanguage language)
{
    if (rows == nullptr || typed_words.empty() || !level2b_active())
        return;

    const auto typed_positions = build_typed_positions(source_rows, typed_words);
    const auto reference_positions = build_reference_positions(source_rows);

    auto make_entry = [&](std::int32_t row_index, std::int32_t typed_position) {
        const AlignmentRow &row = (*rows)[static_cast<std::size_t>(row_index)];
        ZoneEvalRow entry;
        entry.row_index = row_index;
        entry.etype = row_etype(row);
        entry.typed_word = row_typed(row);
        entry.reference_word = row_reference(row);
        entry.typed_position = typed_position;
        entry.reference_position = lookup_or(reference_positions, row_index, row_index);
        return entry;
    };

    for (const ZoneProjection &zone : project_zones(source_rows, owned_rows, groups, language)) {
        // An exploded weak substitution holds a reference word and a typed
        // word that belong to different moments of the typing: moving the row
        // whole by either half, or moving other rows across it, puts one of
        // the two columns out of order. Such rows keep their place and split
        // the zone's list into segments that are reordered each on its own.
        const std::vector<std::int32_t> &exploded = zone.exploded_rows;
        auto takes_part = [&](std::int32_t row_index) {
            return row_in_range(*rows, row_index) &&
                   !std::binary_search(exploded.begin(), exploded.end(), row_index);
        };

        std::vector<ZoneEvalRow> entries;
        std::vector<ZoneEvalRow> mapped;
        for (const AcceptedRetryMapping &binding : zone.accepted) {
            if (!takes_part(binding.omit_row))
                continue;
            ZoneEvalRow entry = make_entry(binding.omit_row, lookup_or(typed_positions, binding.add_row, -1));
            mapped.push_back(entry);
            entries.push_back(std::move(entry));
        }
        // Without a word bound to where it was typed the zone's rows stand in
        // the order typed already; moving its extra words before its left-out
        // ones would carry them past the rows between.
        if (mapped.empty())
            continue;
        for (const std::int32_t row : zone.preserved_additions) {
            if (takes_part(row))
                entries.push_back(make_entry(row, lookup_or(typed_positions, row, -1)));
        }
        for (const std::int32_t row : zone.unconsumed_omissions) {
            if (takes_part(row))
                entries.push_back(make_entry(row, -1));
        }

        // Segment k holds the entries after the k-th exploded row of the zone.
        std::vector<std::vector<ZoneEvalRow>> segments(exploded.size() + 1);
        for (ZoneEvalRow &entry : entries) {
            const auto segment =
                std::lower_bound(exploded.begin(), exploded.end(), entry.row_index) - exploded.begin();
            segments[static_cast<std::size_t>(segment)].push_back(std::move(entry));
        }
        for (std::vector<ZoneEvalRow> &segment : segments)
            reorder_zone_eval_rows_chronologically(rows, std::move(segment), mapped);
    }
}

} // namespace l2b_shadow
