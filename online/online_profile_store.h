#pragma once

#include "online/online_student_profile.h"

#include <QString>

// The student's identity for the online service: profile.json (name,
// mobile, device id, roll number, sealed bearer token; see
// online_profile_file.h) and the dashboard profile INI (display name and
// mobile). Every call reads the files afresh; nothing is cached.
//
// Installed copy: profile.json under <generic data>/Keyloom/online, the INI
// as the user-scope settings of "Keyloom"/"Dashboard". Portable copy: both
// under the ephemeral root, erased at every start and quit.

extern const char kDefaultDisplayProfileName[]; // "Student (Guest)"

// True when the file gives a non-empty name and roll number once
// normalised; a normalised value that differs from the file rewrites it.
bool onlineProfileLoad(OnlineStudentProfile *out);
bool onlineProfileExists();
// Writes name, mobile, device id and roll number, keeping every other member.
bool onlineProfilePersist(const OnlineStudentProfile &profile);

bool onlineProfileSaveAuthToken(const QString &token);
// The sanitised saved token, empty when none. A token still kept in clear
// by an older file is sealed on the way.
QString onlineProfileLoadAuthToken();
bool onlineProfileClearAuthToken();

// The identity a student sync sends: the file, then the dashboard name and
// mobile, the guest name, this machine's device id and a derived roll
// number. A mobile number that breaks onlineMobileNumberAccepted is left
// out (empty). Writes nothing.
bool onlineResolveStudentSyncIdentity(OnlineStudentProfile *out);
QString onlineResolveDisplayProfileName();
QString onlineResolveDashboardRollNumber(); // "Unassigned" when none

QString onlineLoadDashboardProfileName();
bool onlineSaveDashboardProfileName(const QString &name);
QString onlineLoadDashboardProfileMobile();
bool onlineSaveDashboardProfileMobile(const QString &mobile); // by onlineMobileNumberAccepted
// Both in one write: either both reach the disk or neither changes.
bool onlineSaveDashboardProfile(const QString &name, const QString &mobile);
// Where the dashboard profile INI lies.
QString onlineDashboardProfileSettingsPath();

// Portable copy: erases the ephemeral root. Installed copy: nothing.
void onlinePurgeEphemeralProfileStorage();
