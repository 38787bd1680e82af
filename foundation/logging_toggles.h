#pragma once

#include <QString>
#include <string>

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

// Build switches: fixed when the program is built, read at run time.
extern const bool SHOW_CALCULATION_LOGS;
extern const bool ENABLE_CONSOLE_WINDOW;
extern const bool SHOW_SECURITY_LOGS;
extern const bool SECURITY_LOGS;
extern const bool CALCULATION_LOGS;
extern const bool UI_LOGS;
extern const bool ENGINE_LOGS;
extern const bool SECURITY_FILE_DIAG_LOGS;
extern const bool ENABLE_FAIR_SCORING;

enum class KeyloomLogCategory {
    General = 0,
    Startup = 1,
    Security = 2,
    Calculation = 3,
    Ui = 4,
    Engine = 5,
};

// Category logging is compiled in but switched off for every category.
bool keyloomLogCategoryEnabled(KeyloomLogCategory category);
void keyloomEmitLog(KeyloomLogCategory category, const char *message);
void keyloomEmitLog(KeyloomLogCategory category, const std::string &message);
void keyloomEmitLog(KeyloomLogCategory category, const QString &message);

// Detaches from the console and sends stdout and stderr to the null device.
void keyloomApplyConsoleWindowPolicy();
