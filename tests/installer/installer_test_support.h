#pragma once

// Small helpers shared by the installer tests: files, folder snapshots and stand-ins.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QThread>

namespace installer_test {

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry under `root` with its kind, permissions and content, for byte-for-byte comparisons.
inline QMap<QString, QByteArray> snapshotTree(const QString &root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString key = QDir(root).relativeFilePath(path);
        const QByteArray mode = QByteArray::number(static_cast<int>(info.permissions()), 16);
        tree.insert(key, info.isDir() ? "dir " + mode : "file " + mode + " " + readFile(path));
    }
    return tree;
}

// A copy of the stand-in program; `marker` bytes appended make copies tell apart.
inline bool copyStandin(const QString &destination, const QByteArray &marker = {})
{
    QByteArray bytes = readFile(QStringLiteral(INSTALLER_STANDIN_BINARY));
    if (bytes.isEmpty())
        return false;
    bytes += marker;
    if (!writeFile(destination, bytes))
        return false;
    return QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther);
}

inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace installer_test
