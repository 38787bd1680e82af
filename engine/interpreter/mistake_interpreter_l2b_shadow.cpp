/*
 * Pairs words left out with words typed elsewhere between the same two correct rows, so that a
 * late or repeated attempt can be read as one mistyped word. Control runs in three stages: rows
 * are cut into zones between correct anchors, each zone's omissions are bound greedily to its
 * additions, and the bindings are then checked again and projected back onto row indices. Rows
 * that earlier passes own are left out of the zones. The projection functions, the log and the
 * report all draw on this one pipeline, and within an open evaluation scope runs without a
 * rejection list share a memo keyed by their whole input.
 */
#include "engine/interpreter/mistake_interpreter_l2b_shadow.h"
#include "engine/interpreter/interpreter_word_tests.h"
#include "engine/records/row_kind.h"
#include "engine/text/evaluation_memo.h"
#include "engine/text/locale_free_numbers.h"
#include "engine/text/unit_edit_distance.h"
#include "engine/text/word_forms.h"

#include "foundation/logging_toggles.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <utility>

namespace l2b_shadow {

namespace {

// A weak substitution (larger fuzzy signal below this) is split into an
// omission half and an addition half so that both can be reconciled.
constexpr double kExplodeThreshold = 0.3;
// Candidates scoring below this share nothing worth binding.
constexpr double kNearZeroScore = 0.05;

// What became of a retry candidate of a zone.
enum class CandidateStatus : int { Open = 0, NearZero = 2, Collision = 3 };
// What became of a zone's binding when it was projected onto the rows.
enum class ProjectionStatus : int { Open = 0, Accepted = 1, AnchorUnstable = 2, NearZero = 3, Collision = 4 };

// These reason texts reach the log through the rejected candidates; a collision instead carries
// the text built by check_collision.
constexpr char kReasonZeroFuzzy[] = "zero_fuzzy_match";
constexpr char kReasonNotRetry[] = "not_a_retry";
constexpr char kReasonAnchorUnstable[] = "anchor_unstable";
// Stands between the typed word, which comes first, and the reference word in an accepted event's
// label.
constexpr char kLabelSeparator[] = " -> ";

// One side of a possible binding, with exactly one of the two flags set. A whole omission or
// addition row gives one entry, while an exploded substitution gives two entries with the same
// row_index, so row_index alone does not identify an entry.
struct ZoneRow
{
    std::int32_t row_index = 0;
    std::string reference_word;
    std::string typed_word;
    std::string etype;
    RowKind kind = RowKind::None;
    bool is_omission = false;
    bool is_addition = false;
};

// The stretch strictly between two neighbouring anchors: anchors at 4 and 9 give first_row 5 and
// last_row 8. The rows vector may hold fewer entries than that span, since owned rows and close
// substitutions are skipped, or more, since an exploded row counts twice.
struct SemanticZone
{
    std::int32_t zone_id = 0;
    std::int32_t left_anchor = 0;
    std::int32_t right_anchor = 0;
    std::int32_t first_row = 0;
    std::int32_t last_row = 0;
    std::vector<ZoneRow> rows;
};

// A binding of an omission row to an addition row of a zone.
struct ResolvedIntentEvent
{
    std::int32_t zone_id = 0;
    // Both are indices into the alignment rows, not positions in the zone's own vector;
    // project_zone has to search for the positions again.
    std::int32_t omit_row = 0;
    std::int32_t add_row = 0;
    double score = 0.0;
    std::int32_t left_anchor = 0;
    std::int32_t right_anchor = 0;
    // The two shares behind the score, each measured against the longer compact form; the score is
    // the larger of them.
    double lcp = 0.0;
    double edit = 0.0;
};

// A pair the binding refused, and why.
struct IntentCandidateEvent : ResolvedIntentEvent
{
    CandidateStatus status = CandidateStatus::Open;
    std::string reason;
};

// Counters of one run. The projection counts are raised only in the copy that FullPipelineResult
// holds, so the copy inside the dry run keeps them at zero.
struct L2BMetrics
{
    int zones = 0;
    int exploded_weak_subs = 0;
    int candidates = 0;
    int accepted = 0;
    int projection_accepted = 0;
    int projection_rejected = 0;
};

// The outcome of zoning and binding, before anything is projected. The resolved bindings of all
// zones lie in one list, in zone order, and project_zone picks its own by zone_id.
struct DryRunResult
{
    std::vector<SemanticZone> zones;
    std::vector<IntentCandidateEvent> rejected; // listed for the log only
    std::vector<ResolvedIntentEvent> resolved;
    L2BMetrics metrics;
};

// One binding as judged by the projection. The words and the label are filled in only when the
// binding is accepted and both of its entries are found in the zone; otherwise they stay empty.
struct ProjectionEvent
{
    std::int32_t omit_row = 0;
    std::int32_t add_row = 0;
    std::string reference_word;
    std::string typed_word;
    std::string label;
    double score = 0.0;
    ProjectionStatus status = ProjectionStatus::Open;
    std::string reason;
};

// The projected bindings of one zone and what is left over. A row whose two halves both stay
// unbound appears in both leftover lists.
struct SemanticProjectionZone
{
    std::int32_t zone_id = 0;
    std::vector<ProjectionEvent> events;
    std::vector<std::int32_t> preserved_additions;
    std::vector<std::int32_t> unconsumed_omissions;
};

// The projection zones run parallel to the dry run's zones, index for index, and project_zones
// relies on that to match the two.
struct FullPipelineResult
{
    DryRunResult dry_run;
    std::vector<SemanticProjectionZone> projection_zones;
    L2BMetrics metrics;
};

// The classic locale keeps digit grouping and decimal commas out of the log and the report,
// whatever the global locale is.
std::ostringstream make_stream()
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    return out;
}

// The common prefix and the edit similarity of two words in their compact
// forms, each a share of the longer one; the reference word as a pattern,
// since a binding compares it with every free addition.
std::pair<double, double> fuzzy_signals_of_compacts(const engine_text::ByteEditPattern &reference,
                                                    const std::string &typed)
{
    const std::string &ref = reference.word();
    // An empty compact form gives no evidence of likeness, so even two empty forms score zero
    // rather than counting as equal.
    if (ref.empty() || typed.empty())
        return {0.0, 0.0};
    // Dividing by the longer length keeps a short word from scoring high merely for being
    // contained in a long one. For the compact forms "cat" and "cart" the divisor is 4, the prefix
    // 2 and the distance 1, which gives a prefix share of 0.5 and an edit share of 0.75.
    const double m = static_cast<double>(std::max<std::size_t>(std::max(ref.size(), typed.size()), 1));
    std::size_t prefix = 0;
    while (prefix < ref.size() && prefix < typed.size() && ref[prefix] == typed[prefix])
        ++prefix;
    const double lcp = static_cast<double>(prefix) / m;
    // Equal words take the short way to 1.0 without a distance being computed.
    const double edit = ref == typed ? 1.0 : 1.0 - static_cast<double>(reference.distance(typed)) / m;
    return {lcp, edit};
}

// For a single comparison, where the pattern is built and dropped at once. bind_zone calls the
// function above directly, so that it builds one pattern per omission.
std::pair<double, double> compute_fuzzy_signals(const std::string &reference_word,
                                                const std::string &typed_word, EvaluationLanguage language)
{
    return fuzzy_signals_of_compacts(
        engine_text::ByteEditPattern(engine_text::level2b_compact_form(reference_word, language)),
        engine_text::level2b_compact_form(typed_word, language));
}

// A half of an exploded weak substitution: a word typed wrong in place.
bool is_exploded_half(const ZoneRow &row)
{
    // Works because build_anchor_zones copies the original kind, Substitution or Spelling, into
    // both halves, while whole rows keep Omission or Addition.
    return row.kind != RowKind::Omission && row.kind != RowKind::Addition;
}

// Tells whether a row is firm enough to bound a zone: it must be in range, marked correct, have
// both words, and have equal compact forms. The kind alone does not suffice, since a row marked
// correct may still differ in its compact forms.
bool row_is_correct_anchor(const AlignmentRows &rows, std::int32_t index, EvaluationLanguage language)
{
    if (!row_in_range(rows, index))
        return false;
    const AlignmentRow &row = rows[static_cast<std::size_t>(index)];
    if (row_kind(row) != RowKind::Correct || row_reference(row).empty() || row_typed(row).empty())
        return false;
    return engine_text::level2b_compact_form(row_typed(row), language) ==
           engine_text::level2b_compact_form(row_reference(row), language);
}

// Gives the owner's short name for the end of a collision reason; group types without a name of
// their own share "structural".
const char *collision_name(MistakeGroupType group_type)
{
    switch (group_type) {
    case MistakeGroupType::EquivalentRetry:
        return "mirror_cleanup";
    case MistakeGroupType::DroppedFirstChar:
        return "dropped_prefix";
    case MistakeGroupType::LoggedTransposition:
        return "transposition";
    case MistakeGroupType::LoggedHindiJoinSplit:
        return "hindi_join_split";
    case MistakeGroupType::Ghost:
        return "spacing_cleanup";
    default:
        return "structural";
    }
}

// Searches the groups in order and returns the first that lists the row, or null when none does.
// The pointer points into the caller's groups and is valid only as long as they are.
const LogicalMistakeGroup *first_group_listing(const LogicalMistakeGroups &groups, std::int32_t row)
{
    for (const LogicalMistakeGroup &group : groups) {
        if (std::find(group.rows.begin(), group.rows.end(), row) != group.rows.end())
            return &group;
    }
    return nullptr;
}

// Tests the toggles itself, so no caller can print while the log is off. The flush after each line
// keeps the output up to the last finished line if the process stops early.
void shadow_log_line(const std::string &line)
{
    if (!level2b_active() || !level2b_shadow_log_enabled())
        return;
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void append_report_line(std::ostringstream &stream, const std::string &line)
{
    stream << line << '\n';
}

// Cuts the rows into zones and keeps those with both an omission and an addition side. Rows before
// the first anchor or after the last one belong to no zone, so they are never bound here.
std::vector<SemanticZone> build_anchor_zones(const AlignmentRows &rows,
                                             const std::unordered_set<std::int32_t> &owned_rows,
                                             L2BMetrics &metrics, EvaluationLanguage language)
{
    std::vector<SemanticZone> zones;
    std::vector<std::int32_t> anchors;
    for (std::int32_t i = 0; static_cast<std::size_t>(i) < rows.size(); ++i) {
        if (row_is_correct_anchor(rows, i, language))
            anchors.push_back(i);
    }
    // A zone needs an anchor on each side; with fewer than two the zone count stays at zero.
    if (anchors.size() < 2)
        return zones;

    std::int32_t next_zone_id = 0;
    for (std::size_t p = 0; p + 1 < anchors.size(); ++p) {
        const std::int32_t a = anchors[p];
        const std::int32_t b = anchors[p + 1];
        // Neighbouring anchors with no row between them enclose nothing to reconcile.
        if (b - a <= 1)
            continue;
        SemanticZone zone;
        // The number is given before it is known whether the zone is kept, so the ids of kept
        // zones rise but may have gaps. Match zones by id or by position in the parallel lists,
        // never by using an id as an index.
        zone.zone_id = next_zone_id++;
        zone.left_anchor = a;
        zone.right_anchor = b;
        zone.first_row = a + 1;
        zone.last_row = b - 1;
        bool has_omission = false;
        bool has_addition = false;
        for (std::int32_t k = a + 1; k < b; ++k) {
            // An owned row contributes no word, but it does not end the zone either: words on its
            // two sides can still be bound to each other.
            if (owned_rows.count(k) != 0)
                continue;
            const AlignmentRow &row = rows[static_cast<std::size_t>(k)];
            const RowKind kind = row_kind(row);
            if (kind == RowKind::Omission || kind == RowKind::Addition) {
                ZoneRow zr;
                zr.row_index = k;
                zr.reference_word = row_reference(row);
                zr.typed_word = row_typed(row);
                zr.etype = row_etype(row);
                zr.kind = kind;
                zr.is_omission = kind == RowKind::Omission;
                zr.is_addition = kind == RowKind::Addition;
                has_omission = has_omission || zr.is_omission;
                has_addition = has_addition || zr.is_addition;
                zone.rows.push_back(std::move(zr));
                continue;
            }
            // A row must have both words to be split, because each half carries just one of them.
            if (row_reference(row).empty() || row_typed(row).empty())
                continue;
            if (kind != RowKind::Substitution && kind != RowKind::Spelling)
                continue;
            const auto signals = compute_fuzzy_signals(row_reference(row), row_typed(row), language);
            // A substitution that resembles its reference stays whole, and a value of exactly 0.3
            // counts as close enough. "cat" typed as "cart" scores 0.75 and is skipped here; "cat"
            // typed as "dog" scores 0 and is split.
            if (std::max(signals.first, signals.second) >= kExplodeThreshold)
                continue;
            // Each half fills in only its own word. The kind stays that of the substitution, which
            // is how is_exploded_half recognises it later.
            ZoneRow omission_half;
            omission_half.row_index = k;
            omission_half.reference_word = row_reference(row);
            omission_half.etype = row_etype(row);
            omission_half.kind = kind;
            omission_half.is_omission = true;
            ZoneRow addition_half;
            addition_half.row_index = k;
            addition_half.typed_word = row_typed(row);
            addition_half.etype = row_etype(row);
            addition_half.kind = kind;
            addition_half.is_addition = true;
            // The halves must stay next to each other, since exploded_rows_of finds split rows by
            // comparing neighbouring entries.
            zone.rows.push_back(std::move(omission_half));
            zone.rows.push_back(std::move(addition_half));
            // One split row supplies both sides, so it alone is enough for the zone to be kept.
            has_omission = true;
            has_addition = true;
            ++metrics.exploded_weak_subs;
        }
        // With one side missing there is nothing to pair, and the zone is dropped together with
        // its leftover rows.
        if (has_omission && has_addition)
            zones.push_back(std::move(zone));
    }
    metrics.zones = static_cast<int>(zones.size());
    return zones;
}

// Binds each omission row of the zone, in row order, to the free addition
// row that most resembles it (the first on a tie); a pair that shares next to
// nothing, or collides with rows earlier passes own, is never bound. Only the
// additions still free are compared and nothing of a pair is kept but the
// best so far, so the binding's memory grows with the zone's rows, not with
// its pairs. With `listRejected` every refused pair, bound addition or not,
// is listed in the dry run for the log.
void bind_zone(const SemanticZone &zone, const std::unordered_set<std::int32_t> &owned_rows,
               const LogicalMistakeGroups &groups, DryRunResult &dry_run, EvaluationLanguage language,
               bool listRejected)
{
    // Each zone row is an omission or an addition (an exploded substitution
    // gives one of each): its word's compact form, made once, and whether an
    // earlier pass owns it (a binding with it collides).
    std::vector<std::string> compact(zone.rows.size());
    std::vector<bool> owned(zone.rows.size());
    std::vector<bool> exploded(zone.rows.size());
    // Positions in the zone's vector. Additions without a typed word are left out here, so the
    // inner loop need not test for them.
    std::vector<std::size_t> additions; // those with a typed word, in zone order
    for (std::size_t i = 0; i < zone.rows.size(); ++i) {
        const ZoneRow &row = zone.rows[i];
        exploded[i] = is_exploded_half(row);
        compact[i] = engine_text::level2b_compact_form(row.is_omission ? row.reference_word : row.typed_word,
                                                       language);
        owned[i] = owned_rows.count(row.row_index) != 0;
        if (row.is_addition && !row.typed_word.empty())
            additions.push_back(i);
    }
    // An addition serves at most one omission. Omissions choose in row order and a choice is never
    // undone, so an earlier omission can take an addition that a later one would match better.
    std::vector<bool> bound(zone.rows.size(), false);

    for (std::size_t o = 0; o < zone.rows.size(); ++o) {
        const ZoneRow &omission = zone.rows[o];
        if (!omission.is_omission || omission.reference_word.empty())
            continue;
        const engine_text::ByteEditPattern reference(compact[o]);
        // The initial score of -1 marks that nothing has been found. Any pair that survives the
        // near-zero test scores at least 0.05 and therefore replaces it.
        struct Candidate
        {
            std::size_t at = 0;
            std::pair<double, double> signals;
            double score = -1.0;
        };
        const auto describe = [&](ResolvedIntentEvent &event, const Candidate &candidate) {
            event.zone_id = zone.zone_id;
            event.omit_row = omission.row_index;
            event.add_row = zone.rows[candidate.at].row_index;
            event.score = candidate.score;
            event.left_anchor = zone.left_anchor;
            event.right_anchor = zone.right_anchor;
            event.lcp = candidate.signals.first;
            event.edit = candidate.signals.second;
        };
        const auto reject = [&](const Candidate &candidate, CandidateStatus status, std::string reason) {
            IntentCandidateEvent rejected;
            describe(rejected, candidate);
            rejected.status = status;
            rejected.reason = std::move(reason);
            dry_run.rejected.push_back(std::move(rejected));
        };
        // A word typed wrong in place (half of an exploded substitution) is
        // bound elsewhere only to the word typed again, which resembles it
        // more than any other word around (is_retry_of, asked of the one that
        // resembles it most): bound to another word it costs the same and
        // shows the typed words out of the order typed. A word left out may
        // still bind the extra word that resembles it most of the others.
        const auto retry = [&](const Candidate &candidate) {
            return interpreter_words::is_retry_of(omission.reference_word, zone.rows[candidate.at].typed_word,
                                                  language);
        };
        Candidate best;      // of every addition (the first of equal scores)
        Candidate bestWhole; // of the additions that are rows of their own
        for (const std::size_t a : additions) {
            const ZoneRow &addition = zone.rows[a];
            // The two halves of one split row must not be joined again, as that would only restore
            // the weak substitution.
            if (addition.row_index == omission.row_index)
                continue;
            // Counted before any pair is skipped, so the total is the same whether or not refused
            // pairs are listed. Pairs with additions that are already bound count as well.
            ++dry_run.metrics.candidates;
            const bool collides = owned[o] || owned[a];
            // A pair the binding cannot choose is compared only to be listed.
            if (!listRejected && (bound[a] || collides))
                continue;
            const auto signals = fuzzy_signals_of_compacts(reference, compact[a]);
            // The stronger signal decides, so a shared beginning can make up for a different
            // ending, and the other way round.
            const Candidate candidate{a, signals, std::max(signals.first, signals.second)};
            const bool nearZero = candidate.score < kNearZeroScore;
            if (nearZero || collides) {
                // When a pair is both too unlike and colliding, the unlikeness is the reason
                // reported, and check_collision is not asked.
                if (listRejected)
                    reject(candidate, nearZero ? CandidateStatus::NearZero : CandidateStatus::Collision,
                           nearZero
                               ? std::string(kReasonZeroFuzzy)
                               : check_collision(omission.row_index, addition.row_index, owned_rows, groups));
                continue;
            }
            // A bound addition gets this far only when refused pairs are listed; it was compared
            // for the near-zero entry and must not be chosen again.
            if (bound[a])
                continue;
            // The strict comparison keeps the earliest addition when scores are equal; with >= the
            // last one would win.
            if (candidate.score > best.score)
                best = candidate;
            if (!exploded[a] && candidate.score > bestWhole.score)
                bestWhole = candidate;
            // Mirrors the choice made after the loop, so a pair listed here is never the one
            // bound: a split half on either side needs the retry test, and the fallback accepts
            // whole rows only. Without a list the test is put off and asked of the best candidate
            // alone.
            if (listRejected && (exploded[o] || exploded[a]) && !retry(candidate))
                reject(candidate, CandidateStatus::NearZero, kReasonNotRetry);
        }
        // The vector's size serves as the position that means no choice was made.
        std::size_t bestAt = zone.rows.size();
        ResolvedIntentEvent bestEvent;
        const auto take = [&](const Candidate &candidate) {
            bestAt = candidate.at;
            describe(bestEvent, candidate);
        };
        // Two whole rows are bound on score alone; a split half on either side must pass the retry
        // test. If a whole omission scores 0.8 with a half and 0.6 with a whole addition, and the
        // half is no retry, the 0.6 addition is bound. A split omission has no such fallback: when
        // its best candidate fails, it stays unbound and the next best is not tried.
        if (best.score >= 0 && ((!exploded[o] && !exploded[best.at]) || retry(best)))
            take(best);
        else if (!exploded[o] && bestWhole.score >= 0)
            take(bestWhole);
        if (bestAt == zone.rows.size())
            continue;
        bound[bestAt] = true;
        dry_run.resolved.push_back(bestEvent);
        ++dry_run.metrics.accepted;
    }
}

// Judges each binding of the zone against the rows and owned rows, gives accepted ones their
// words, and sorts the remaining entries into leftover additions and omissions. It adds to the
// projection counts in the metrics passed in.
SemanticProjectionZone project_zone(const SemanticZone &zone, const AlignmentRows &rows,
                                    const std::unordered_set<std::int32_t> &owned_rows,
                                    const LogicalMistakeGroups &groups, const DryRunResult &dry_run,
                                    L2BMetrics &metrics, EvaluationLanguage language)
{
    SemanticProjectionZone projection;
    projection.zone_id = zone.zone_id;
    // Kept by position rather than by row index, because one half of a split row may be used while
    // the other is left over.
    std::vector<bool> consumed(zone.rows.size(), false);

    for (const ResolvedIntentEvent &binding : dry_run.resolved) {
        if (binding.zone_id != zone.zone_id)
            continue;
        ProjectionEvent event;
        event.omit_row = binding.omit_row;
        event.add_row = binding.add_row;
        event.score = binding.score;
        // The tests run from anchors to score to collision and the first that fails sets the
        // status, so an event reports one reason even if several would apply.
        if (!row_is_correct_anchor(rows, binding.left_anchor, language) ||
            !row_is_correct_anchor(rows, binding.right_anchor, language)) {
            event.status = ProjectionStatus::AnchorUnstable;
            event.reason = kReasonAnchorUnstable;
        } else if (binding.score < kNearZeroScore) {
            event.status = ProjectionStatus::NearZero;
            event.reason = kReasonZeroFuzzy;
        } else {
            // An empty text means that neither row is owned; any other text is the reason itself.
            std::string collision = check_collision(binding.omit_row, binding.add_row, owned_rows, groups);
            if (!collision.empty()) {
                event.status = ProjectionStatus::Collision;
                event.reason = std::move(collision);
            } else {
                event.status = ProjectionStatus::Accepted;
            }
        }

        // Turns the row indices back into positions. The flag is tested along with the index
        // because a split row 7 has two entries numbered 7, and the binding refers to just one of
        // them.
        std::size_t omission_at = zone.rows.size();
        std::size_t addition_at = zone.rows.size();
        for (std::size_t i = 0; i < zone.rows.size(); ++i) {
            const ZoneRow &zr = zone.rows[i];
            if (omission_at == zone.rows.size() && zr.is_omission && zr.row_index == binding.omit_row)
                omission_at = i;
            if (addition_at == zone.rows.size() && zr.is_addition && zr.row_index == binding.add_row)
                addition_at = i;
        }
        // Acceptance also needs both entries to be found. Otherwise the event counts as rejected
        // and keeps an empty label, which event_accepted reads.
        if (event.status == ProjectionStatus::Accepted && omission_at < zone.rows.size() &&
            addition_at < zone.rows.size()) {
            event.reference_word = zone.rows[omission_at].reference_word;
            event.typed_word = zone.rows[addition_at].typed_word;
            event.label = event.typed_word + kLabelSeparator + event.reference_word;
            consumed[omission_at] = true;
            consumed[addition_at] = true;
            ++metrics.projection_accepted;
        } else {
            ++metrics.projection_rejected;
        }
        projection.events.push_back(std::move(event));
    }

    // Whatever no accepted binding used is reported by row index in zone order. If split row 7 had
    // only its omission half bound, 7 is listed here as a preserved addition and not among the
    // unconsumed omissions.
    for (std::size_t i = 0; i < zone.rows.size(); ++i) {
        if (consumed[i])
            continue;
        if (zone.rows[i].is_addition)
            projection.preserved_additions.push_back(zone.rows[i].row_index);
    }
    for (std::size_t i = 0; i < zone.rows.size(); ++i) {
        if (consumed[i])
            continue;
        if (zone.rows[i].is_omission)
            projection.unconsumed_omissions.push_back(zone.rows[i].row_index);
    }
    return projection;
}

// An accepted event always carries its words; the status alone is not enough
// when the bound rows could not be found in the zone.
bool event_accepted(const ProjectionEvent &event)
{
    return event.status == ProjectionStatus::Accepted && !event.label.empty();
}

// `listRejected`: the dry run lists the pairs the binding refused, for the log.
FullPipelineResult reconcile(const AlignmentRows &rows, const std::unordered_set<std::int32_t> &owned_rows,
                             const LogicalMistakeGroups &groups, EvaluationLanguage language,
                             bool listRejected)
{
    FullPipelineResult result;
    DryRunResult &dry_run = result.dry_run;
    dry_run.zones = build_anchor_zones(rows, owned_rows, dry_run.metrics, language);
    // All zones are bound before the first is projected, since project_zone reads the shared list
    // of resolved bindings.
    for (const SemanticZone &zone : dry_run.zones)
        bind_zone(zone, owned_rows, groups, dry_run, language, listRejected);

    // Copied once binding is finished, so the result starts with the full binding counts and the
    // projection adds its own.
    result.metrics = dry_run.metrics;
    for (const SemanticZone &zone : dry_run.zones)
        result.projection_zones.push_back(
            project_zone(zone, rows, owned_rows, groups, dry_run, result.metrics, language));
    return result;
}

// Everything the reconciliation reads: the rows, the owned rows, the types
// and rows of the groups, the language; lengths before bytes, so that no two
// inputs share a key.
std::string reconciliation_key(const AlignmentRows &rows, const std::unordered_set<std::int32_t> &owned_rows,
                               const LogicalMistakeGroups &groups, EvaluationLanguage language)
{
    std::string key;
    // The comma ends each number, so 1 followed by 23 is written "1,23," and cannot be confused
    // with 12 followed by 3.
    const auto number = [&key](std::size_t value) { key.append(std::to_string(value)).push_back(','); };
    // The length in front fixes where a word ends, whatever bytes it holds: "ab" and "c" give
    // "2,ab1,c", while "a" and "bc" give "1,a2,bc".
    const auto text = [&](const std::string &bytes) {
        number(bytes.size());
        key += bytes;
    };
    number(static_cast<std::size_t>(language));
    number(rows.size());
    for (const AlignmentRow &row : rows) {
        text(row_reference(row));
        text(row_typed(row));
        text(row_etype(row));
    }
    std::vector<std::int32_t> owned(owned_rows.begin(), owned_rows.end());
    // Equal sets may iterate in different orders; sorting gives them the same key, so the memo can
    // find the earlier run.
    std::sort(owned.begin(), owned.end());
    number(owned.size());
    for (const std::int32_t row : owned)
        number(static_cast<std::size_t>(row));
    number(groups.size());
    for (const LogicalMistakeGroup &group : groups) {
        number(static_cast<std::size_t>(group.type));
        number(group.rows.size());
        for (const std::int32_t row : group.rows)
            number(static_cast<std::size_t>(row));
    }
    return key;
}

// Used only as a type argument that names this memo, so a declaration is enough.
struct ReconciliationMemoTag;

// The interpreter and the chronological reorder reconcile the same rows as a
// rule: the evaluation's memo keeps the run (EvaluationMemoScope).
FullPipelineResult run_full_pipeline(const AlignmentRows &rows,
                                     const std::unordered_set<std::int32_t> &owned_rows,
                                     const LogicalMistakeGroups &groups, EvaluationLanguage language,
                                     bool listRejected = false)
{
    // A run with a rejection list goes past the memo because the key does not record that choice:
    // a stored result has an empty list, and a listing run must not be handed one. With no
    // evaluation scope open, the run is simply computed.
    if (listRejected || !EvaluationMemoScope::is_open())
        return reconcile(rows, owned_rows, groups, language, listRejected);
    // The memo holds a shared pointer to a constant result, and the dereference returns a copy, so
    // a caller can change what it receives without touching the stored run.
    return *EvaluationMemo<ReconciliationMemoTag, std::shared_ptr<const FullPipelineResult>>::get(
        reconciliation_key(rows, owned_rows, groups, language), [&] {
            return std::make_shared<const FullPipelineResult>(
                reconcile(rows, owned_rows, groups, language, false));
        });
}

// The rows of a zone's weak substitutions split into halves (each half a zone
// row of the same row index), ascending.
std::vector<std::int32_t> exploded_rows_of(const SemanticZone &zone)
{
    std::vector<std::int32_t> exploded;
    // Writing the bound as i + 1 also covers an empty zone, where subtracting one from the size
    // would wrap around.
    for (std::size_t i = 0; i + 1 < zone.rows.size(); ++i) {
        if (zone.rows[i].row_index == zone.rows[i + 1].row_index)
            exploded.push_back(zone.rows[i].row_index);
    }
    exploded.erase(std::unique(exploded.begin(), exploded.end()), exploded.end());
    return exploded;
}

} // namespace

// Says why a pair may not be bound, or returns an empty text when both rows are free. The omission
// side is tested first and hides a collision on the addition side. A group that lists the row
// gives a text such as "structural_owns_omit:mirror_cleanup"; an owned row that no group lists
// gives "omit_row_claimed".
std::string check_collision(std::int32_t omit_row, std::int32_t add_row,
                            const std::unordered_set<std::int32_t> &owned_rows,
                            const LogicalMistakeGroups &groups)
{
    if (owned_rows.count(omit_row) != 0) {
        const LogicalMistakeGroup *owner = first_group_listing(groups, omit_row);
        return owner ? std::string("structural_owns_omit:") + collision_name(owner->kind())
                     : std::string("omit_row_claimed");
    }
    if (owned_rows.count(add_row) != 0) {
        const LogicalMistakeGroup *owner = first_group_listing(groups, add_row);
        return owner ? std::string("structural_owns_add:") + collision_name(owner->kind())
                     : std::string("add_row_claimed");
    }
    return std::string();
}

// Copies the groups of the structural level in their given order and leaves the input as it is.
// Groups of other levels are dropped.
LogicalMistakeGroups filter_prior_l2_groups(const LogicalMistakeGroups &groups)
{
    LogicalMistakeGroups prior;
    prior.reserve(groups.size());
    for (const LogicalMistakeGroup &group : groups) {
        if (group.level == toInt(MistakeInterpreterLevel::Structural))
            prior.push_back(group);
    }
    return prior;
}

// Either toggle is enough to activate the level; the log needs its own toggle as well.
bool level2b_active()
{
    return level2b_production_enabled() || level2b_intent_reconciliation_enabled();
}

// Returns one entry for each kept zone, in row order, even when the zone has no accepted mapping.
// It does not look at the toggles, so whether the result should be used is the caller's decision.
std::vector<ZoneProjection> project_zones(const AlignmentRows &rows,
                                          const std::unordered_set<std::int32_t> &owned_rows,
                                          const LogicalMistakeGroups &groups, EvaluationLanguage language)
{
    const FullPipelineResult pipeline = run_full_pipeline(rows, owned_rows, groups, language);
    std::vector<ZoneProjection> zones;
    zones.reserve(pipeline.projection_zones.size());
    // Walks by index because the split rows come from the dry run's zone at the same position.
    for (std::size_t z = 0; z < pipeline.projection_zones.size(); ++z) {
        const SemanticProjectionZone &projected = pipeline.projection_zones[z];
        ZoneProjection zone;
        for (const ProjectionEvent &event : projected.events) {
            if (!event_accepted(event))
                continue;
            AcceptedRetryMapping mapping;
            mapping.zone_id = projected.zone_id;
            mapping.omit_row = event.omit_row;
            mapping.add_row = event.add_row;
            mapping.reference_word = event.reference_word;
            mapping.typed_word = event.typed_word;
            mapping.score = event.score;
            zone.accepted.push_back(std::move(mapping));
        }
        zone.preserved_additions = projected.preserved_additions;
        zone.unconsumed_omissions = projected.unconsumed_omissions;
        zone.exploded_rows = exploded_rows_of(pipeline.dry_run.zones[z]);
        zones.push_back(std::move(zone));
    }
    return zones;
}

// Flattens the zones into one list of mappings and one of preserved additions, in zone order.
// Unconsumed omissions and split rows are not carried over; project_zones has those.
ProjectionSummary build_projection_summary(const AlignmentRows &rows,
                                           const std::unordered_set<std::int32_t> &owned_rows,
                                           const LogicalMistakeGroups &groups, EvaluationLanguage language)
{
    ProjectionSummary summary;
    // The returned vector lives until the loop ends, so its mappings can be moved out instead of
    // copied.
    for (ZoneProjection &zone : project_zones(rows, owned_rows, groups, language)) {
        for (AcceptedRetryMapping &mapping : zone.accepted)
            summary.accepted.push_back(std::move(mapping));
        for (const std::int32_t row : zone.preserved_additions) {
            PreservedAdditionRef preserved;
            preserved.row = row;
            // An index outside the rows leaves the typed word empty, but the entry itself is still
            // listed.
            if (row_in_range(rows, row))
                preserved.typed_word = row_typed(rows[static_cast<std::size_t>(row)]);
            summary.preserved.push_back(std::move(preserved));
        }
    }
    return summary;
}

// Writes a trace of the run to the log and returns nothing, so it has no effect on the grouping.
void analyze(const AlignmentRows &rows, const std::unordered_set<std::int32_t> &owned_rows,
             const LogicalMistakeGroups &groups, EvaluationLanguage language)
{
    // Leaves before the pipeline runs, because listing refused pairs compares many more words and
    // bypasses the memo.
    if (!level2b_active() || !level2b_shadow_log_enabled())
        return;
    const FullPipelineResult pipeline = run_full_pipeline(rows, owned_rows, groups, language, true);

    const L2BMetrics &metrics = pipeline.metrics;
    {
        std::ostringstream line = make_stream();
        line << "[L2B] fuzzy_reconcile zones=" << metrics.zones << " candidates=" << metrics.candidates
             << " accepted=" << metrics.accepted;
        shadow_log_line(line.str());
    }
    for (const SemanticZone &zone : pipeline.dry_run.zones) {
        std::ostringstream line = make_stream();
        line << "[L2B] zone id=" << zone.zone_id << " [" << zone.first_row << ".." << zone.last_row << "]";
        shadow_log_line(line.str());
    }
    for (const IntentCandidateEvent &candidate : pipeline.dry_run.rejected) {
        std::ostringstream line = make_stream();
        line << "[L2B] rejected omit=" << candidate.omit_row << " add=" << candidate.add_row
             << " score=" << engine_text::format_fixed6(candidate.score) << " reason=" << candidate.reason;
        shadow_log_line(line.str());
    }
    for (const ResolvedIntentEvent &binding : pipeline.dry_run.resolved) {
        std::ostringstream line = make_stream();
        line << "[L2B] substitution omit=" << binding.omit_row << " add=" << binding.add_row
             << " score=" << engine_text::format_fixed6(binding.score) << " signals={lcp=" << binding.lcp
             << " edit=" << binding.edit << "}";
        shadow_log_line(line.str());
    }
    {
        std::ostringstream line = make_stream();
        line << "[L2B] projection accepted=" << metrics.projection_accepted
             << " rejected=" << metrics.projection_rejected;
        shadow_log_line(line.str());
    }
    // Accepted mappings are printed with their words, so this part of the log can be read without
    // the rows at hand; leftover additions give only their row index.
    for (const SemanticProjectionZone &zone : pipeline.projection_zones) {
        for (const ProjectionEvent &event : zone.events) {
            if (!event_accepted(event))
                continue;
            shadow_log_line("[L2B] production_map \"" + event.label +
                            "\" score=" + engine_text::format_fixed6(event.score));
        }
        for (const std::int32_t row : zone.preserved_additions)
            shadow_log_line("[L2B] preserved_addition row=" + std::to_string(row));
    }
}

// Builds the report as text for the caller, empty when the level is inactive. It does not depend
// on the log toggle, and since it lists no refused pairs it can reuse a run from the memo.
std::string build_report(const AlignmentRows &rows, const std::unordered_set<std::int32_t> &owned_rows,
                         const LogicalMistakeGroups &groups, EvaluationLanguage language)
{
    if (!level2b_active())
        return std::string();
    const FullPipelineResult pipeline = run_full_pipeline(rows, owned_rows, groups, language);
    std::ostringstream report = make_stream();
    append_report_line(report, "[L2B] fuzzy_reconcile_report");
    append_report_line(report,
                       "binding_rule=explode_weak_sub_lt30_then_per_omit_highest_gt_zero_multi_substitution");
    report << "zones=" << pipeline.metrics.zones
           << " exploded_weak_subs=" << pipeline.metrics.exploded_weak_subs
           << " accepted=" << pipeline.metrics.accepted << '\n';
    // Bindings are listed as the dry run made them, before the projection judged them, which
    // matches the accepted count printed above.
    for (const ResolvedIntentEvent &binding : pipeline.dry_run.resolved) {
        report << "  substitution omit=" << binding.omit_row << " add=" << binding.add_row
               << " score=" << engine_text::format_fixed6(binding.score) << '\n';
    }
    for (const SemanticProjectionZone &zone : pipeline.projection_zones) {
        for (const std::int32_t row : zone.preserved_additions)
            report << "  preserved_addition row=" << row << '\n';
    }
    return report.str();
}

} // namespace l2b_shadow
