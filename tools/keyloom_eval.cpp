// Evaluates a typed text against a reference passage as the program does
// after a test and prints the result as one JSON object (with the strokes the
// result sheets count, typed_strokes):
//   keyloom_eval REFERENCE_FILE TYPED_FILE MINUTES [--language english|hindi]
// Exit code 0 on success, 2 on a bad argument or an unreadable file (minutes
// above a day, a file that is not a regular file or is over 64 MiB).
#include "engine/hybrid_ssot_metrics.h"
#include "engine/text/evaluation_language.h"
#include "engine/text/evaluation_text.h"
#include "engine/typing_engine_ui.h"
#include "tools/evaluation_json.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kExitBadInput = 2;
// Far more than any text the engine accepts (12,000 words of at most 4,096 bytes).
const qint64 kMaxInputFileBytes = 64 * 1024 * 1024;
// A test lasts minutes; a day is already far beyond any of them.
const double kMaxMinutes = 24 * 60;

const char kUsage[] = "usage: keyloom_eval REFERENCE_FILE TYPED_FILE MINUTES [--language english|hindi]\n";

int fail(const QString &message)
{
    std::fprintf(stderr, "keyloom_eval: %s\n%s", message.toLocal8Bit().constData(), kUsage);
    return kExitBadInput;
}

// Regular files only, and only up to the limit: a device or a pipe would be
// read for as long as it gives bytes. Opened without blocking, so that a FIFO
// without a writer is refused rather than waited for.
bool read_utf8_file(const QString &path, QString *text, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        *error = QStringLiteral("cannot read %1: not a regular file").arg(path);
        return false;
    }
    const QByteArray bytes = file.read(kMaxInputFileBytes + 1);
    if (bytes.size() > kMaxInputFileBytes) {
        *error = QStringLiteral("cannot read %1: larger than %2 bytes").arg(path).arg(kMaxInputFileBytes);
        return false;
    }
    // A NUL byte would end the text early without a word: refuse the file.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0) {
        *error = QStringLiteral("%1 holds a NUL byte at offset %2: not a text file").arg(path).arg(nul);
        return false;
    }
    *text = QString::fromUtf8(bytes);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);

    QString language = QStringLiteral("english");
    const int languageAt = args.indexOf(QStringLiteral("--language"));
    if (languageAt >= 0) {
        if (languageAt + 1 >= args.size())
            return fail(QStringLiteral("--language needs a value"));
        language = args.at(languageAt + 1).trimmed().toLower();
        if (language != QLatin1String("english") && language != QLatin1String("hindi"))
            return fail(QStringLiteral("unknown language \"%1\"").arg(args.at(languageAt + 1)));
        args.erase(args.begin() + languageAt, args.begin() + languageAt + 2);
    }
    if (args.size() != 3)
        return fail(QStringLiteral("expected three arguments"));

    bool ok = false;
    const double minutes = args.at(2).toDouble(&ok);
    if (!ok || !std::isfinite(minutes) || minutes <= 0 || minutes > kMaxMinutes)
        return fail(QStringLiteral("bad minutes value \"%1\": a positive number of at most %2 is needed")
                        .arg(args.at(2))
                        .arg(kMaxMinutes));

    QString reference;
    QString typed;
    QString error;
    if (!read_utf8_file(args.at(0), &reference, &error) || !read_utf8_file(args.at(1), &typed, &error))
        return fail(error);

    const TypingTextPolicy policy = typing_text_policy_for_language(language);
    TypingEvaluationResult result;
    std::string preparedTyped;
    try {
        const std::string preparedReference =
            prepare_text_for_evaluation_utf8(reference, policy, EvaluationTextRole::Passage);
        preparedTyped = prepare_text_for_evaluation_utf8(typed, policy, EvaluationTextRole::Typed);
        result = TypingEngineUI::evaluate(preparedReference, preparedTyped, minutes,
                                          evaluation_language_for(language));
    } catch (const std::length_error &e) {
        // The engine refused the texts before any work, with its reason.
        return fail(QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "keyloom_eval: evaluation failed: %s\n", e.what());
        return 1;
    }

    // The strokes the result sheets count, as the program counts them of
    // the typed words (a character a stroke); the metrics count the bytes.
    QJsonObject out = evaluation_json_object(result);
    out.insert(QStringLiteral("typed_strokes"),
               extract_hybrid_ssot(result.rows, QString::fromStdString(preparedTyped)).typed_characters);
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
    return 0;
}
