#pragma once

#include "platform/elevated_start.h"

#include <QString>
#include <functional>

// The last step of an in-app update: find the folder of the unpacked archive that
// holds the main program and start the update installer with the rights the
// installation folder needs. When the student may write the installation
// folder, the update's own installer is copied into the staging folder and
// started from there; otherwise only the installed installer (the one in the
// installation folder) is started, through the elevation launcher, and only
// when the administrator owns it and the installation folder: the
// administrator's rights never go to a file the student can change. It gets
// the payload folder, the installation folder and the program's name, then the
// signed archive, which it checks and unpacks again on its own before it
// stops or changes anything. The caller quits on
// success and shows `message` (with the offer of the download page) on failure.

inline constexpr char kKeyloomProgramFileName[] = "Keyloom";
inline constexpr char kUpdaterProgramFileName[] = "MentraUpdater";

struct UpdaterHandoffRequest
{
    QString extractDir;  // the extraction folder
    QString stagingRoot; // receives the installer copy started with the student's rights
    QString appDir;      // the installation folder
    // The downloaded archive, with its detached signature beside it as
    // "<archive>.sig": the installer installs only what it verifies itself.
    QString archivePath;
    KeyloomElevation elevation = KeyloomElevation::Automatic;
    QString elevationLauncher = QStringLiteral("/usr/bin/pkexec");
    // The progress label: "Preparing to install…", then "Requesting administrator permission…".
    std::function<void(const QString &)> onStage;
};

struct UpdaterHandoffResult
{
    bool started = false;
    QString message;     // the failure text for failAndCleanup
    QString updaterPath; // the started installer
    QString payloadRoot;
    std::uint32_t error = 0; // Windows code of a failed start
};

// Breadth-first search for the shallowest folder holding the main program, "__MACOSX"
// never entered, folders 12 levels down examined but not expanded; empty when none.
QString resolvePayloadRoot(const QString &extractRoot);

// The installer an administrator installed with the program in `appDir`: the
// one the elevation launcher starts, and the one the build's polkit action names.
QString installedUpdaterPath(const QString &appDir);

UpdaterHandoffResult handOffToUpdater(const UpdaterHandoffRequest &request);
