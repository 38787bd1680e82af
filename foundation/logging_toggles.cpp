/*
 * Turns environment variables into the program's feature switches and defines the constant
 * switches beside them. Each flag function passes flag() a variable name and a default, and gets
 * the default back unless env_flag_override() recognises the variable's text. The category gate
 * and the emitters do no work: the gate answers false and the emitters drop their message.
 */
#include "foundation/logging_toggles.h"

#include "platform/console.h"

#include <cstdlib>
#include <string>

// A const at namespace scope is private to its source file by default. The extern declarations in
// the included header are what let other modules link to these definitions.
const bool SHOW_CALCULATION_LOGS = false;
const bool ENABLE_CONSOLE_WINDOW = false;
const bool SHOW_SECURITY_LOGS = false;
const bool SECURITY_LOGS = true;
const bool CALCULATION_LOGS = true;
const bool UI_LOGS = true;
const bool ENGINE_LOGS = false;
const bool SECURITY_FILE_DIAG_LOGS = false;
const bool ENABLE_FAIR_SCORING = true;

namespace {

// True when the variable overrides the default; the value goes to *out.
// Only ASCII letters are folded and nothing is trimmed, so " on" keeps the default.
bool env_flag_override(const char *name, bool *out)
{
    const char *raw = std::getenv(name);
    if (raw == nullptr || *raw == '\0')
        return false;
    // The text is copied before folding, so the environment's own storage is not changed.
    std::string value(raw);
    for (char &c : value) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    if (value == "1" || value == "true" || value == "yes" || value == "on") {
        *out = true;
        return true;
    }
    if (value == "0" || value == "false" || value == "no" || value == "off") {
        *out = false;
        return true;
    }
    // Other text, such as "2" or "enabled", leaves *out untouched. flag() relies on this: it
    // ignores the result and returns the fallback it put there.
    return false;
}

bool flag(const char *name, bool fallback)
{
    bool value = fallback;
    env_flag_override(name, &value);
    return value;
}

} // namespace

bool level2b_production_enabled()
{
    return flag("KL_LEVEL2B_PRODUCTION", true);
}
bool level2b_semantic_scoring_enabled()
{
    return flag("KL_LEVEL2B_SEMANTIC_SCORING", false);
}
bool level2b_shadow_snapshot_enabled()
{
    return flag("KL_LEVEL2B_SNAPSHOT", false);
}
bool level2b_shadow_log_enabled()
{
    return flag("KL_LEVEL2B_LOG", false);
}
bool level2b_intent_reconciliation_enabled()
{
    return flag("KL_LEVEL2B_INTENT", false);
}
bool level4_fallback_enabled()
{
    return flag("KL_LEVEL4_FALLBACK", true);
}
bool fair_scoring_enabled()
{
    return flag("KL_FAIR_SCORING", true);
}
bool keyloomSecurityFileDiagEnabled()
{
    return flag("KL_SECURITY_FILE_DIAG", false);
}

bool keyloomLogCategoryEnabled(KeyloomLogCategory)
{
    return false;
}

void keyloomEmitLog(KeyloomLogCategory, const char *) {}
void keyloomEmitLog(KeyloomLogCategory, const std::string &) {}
void keyloomEmitLog(KeyloomLogCategory, const QString &) {}

void keyloomApplyConsoleWindowPolicy()
{
    KeyloomDetachConsole();
}
