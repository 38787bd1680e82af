#pragma once

#include <QString>

// An INI file that QSettings may open without hanging the program. QSettings
// opens the INI and its "<ini>.lock" with calls that wait on a FIFO, reads
// the INI whole, and before a write waits for the lock without end.

// The INI file QSettings uses for the organisation and application in INI
// format and user scope, worked out as Qt does (the user's configuration
// folder, "<organisation>/<application>.ini"). Never a QSettings locator:
// constructing one reads that file, and the organisation-wide one beside it,
// before any check could be made.
QString KeyloomUserSettingsFilePath(const QString &organisation, const QString &application);

// A special file at either name, and an INI larger than maxBytes, is moved
// aside ("<name>.corrupt.bak"), so that QSettings starts from an empty file.
// (A folder in the way makes QSettings fail at once; it is left alone.) True
// when something was moved aside.
bool KeyloomPrepareSettingsFile(const QString &iniPath, qint64 maxBytes);

// Tries the INI's lock for at most waitMs and lets it go again: false when it
// cannot be had (a folder of that name never goes away), and a write through
// QSettings would wait for ever. Not held on return: held here, it would make
// QSettings wait on this very process. Creates the INI's folder, as QSettings
// would for a first write.
bool KeyloomSettingsLockCanBeTaken(const QString &iniPath, int waitMs);
