#pragma once

// The splash bar's climb on its 40 ms timer. It does not measure the update: it
// climbs quickly, then creeps towards 92 and waits there for the pipeline.

inline constexpr int kSplashProgressCeiling = 92;
inline constexpr int kSplashTickMs = 40;

// The value after tick number `tick` (1, 2, ...) from `current`.
int nextSplashProgress(int current, int tick);
