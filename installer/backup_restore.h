#pragma once

#include "installer/copy_journal.h"

#include <string>

// The end of a copy over the installation (payload_copy.h) and of a run
// killed before its end: the kept entries go back, or go once the copy is
// complete. Only what this installer kept is put back, and what is left
// the log says truly, with the step that ends it.

// Puts every replaced entry back and removes what the run added; newest first.
// An entry already put back (or never replaced) is passed over, so that a
// rollback cut short can be run again. A kept entry that is not what this
// installer kept (untrustedBackupEntry; a kept folder is checked whole) is
// left as it is, and the log says what the administrator does about it.
// The private folder goes only when everything was put back; else it
// stays, with its journal, for the next run.
bool rollbackCopy(CopyJournal &journal);
// Marks the copy complete in the journal, then deletes every kept entry and
// the private folder, its journal last. A kept entry that cannot be removed
// (a mount point in it is never crossed) keeps the folder and its journal
// for the next run, which removes them; false then.
bool commitCopy(CopyJournal &journal);

// What a run killed before it ended left in the installation: for each
// private folder found there, the installation is put back from its backups
// as its journal tells (the copy had not finished), or the run is completed
// (it had: only its backups are left to remove); the folder then goes. A
// folder no run of this installer made (madeByThisInstaller), or whose
// journal cannot be used, is left as it is. Each outcome is
// logged. Returns how many interrupted runs were put right; `left` receives
// how many private folders are still there.
int RecoverInterruptedRuns(const std::string &installRoot, int *left = nullptr);
