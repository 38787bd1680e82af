#pragma once

#include <QString>
#include <QStringList>

// The names in the folder (. and .. aside) from one pass over it: nothing
// matched against a pattern, nothing looked up per name; empty when it
// cannot be listed.
QStringList folder_names(const QString &folder);

// A private folder (".typing_sessions-look-XXXXXX") that holds a copy of the
// history while it is looked at, or while a row is tried on it, so that the
// history itself is never opened for writing. The folder is locked (flock on
// the folder) from its making until it is removed, so that a run killed
// meanwhile leaves a folder that no one holds, which the next run removes.
class HistoryLookFolder
{
public:
    // Makes and locks the folder in `parent`; isValid() tells whether it was.
    explicit HistoryLookFolder(const QString &parent);
    // Removes the folder with what it holds.
    ~HistoryLookFolder();
    HistoryLookFolder(const HistoryLookFolder &) = delete;
    HistoryLookFolder &operator=(const HistoryLookFolder &) = delete;

    bool isValid() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    // Why the folder could not be made.
    QString errorString() const { return m_error; }

    // Removes each such folder in `parent` that a killed run left: one of
    // this user's that no running copy holds, with what it holds. A link in
    // such a name, or in it, is never followed, and a mount inside is left
    // as it is (KeyloomEraseFolderTree). `names` are those in `parent`
    // (folder_names).
    static void removeLeftFolders(const QString &parent, const QStringList &names);

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};
