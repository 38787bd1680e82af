#pragma once

#include "engine/records/result_dict.h"

#include <string>

// Figures are written rounded to two decimals, halves away from zero.
double scoring_round2(double value);

// The shortest time a result is computed over, in minutes: shorter or
// unusable times would give huge, infinite or NaN speeds.
inline constexpr double kMinimumScoringMinutes = 0.01;

// Minutes as the scoring methods use them: at least kMinimumScoringMinutes,
// and that floor for a value that is not a number.
double scoring_minutes_at_least_hundredth(double minutes);
// The same for a test's elapsed seconds.
double scoring_minutes_for_seconds(double elapsedSeconds);

// The key's value, 0 when the key is absent.
double dict_get_or_zero(const ResultDict &dict, const std::string &key);

// The eight base keys (speeds, accuracy, keystroke figures) from the error
// counters and the typed text, followed by the error counters themselves.
// The minutes are used as given; callers pass at least kMinimumScoringMinutes.
ResultDict build_result_dict_from_errors(const ErrorDict &errors, const std::string &typed, double minutes);

// Keystroke-per-hour method: twelve method4_ keys derived from a dictionary
// that already holds the base keys.
ResultDict build_method4_result_dict(const ResultDict &dict, double minutes);
void merge_method4_result_into_dict(ResultDict *dict, double minutes);
