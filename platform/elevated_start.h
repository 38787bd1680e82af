#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Starting a program with the rights it needs to write an installation folder:
// directly when the folder is writable by the user, otherwise through an
// elevation launcher (pkexec) that asks for an administrator's consent. The
// launcher only ever gets a program the administrator owns, for a folder the
// administrator owns (see KeyloomLauncherRefusal).

enum class KeyloomElevation {
    Automatic, // direct when `writableFolder` is writable, else through the launcher
    Direct,
    Launcher,
};

struct KeyloomElevatedStartRequest
{
    QString program;       // absolute path
    QStringList arguments; // passed as they are: no shell, no quoting
    QString workingFolder;
    QString writableFolder; // decides Automatic
    KeyloomElevation elevation = KeyloomElevation::Automatic;
    QString launcher = QStringLiteral("/usr/bin/pkexec");
    int consentTimeoutMs = 10 * 60 * 1000;
};

struct KeyloomElevatedStartResult
{
    bool started = false;
    bool elevated = false;   // went through the launcher
    std::uint32_t error = 0; // Windows error code: 1223 declined, 5 not authorised, 2 not found
    QString refusal;         // why the launcher was not asked at all (error 5)
};

// pkexec's own exit codes when the program never ran.
constexpr int kKeyloomLauncherDismissed = 126;
constexpr int kKeyloomLauncherNotAuthorised = 127;

constexpr std::uint32_t kKeyloomErrorCancelled = 1223;
constexpr std::uint32_t kKeyloomErrorTimeout = 1460;

// Whether the start goes through the launcher: decided by `elevation`, and for
// Automatic by whether the user may write `writableFolder`.
bool KeyloomStartUsesLauncher(const KeyloomElevatedStartRequest &request);

// Why the launcher may not start `request.program`; empty when it may. An
// administrator's rights go only to what no one but the administrator can
// change: the program a regular file, not a link, and it and every folder
// from it and from `writableFolder` up to "/" owned by root and writable by
// neither group nor others. The text names the first path that fails.
QString KeyloomLauncherRefusal(const KeyloomElevatedStartRequest &request);

// Returns once the program runs (for the launcher: once the launcher has become the
// program after consent) or has failed to start. The program is not waited for.
// A start the launcher may not make (above) is refused before anything runs.
KeyloomElevatedStartResult KeyloomStartElevatedWin32(const KeyloomElevatedStartRequest &request);

// Starts the program the same way and waits for its end, for at most
// `request.consentTimeoutMs` in all (a program still running then is left
// to run). Its exit code; -1 when it did not start, did not end in time or
// was ended by a signal or was refused. Through the launcher, a dismissed or
// refused consent ends with the launcher's own codes (above).
int KeyloomRunElevatedWin32(const KeyloomElevatedStartRequest &request);

// The system's text for the error codes the start reports; empty when none is known.
QString KeyloomErrorMessageTextWin32(std::uint32_t code);
