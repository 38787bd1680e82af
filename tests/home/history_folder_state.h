#pragma once

// What a test of the history store compares before and after a call.

#include "tests/support/test_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

// The whole folder: each entry's name and kind, and a regular file's bytes;
// all but the history's lock file, which any call may make (empty, 0600).
inline QStringList folderState(const QString &folder)
{
    QStringList state;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(
             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name)) {
        if (entry.fileName() == QLatin1String("typing_sessions.sqlite.lock") && entry.isFile() &&
            !entry.isSymLink() && entry.size() == 0)
            continue;
        struct stat st
        {
        };
        ::lstat(QFile::encodeName(entry.filePath()).constData(), &st);
        state << entry.fileName() + QLatin1Char(' ') + QString::number(st.st_mode & S_IFMT, 8) +
                     QLatin1Char(' ') +
                     QString::fromLatin1(S_ISREG(st.st_mode) ? readFile(entry.filePath()).toHex()
                                                             : QByteArray());
    }
    return state;
}
