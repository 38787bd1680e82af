#pragma once

// Builds test archives with libzip, and alters their directories where a
// test needs an archive that lies about itself.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QString>

#include <sys/stat.h>
#include <zip.h>

namespace update_test {

struct ZipEntry
{
    QString name;
    QByteArray data;
    unsigned unixMode = 0; // with the file type bits, e.g. S_IFLNK | 0777; 0 keeps libzip's default
    qint64 zeros = 0;      // when > 0, the entry is this many zero bytes, streamed (a zip bomb)
};

inline ZipEntry file(const QString &name, const QByteArray &data)
{
    return ZipEntry{name, data, 0, 0};
}

// A source of n zero bytes that never holds them in memory.
struct ZeroSource
{
    zip_uint64_t size = 0;
    zip_uint64_t offset = 0;
};

inline zip_int64_t zeroSourceCallback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *zeros = static_cast<ZeroSource *>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        zeros->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const zip_uint64_t n = qMin(length, zeros->size - zeros->offset);
        memset(data, 0, n);
        zeros->offset += n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *stat = static_cast<zip_stat_t *>(data);
        zip_stat_init(stat);
        stat->size = zeros->size;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_FREE:
        delete zeros;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_FREE, ZIP_SOURCE_ERROR, -1);
    case ZIP_SOURCE_ERROR:
        return 0;
    default:
        return -1;
    }
}

// Writes the entries in order to path; false when libzip refuses.
inline bool makeZip(const QString &path, const QList<ZipEntry> &entries)
{
    QFile::remove(path);
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        return false;
    for (const ZipEntry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        if (entry.name.endsWith(QLatin1Char('/')) && entry.data.isEmpty() && entry.zeros == 0) {
            index = zip_dir_add(archive, name.chopped(1).constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t *source = nullptr;
            if (entry.zeros > 0) {
                auto *zeros = new ZeroSource;
                zeros->size = static_cast<zip_uint64_t>(entry.zeros);
                source = zip_source_function(archive, zeroSourceCallback, zeros);
            } else if (entry.data.isEmpty()) {
                // libzip keeps no buffer of an empty entry, so it would free none.
                source = zip_source_buffer(archive, nullptr, 0, 0);
            } else {
                // libzip copies nothing: the bytes must live until zip_close.
                void *copy = malloc(static_cast<size_t>(entry.data.size()));
                memcpy(copy, entry.data.constData(), static_cast<size_t>(entry.data.size()));
                source = zip_source_buffer(archive, copy, static_cast<zip_uint64_t>(entry.data.size()), 1);
            }
            if (source == nullptr)
                return zip_discard(archive), false;
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(source);
                zip_discard(archive);
                return false;
            }
            if (entry.zeros > 0)
                zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
        }
        if (index < 0)
            return zip_discard(archive), false;
        if (entry.unixMode != 0)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(entry.unixMode) << 16);
    }
    return zip_close(archive) == 0;
}

// An archive of every file under folder, named relative to it, with its
// permissions (so that programs stay executable when unpacked).
inline bool makeZipOfFolder(const QString &path, const QString &folder)
{
    QList<ZipEntry> entries;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        const unsigned mode = (QFileInfo(file).permissions() & QFile::ExeOwner) ? 0755 : 0644;
        entries << ZipEntry{QDir(folder).relativeFilePath(file), in.readAll(), S_IFREG | mode, 0};
    }
    return makeZip(path, entries);
}

// Signs an archive with an Ed25519 key by the publisher's script
// (scripts/sign_update), which writes "<archive>.sig"; empty, or why it failed.
inline QString signWithPublisherScript(const QString &sourceDir, const QString &key, const QString &archive)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(sourceDir + QStringLiteral("/scripts/sign_update"), {key, archive});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("sign_update failed: ") + QString::fromLocal8Bit(process.readAll());
    return QString();
}

// An archive of count empty stored entries "e0", "e1", ..., written by hand:
// libzip takes minutes for tens of thousands of entries.
inline bool makeEmptyEntriesZip(const QString &path, int count)
{
    auto le16 = [](QByteArray &out, quint32 v) { out.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto le32 = [&](QByteArray &out, quint32 v) {
        le16(out, v & 0xffff);
        le16(out, v >> 16);
    };
    QByteArray locals;
    QByteArray central;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "e" + QByteArray::number(i);
        const quint32 offset = quint32(locals.size());
        locals += "PK\x03\x04";
        le16(locals, 10); // version needed
        le16(locals, 0);  // flags
        le16(locals, 0);  // stored
        le32(locals, 0);  // time and date
        le32(locals, 0);  // crc
        le32(locals, 0);  // compressed size
        le32(locals, 0);  // size
        le16(locals, quint32(name.size()));
        le16(locals, 0);
        locals += name;
        central += "PK\x01\x02";
        le16(central, 0x031e); // made by Unix
        le16(central, 10);
        le16(central, 0);
        le16(central, 0);
        le32(central, 0);
        le32(central, 0);
        le32(central, 0);
        le32(central, 0);
        le16(central, quint32(name.size()));
        le16(central, 0); // extra
        le16(central, 0); // comment
        le16(central, 0); // disk
        le16(central, 0); // internal attributes
        le32(central, quint32(S_IFREG | 0644) << 16);
        le32(central, offset);
        central += name;
    }
    QByteArray end = "PK\x05\x06";
    le16(end, 0);
    le16(end, 0);
    le16(end, quint32(count));
    le16(end, quint32(count));
    le32(end, quint32(central.size()));
    le32(end, quint32(locals.size()));
    le16(end, 0);
    QFile file(path);
    const QByteArray bytes = locals + central + end;
    return count < 0xffff && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Sets the unpacked size the central directory claims for every entry
// named name; false when none was found.
inline bool patchClaimedSize(const QString &path, const QByteArray &name, quint32 claimedSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    bool patched = false;
    for (int at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
        const int nameLength = uchar(bytes[at + 28]) | (uchar(bytes[at + 29]) << 8);
        if (bytes.mid(at + 46, nameLength) != name)
            continue;
        for (int i = 0; i < 4; ++i)
            bytes[at + 24 + i] = char((claimedSize >> (8 * i)) & 0xff);
        patched = true;
    }
    file.seek(0);
    return patched && file.write(bytes) == bytes.size();
}

} // namespace update_test
