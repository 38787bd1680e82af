#pragma once

#include "engine/alignment/word_table_arena.h"
#include "engine/records/alignment_row.h"
#include "engine/records/result_dict.h"
#include "engine/text/evaluation_language.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class LiveSession;

// Aligns the words of a typed text with the words of a reference text by a
// weighted word-level edit distance and turns the cheapest path into
// alignment rows. Every length, distance and cost counts UTF-8 bytes.
//
// An engine lives for one evaluation; its inputs never change after
// construction, so repeated calls reuse one DP.
//
// One class, three source files by concern (together they would pass 1,000
// lines): typing_engine_core.cpp fills the DP and walks it back into rows;
// typing_engine_detailed.cpp types the rows and charges them on the plain
// path; live_session.cpp builds an engine from a live session. The word
// measures live in word_similarity, asked once per distinct word pair of a
// DP (interned_word_pairs).
class TypingEngineCore
{
public:
    // Operation chosen for one DP cell, stored as one byte per cell.
    enum class WordDpOp : std::uint8_t {
        None = 0, // only for cell (0, 0)
        Correct,
        Substitution,
        Omission,
        Addition,
        Merge2,
        Merge3,
        Merge4,
        Merge5,
    };

    // The DP of one input: (n+1) x (m+1) cells, n raw reference words and m
    // committed typed words, stored row-major; a cell costs 9 bytes (cost, op
    // code). The skew baselines are not stored: each follows from the ops
    // (skew_baseline_at).
    struct WordDpCache
    {
        std::vector<double, WordTableAllocator<double>> cost;
        std::vector<WordDpOp, WordTableAllocator<WordDpOp>> ops;
        std::vector<std::string> ref_words_raw;
        std::vector<std::string> typed_words_raw;
        std::optional<std::string> pending_word;

        int rows() const { return static_cast<int>(ref_words_raw.size()) + 1; }
        int columns() const { return static_cast<int>(typed_words_raw.size()) + 1; }
        std::size_t cell(int i, int j) const
        {
            return static_cast<std::size_t>(i) * static_cast<std::size_t>(columns()) +
                   static_cast<std::size_t>(j);
        }
        double cost_at(int i, int j) const { return cost[cell(i, j)]; }
        WordDpOp op_at(int i, int j) const { return ops[cell(i, j)]; }
        // The op's text: "correct", "substitution", "omission", "addition",
        // "merge_2" to "merge_5", or empty.
        std::string op_text(int i, int j) const;
    };

    struct DpKey
    {
        double minutes = 0.0;
        std::string typed;
        std::string reference;
    };

    // `language` names the detailed rows' kinds: Hindi has no letter case,
    // and its pairs are graded by the letters and keys typed.
    TypingEngineCore(const std::string &reference, const std::string &typed, double minutes,
                     EvaluationLanguage language);

    // Builds an engine from the session's texts and elapsed minutes.
    static TypingEngineCore from_live_session(const LiveSession &session, EvaluationLanguage language);

    const WordDpCache &word_dp();
    AlignmentRows backtrack();
    AlignmentRows get_alignment();
    std::vector<std::string> alignment_typed_words() const;
    // Frees the word table (a cost and an operation per word pair, by far the
    // largest thing an evaluation holds) once the detailed rows are made; the
    // grouping stages that follow work on the rows alone.
    void release_word_table();

    bool _diagonal_allowed(int i, int j, int baseline) const;
    bool _is_dropped_prefix_skew_match(int i, int j) const;
    bool _is_part_of_triple_match(int i, int j) const;
    bool _skew_baseline_resync_trigger(int i, int j) const;
    int skew_baseline_at(int row, int col) const;

    double _omission_step_cost(const std::string &word) const;
    double _addition_step_cost(const std::string &word) const;
    static std::string _norm_word(const std::string &word);
    std::vector<std::string> split_words(const std::string &text) const;

    void _clear_eval_caches();

    // Detailed rows: every row gets its etype, adjacent rows that show one
    // missing or extra space are joined, rows after the last typed word are
    // "unreached". Computed once per engine.
    AlignmentRows get_detailed_alignment();
    // Error counters of the given rows (the detailed rows when none are given),
    // without logical mistake groups.
    ErrorDict calculate_errors(const std::optional<AlignmentRows> &rows = std::nullopt);
    // Plain evaluation path: every non-correct row charged on its own.
    std::pair<ResultDict, AlignmentRows> compute_result_and_alignment();
    ResultDict calculate_result();
    ResultDict _build_result_dict(const ErrorDict &errors) const;
    std::string get_highlighted_result_html();

    // The word similarity measures (word_similarity), worked out afresh at
    // every call: the DP keeps each distinct pair's answers for its own fill.
    int char_diff(const std::string &a, const std::string &b) const;
    static int _char_diff_impl_cached(const std::string &a, const std::string &b);
    static bool _is_fuzzy_match_cached(const std::string &a, const std::string &b);

    std::string reference;
    std::string typed;
    double minutes = 0.0;
    EvaluationLanguage language;
    std::vector<std::string> ref_words;   // normalised reference words
    std::vector<std::string> typed_words; // normalised committed typed words
    std::optional<DpKey> dp_key;
    std::optional<WordDpCache> dp_cache;
    std::optional<AlignmentRows> detailed_cache;
    std::optional<std::unordered_map<std::string, double>> result_cache;
};
