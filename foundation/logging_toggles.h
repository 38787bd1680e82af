#pragma once

#include <QString>

#include <string>

// Despite its name this module holds all of the program's switches, not
// only logging ones: the feature flags that choose the evaluation's path
// (the scoring path among them), the file-diagnostics flag of the trace log,
// the build switches, the category-logging gate and the console policy of
// start-up.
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

// Build switches, fixed when the program is built. The evaluation writes its
// calculation log (the pre-alignment window) only when SHOW_CALCULATION_LOGS
// is true; the others are read by no module and shipped as they stand
// (ENABLE_CONSOLE_WINDOW and SHOW_SECURITY_LOGS false, so start-up keeps no
// console and writes no diagnostic lines).
extern const bool SHOW_CALCULATION_LOGS;
extern const bool ENABLE_CONSOLE_WINDOW;
extern const bool SHOW_SECURITY_LOGS;
extern const bool SECURITY_LOGS;
extern const bool CALCULATION_LOGS;
extern const bool UI_LOGS;
extern const bool ENGINE_LOGS;
extern const bool SECURITY_FILE_DIAG_LOGS;
extern const bool ENABLE_FAIR_SCORING;

// Category logging: compiled in, switched off for every category, so that a
// caller's category-gated lines stay silent.
enum class KeyloomLogCategory {
    General = 0,
    Startup = 1,
    Security = 2,
    Calculation = 3,
    Ui = 4,
    Engine = 5,
};
bool keyloomLogCategoryEnabled(KeyloomLogCategory category);
void keyloomEmitLog(KeyloomLogCategory category, const char *message);
void keyloomEmitLog(KeyloomLogCategory category, const std::string &message);
void keyloomEmitLog(KeyloomLogCategory category, const QString &message);

// Detaches from the console and sends stdout and stderr to the null device.
void keyloomApplyConsoleWindowPolicy();
