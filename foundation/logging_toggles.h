#pragma once

// Feature flags of the evaluation engine and of file diagnostics. Every flag
// reads its KL_ environment variable on every call, so a change of the
// environment shows at the next call.
bool level2b_production_enabled();
bool level2b_semantic_scoring_enabled();
bool level2b_shadow_snapshot_enabled();
bool level2b_shadow_log_enabled();
bool level2b_intent_reconciliation_enabled();
bool level4_fallback_enabled();
bool fair_scoring_enabled();
bool keyloomSecurityFileDiagEnabled();

// Build switch, fixed when the program is built: the evaluation writes its
// calculation log (the pre-alignment window) only when it is true.
extern const bool SHOW_CALCULATION_LOGS;

// Detaches from the console and sends stdout and stderr to the null device.
void keyloomApplyConsoleWindowPolicy();
