#pragma once

// Deployment mode, Qt form: the same rule order as the native form, tested
// with Qt's file and settings classes. In a portable copy the preferences
// store neither reads nor writes its file.
bool keyloom_is_portable_deployment();
bool keyloom_is_installed_deployment();
