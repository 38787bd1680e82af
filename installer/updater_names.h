#pragma once

// The two program names the installer knows; Linux programs carry no ".exe".
inline constexpr const char kUpdaterProgramName[] = "MentraUpdater";
inline constexpr const char kMainProgramName[] = "Keyloom";
