#pragma once

// The update archives no unpacking may unpack: one table that the program's
// unpacking (OtaZipExtractWorker) and the installer's own (verified_update)
// are each tested against, since the installer shares no code with the
// program. Every row is refused before anything lands outside the folder
// unpacked into, under the small caps below, the same for both.

#include "tests/home/zip_builder.h"

#include <QList>
#include <QPair>
#include <QRandomGenerator>
#include <QString>

#include <sys/stat.h>

namespace update_test {

struct RefusedArchiveCaps
{
    static constexpr qint64 archiveBytes = 2048;
    static constexpr qint64 entries = 3;
    static constexpr qint64 entryBytes = 100;
    static constexpr qint64 totalBytes = 150;
};

// The caps above in either side's record of them (the fields carry the same names).
template <typename Limits> Limits refusedArchiveLimits()
{
    Limits limits;
    limits.maxArchiveBytes = RefusedArchiveCaps::archiveBytes;
    limits.maxEntries = RefusedArchiveCaps::entries;
    limits.maxEntryBytes = RefusedArchiveCaps::entryBytes;
    limits.maxTotalBytes = RefusedArchiveCaps::totalBytes;
    return limits;
}

struct RefusedArchive
{
    QString row;
    QList<ZipEntry> entries;
    // The unpacked sizes the archive's directory claims instead of the true ones.
    QList<QPair<QByteArray, quint32>> claims;
    // The entry the refusal names; empty when the archive as a whole is refused.
    QString entry;
};

inline QList<RefusedArchive> refusedArchives()
{
    const auto entry = [](const QString &name, const QByteArray &data = "x", unsigned mode = 0) {
        return ZipEntry{name, data, mode, 0};
    };
    const auto named = [&](const QString &row, const QString &name) {
        return RefusedArchive{row, {entry(QStringLiteral("first.txt"), "1"), entry(name)}, {}, name};
    };
    const auto typed = [&](const QString &row, unsigned mode) {
        const QString name = QStringLiteral("app/special");
        return RefusedArchive{row, {entry(name, "/etc/passwd", mode)}, {}, name};
    };
    QByteArray noise(3000, Qt::Uninitialized); // does not compress below the archive cap
    for (char &c : noise)
        c = char(QRandomGenerator::global()->generate());
    return {
        named(QStringLiteral("parent"), QStringLiteral("../x")),
        named(QStringLiteral("parent inside"), QStringLiteral("a/../../x")),
        named(QStringLiteral("absolute"), QStringLiteral("/etc/x")),
        named(QStringLiteral("backslash root"), QStringLiteral("\\x")),
        named(QStringLiteral("backslash parent"), QStringLiteral("..\\x")),
        named(QStringLiteral("backslashes that climb"), QStringLiteral("app\\..\\..\\evil")),
        named(QStringLiteral("drive relative"), QStringLiteral("C:x")),
        named(QStringLiteral("drive absolute"), QStringLiteral("D:/x")),
        named(QStringLiteral("colon"), QStringLiteral("a:b")),
        named(QStringLiteral("device path"), QStringLiteral("\\\\.\\PhysicalDrive0")),
        named(QStringLiteral("long-path prefix"), QStringLiteral("\\\\?\\C:\\x")),
        named(QStringLiteral("network share"), QStringLiteral("//server/share/x")),
        named(QStringLiteral("parent only"), QStringLiteral("..")),
        typed(QStringLiteral("symbolic link"), S_IFLNK | 0777),
        typed(QStringLiteral("FIFO"), S_IFIFO | 0644),
        typed(QStringLiteral("character device"), S_IFCHR | 0644),
        typed(QStringLiteral("block device"), S_IFBLK | 0644),
        typed(QStringLiteral("socket"), S_IFSOCK | 0755),
        {QStringLiteral("too many entries"),
         {entry(QStringLiteral("a")), entry(QStringLiteral("b")), entry(QStringLiteral("c")),
          entry(QStringLiteral("d"))},
         {},
         {}},
        {QStringLiteral("an entry too large"),
         {entry(QStringLiteral("big"), QByteArray(RefusedArchiveCaps::entryBytes + 1, 'x'))},
         {},
         QStringLiteral("big")},
        {QStringLiteral("too large unpacked"),
         {entry(QStringLiteral("a"), QByteArray(80, 'a')), entry(QStringLiteral("b"), QByteArray(80, 'b'))},
         {},
         {}},
        {QStringLiteral("claims more than all may take"),
         {entry(QStringLiteral("a"), "small"), entry(QStringLiteral("b"), "small")},
         {{"a", 100}, {"b", 100}},
         {}},
        {QStringLiteral("unpacks beyond its claim"),
         {ZipEntry{QStringLiteral("liar.bin"), {}, 0, 4096}},
         {{"liar.bin", 50}},
         {}},
        {QStringLiteral("archive too large"), {entry(QStringLiteral("noise"), noise)}, {}, {}},
    };
}

// Writes the archive of one row; false when it cannot be built.
inline bool makeRefusedArchive(const QString &path, const RefusedArchive &archive)
{
    if (!makeZip(path, archive.entries))
        return false;
    for (const auto &claim : archive.claims)
        if (!patchClaimedSize(path, claim.first, claim.second))
            return false;
    return true;
}

} // namespace update_test
