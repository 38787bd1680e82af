#pragma once

// Despite its name this module holds all of the program's switches, not
// only logging ones: the feature flags that choose the evaluation's path
// (the scoring path among them), the file-diagnostics flag of the trace log,
// the calculation-log build switch and the console policy of start-up.
//
// Every flag reads its KL_ environment variable on every call, so a change
// of the environment shows at the next call.

// Level-2B intent reconciliation: its production stage (on), the semantic
// scoring comparison (off), the unused snapshot flag (off), the "[L2B]"
// shadow log (off) and the intent reconciliation itself (off).
bool level2b_production_enabled();
bool level2b_semantic_scoring_enabled();
bool level2b_shadow_snapshot_enabled();
bool level2b_shadow_log_enabled();
bool level2b_intent_reconciliation_enabled();
// The interpreter's last pass, the fallback pairs (on).
bool level4_fallback_enabled();
// The scoring path (on): the mistakes are grouped and each group charged
// once; off, every alignment row is charged on its own.
bool fair_scoring_enabled();
// The diagnostic trace log (off).
bool keyloomSecurityFileDiagEnabled();

// Build switch, fixed when the program is built: the evaluation writes its
// calculation log (the pre-alignment window) only when it is true.
extern const bool SHOW_CALCULATION_LOGS;

// Detaches from the console and sends stdout and stderr to the null device.
void keyloomApplyConsoleWindowPolicy();
