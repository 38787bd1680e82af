/*
 * Appends entries about evaluated typing to one plain-text file per day and clears out old files.
 * The short append call supplies the default folder and the current time to the longer one, which
 * opens the day's file, writes the entry and hands the clean-up to the thread pool. Result rows
 * become the tagged text of an entry in a separate function. No state is kept between calls; the
 * file is opened and closed for each entry.
 */
#include "app/typing_debug_log.h"

#include "engine/display/result_row.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>

namespace {

// The day's log, opened without ever waiting: a FIFO in its place would hold
// the GUI thread (and the test's result) for ever. A FIFO or device there is
// moved aside and a fresh log begun.
bool open_log_for_append(const QString &path, QFile *file)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = KeyloomOpenRegularForAppend(name.constData());
    if (fd < 0 && KeyloomMoveSpecialFileAside(path))
        fd = KeyloomOpenRegularForAppend(name.constData());
    if (fd < 0)
        return false;
    // AutoCloseHandle gives the descriptor to the QFile once this open succeeds. Until then it
    // belongs to this function, hence the close by hand on failure.
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                    QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

// A cut inside a surrogate pair would leave half a character, so it moves back by one. With the
// limit of 65536, a text of 70000 keeps 65536 and reports 4464 left out, or 65535 and 4465 when
// the last unit kept would be a high surrogate.
QString capped_field(const QString &text)
{
    if (text.size() <= kTypingDebugLogMaxFieldChars)
        return text;
    int kept = kTypingDebugLogMaxFieldChars;
    if (text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + QStringLiteral(" [%1 more characters not logged]").arg(text.size() - kept);
}

} // namespace

QString typing_debug_logs_dir_path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Vantrel/Logs");
}

void append_typing_debug_log_entry(const QString &exerciseLabel, const QString &rawInput,
                                   const QString &evaluatedText)
{
    append_typing_debug_log_entry_at(typing_debug_logs_dir_path(), QDateTime::currentDateTime(),
                                     exerciseLabel, rawInput, evaluatedText);
}

bool append_typing_debug_log_entry_at(const QString &folder, const QDateTime &now,
                                      const QString &exerciseLabel, const QString &rawInput,
                                      const QString &evaluatedText)
{
    QDir().mkpath(folder);
    // One reading of the clock names the file and stamps the entry.
    const QString fileName =
        QStringLiteral("DebugLog_%1.txt").arg(now.date().toString(QStringLiteral("dd-MM-yyyy")));
    bool written = false;
    QFile file;
    if (open_log_for_append(QDir(folder).filePath(fileName), &file)) {
        QString entry;
        entry += QStringLiteral("Date/Time: ") + now.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")) +
                 QLatin1Char('\n');
        entry += QStringLiteral("Exercise: ") + exerciseLabel + QLatin1Char('\n');
        entry += QStringLiteral("[Raw Input]: ") + capped_field(rawInput) + QLatin1Char('\n');
        entry += QStringLiteral("[Evaluated Text]: ") + capped_field(evaluatedText) + QLatin1Char('\n');
        entry += QStringLiteral("----\n");
        // The limit is in bytes, so the entry is encoded before it is measured: a Devanagari
        // letter is one QString character but three bytes in UTF-8. An entry that fills the file
        // exactly still fits.
        const QByteArray bytes = entry.toUtf8();
        // The file is opened for appending: its size is where the entry goes.
        if (file.size() + bytes.size() <= kTypingDebugLogMaxBytes)
            written = file.write(bytes) == bytes.size();
        file.close();
    }
    // Folder and time are captured by value because the task may run after this call has returned.
    QtConcurrent::run([folder, now] { cleanup_typing_debug_logs_older_than_24h(folder, now); });
    return written;
}

QString build_evaluated_tagged_plain_for_debug_log(const QList<QVariant> &rows)
{
    // A correct "the", "cta" typed for "cat", a missed "sat" and an extra "on" give "the cta[cat]
    // [sat] on[]". A row that cannot be read or has another layout adds nothing.
    QStringList pieces;
    for (const QVariant &row : rows) {
        ResultRow r;
        if (!read_result_row(row, &r))
            continue;
        const QString &reference = r.reference;
        const QString &typed = r.typed;
        const QString &layout = r.display.paragraph_layout;
        if (layout == QLatin1String("correct")) {
            pieces << typed;
        } else if (layout == QLatin1String("half_correction") ||
                   layout == QLatin1String("substitution_pair")) {
            pieces << typed.trimmed() + QLatin1Char('[') + reference.trimmed() + QLatin1Char(']');
        } else if (layout == QLatin1String("omission_ref")) {
            if (!reference.trimmed().isEmpty())
                pieces << QLatin1Char('[') + reference.trimmed() + QLatin1Char(']');
        } else if (layout == QLatin1String("addition_typed")) {
            pieces << typed.trimmed() + QStringLiteral("[]");
        }
    }
    return pieces.join(QLatin1Char(' '));
}

void cleanup_typing_debug_logs_older_than_24h(const QString &folder, const QDateTime &now)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QDateTime cutoff = now.addSecs(-86400);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files);
    for (const QFileInfo &info : files) {
        const QDateTime modified = info.lastModified();
        // A file exactly 86400 seconds old stays, and so does one whose modification time is
        // unknown.
        if (modified.isValid() && modified < cutoff)
            QFile::remove(info.absoluteFilePath());
    }
}
