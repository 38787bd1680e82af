// Builds the program's exercise folder (manifest.json and one encrypted .dat
// file per exercise) from plain-text sources, so that the encrypted files are
// only ever made by the build.
//
//   exercise_packer OUT_DIR LANGUAGE=SOURCE_DIR [LANGUAGE=SOURCE_DIR...]
//
// A source is SOURCE_DIR/<id>.txt, UTF-8: the title on the first line, the
// body after it (surrounding blank lines dropped). Ids follow the stable form
// of the language (en_001, hi_001, ...). Hindi sources are expected already in
// Kruti Dev (the build converts them first).

#include "foundation/exercise_content_crypto.h"
#include "foundation/exercise_id_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>

namespace {

// One LANGUAGE=SOURCE_DIR argument. main() lets through only keys that equal their own output
// folder name.
struct Source
{
    QString languageKey;
    QString folder;
};

// After readSource() succeeds, id equals the file's stem, and title and body are trimmed and not
// empty.
struct Exercise
{
    QString id;
    QString title;
    QString body;
};

// Holds the reason for the failure that main() prints once pack() returns false.
QString g_error;

// Returns false so that a caller can record the reason and leave in one statement.
bool fail(const QString &message)
{
    g_error = message;
    return false;
}

// QSaveFile writes to a temporary file and puts it in place on commit(), so a failed or short
// write leaves an existing file at path as it was.
bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("cannot create the folder of %1").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return true;
}

bool readSource(const QString &path, const QString &languageKey, Exercise *out)
{
    // Only the last suffix is dropped: "en_001.old.txt" gives "en_001.old", which the pattern
    // refuses.
    const QString stem = QFileInfo(path).completeBaseName();
    static const QRegularExpression kIdForm(QStringLiteral("^([a-z]+)_([0-9]+)$"));
    const QRegularExpressionMatch match = kIdForm.match(stem);
    // The id is rebuilt from the number and must match the stem exactly, which checks the language
    // prefix and the zero padding together. Where number 1 makes "en_001", a file named "en_1.txt"
    // is refused.
    if (!match.hasMatch() || exerciseMakeStableId(languageKey, match.captured(2).toInt()) != stem)
        return fail(QStringLiteral("%1: the file name is not a %2 exercise id such as %3")
                        .arg(path, languageKey, exerciseMakeStableId(languageKey, 1)));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // remainingChars catches a file that ends in the middle of a multi-byte character, which
    // invalidChars alone might not show.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return fail(QStringLiteral("%1 is not valid UTF-8").arg(path));
    // A byte order mark still present here would become part of the title.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    const int lineEnd = text.indexOf(QLatin1Char('\n'));
    out->id = stem;
    // "Title\n\nBody\n" has lineEnd 5, so the title is "Title" and the body is trimmed to "Body".
    // Without a line break lineEnd is -1: left() then returns the whole text, the body is empty
    // and the check below refuses the file.
    out->title = text.left(lineEnd).trimmed();
    out->body = lineEnd < 0 ? QString() : text.mid(lineEnd + 1).trimmed();
    if (out->title.isEmpty() || out->body.isEmpty())
        return fail(QStringLiteral("%1: a title line and a body are needed").arg(path));
    return true;
}

// Stops at the first failure. Files written by then stay in outDir, but this run's manifest is not
// written, so the folder is not marked complete.
bool pack(const QString &outDir, const QList<Source> &sources, QString *summary)
{
    QJsonArray manifestEntries;
    for (const Source &source : sources) {
        const QString languageFolder = exerciseLanguageFolderName(source.languageKey);
        // Sorting by name keeps the order of the manifest's entries independent of how the file
        // system lists them.
        const QStringList names =
            QDir(source.folder).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        // A missing folder also lists no names, so a mistyped path fails here instead of yielding
        // a language without exercises.
        if (names.isEmpty())
            return fail(QStringLiteral("no *.txt sources in %1").arg(source.folder));

        for (const QString &name : names) {
            Exercise exercise;
            if (!readSource(QDir(source.folder).filePath(name), source.languageKey, &exercise))
                return false;

            // The encrypted payload repeats the id and title next to the body, while the manifest
            // entry below carries no body.
            QJsonObject payload;
            payload.insert(QStringLiteral("id"), exercise.id);
            payload.insert(QStringLiteral("title"), exercise.title);
            payload.insert(QStringLiteral("content"), exercise.body);
            const QByteArray text = QJsonDocument(payload).toJson(QJsonDocument::Compact);
            QByteArray fileBytes;
            if (!ExerciseContentCrypto::protectUtf8Payload(text.toStdString(), &fileBytes))
                return fail(QStringLiteral("cannot encrypt %1").arg(exercise.id));

            // The same relative name places the file and goes into the manifest, for example
            // "english/en_001.dat", so the entries do not depend on where outDir lies.
            const QString relativeName = QStringLiteral("%1/%2.dat").arg(languageFolder, exercise.id);
            if (!writeAtomically(QDir(outDir).filePath(relativeName), fileBytes))
                return false;

            QJsonObject entry;
            entry.insert(QStringLiteral("id"), exercise.id);
            entry.insert(QStringLiteral("title"), exercise.title);
            entry.insert(QStringLiteral("language"), source.languageKey);
            entry.insert(QStringLiteral("filename"), relativeName);
            manifestEntries.append(entry);
        }
        *summary += QStringLiteral("%1 %2, ").arg(source.languageKey).arg(names.size());
    }

    // The manifest comes last: the build treats it as the sign of a complete folder.
    QJsonObject manifest;
    manifest.insert(QStringLiteral("version"), 1);
    manifest.insert(QStringLiteral("exercises"), manifestEntries);
    if (!writeAtomically(QDir(outDir).filePath(QStringLiteral("manifest.json")),
                         QJsonDocument(manifest).toJson(QJsonDocument::Indented)))
        return false;
    *summary += QStringLiteral("written to %1").arg(QDir(outDir).absolutePath());
    return true;
}

} // namespace

// Exits with 2 for wrong arguments, 1 when packing fails and 0 on success. The language arguments
// are all checked before pack() writes anything.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        err << "usage: exercise_packer OUT_DIR LANGUAGE=SOURCE_DIR [LANGUAGE=SOURCE_DIR...]\n";
        return 2;
    }

    QList<Source> sources;
    for (const QString &arg : args.mid(1)) {
        // The split is at the first '=', so a folder may hold others: "hindi=/src/a=b" gives the
        // folder "/src/a=b". An argument without '=' gives -1 and one that starts with it gives 0;
        // both are refused below.
        const int equals = arg.indexOf(QLatin1Char('='));
        const QString key = exerciseNormalizeLanguageKey(arg.left(equals));
        // Any other key would silently land in the english folder.
        if (equals <= 0 || exerciseLanguageFolderName(key) != key) {
            err << "exercise_packer: expected english=DIR, hindi=DIR or marathi=DIR, got " << arg << '\n';
            return 2;
        }
        sources.append({key, arg.mid(equals + 1)});
    }

    // pack() builds this up language by language, for example "english 12, hindi 8, written to
    // /out", and it is printed only on success.
    QString summary;
    if (!pack(args.first(), sources, &summary)) {
        err << "exercise_packer: " << g_error << '\n';
        return 1;
    }
    out << "exercise_packer: " << summary << '\n';
    return 0;
}
