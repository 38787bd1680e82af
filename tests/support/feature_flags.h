#pragma once

#include <QtGlobal>

// Every KL_ feature-flag variable the program reads (foundation/logging_toggles).
inline constexpr const char *kFeatureFlagVariables[] = {
    "KL_LEVEL2B_PRODUCTION", "KL_LEVEL2B_SEMANTIC_SCORING", "KL_LEVEL2B_SNAPSHOT",
    "KL_LEVEL2B_LOG",        "KL_LEVEL2B_INTENT",           "KL_LEVEL4_FALLBACK",
    "KL_FAIR_SCORING",       "KL_SECURITY_FILE_DIAG",
};

// Every flag back at its default: a test starts from the shipped behaviour,
// whatever the environment it was started in.
inline void clear_feature_flag_variables()
{
    for (const char *variable : kFeatureFlagVariables)
        qunsetenv(variable);
}
