#include "foundation/exercise_catalog.h"

#include "foundation/exercise_content_crypto.h"
#include "foundation/exercise_id_utils.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace {

const QString kManifestName = QStringLiteral("manifest.json");

// Far more than the longest list of exercises.
constexpr qint64 kMaxManifestBytes = 16 * 1024 * 1024;

// *damaged (when given) tells a manifest that is no list of ours (no JSON
// object, far too large, or a FIFO or device in its place) from one that
// could not be read at all (no access, a folder in its place). The file is
// read as the foundation reads its files: never waiting, never without end.
std::optional<QList<ExerciseMeta>> readManifestEntries(const QString &manifestPath, bool isUser,
                                                       QString *errorText, bool *damaged = nullptr)
{
    if (damaged != nullptr)
        *damaged = false;
    QByteArray bytes;
    const KeyloomFileRead read = KeyloomReadRegularFile(manifestPath, kMaxManifestBytes, &bytes);
    if (read != KeyloomFileRead::Read) {
        if (damaged != nullptr)
            *damaged = read == KeyloomFileRead::TooLarge || KeyloomPathIsSpecialFile(manifestPath);
        if (errorText != nullptr)
            *errorText = QStringLiteral("Could not read manifest: %1").arg(manifestPath);
        return std::nullopt;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (damaged != nullptr)
            *damaged = true;
        if (errorText != nullptr)
            *errorText =
                QStringLiteral("Invalid manifest JSON (%1): %2").arg(manifestPath, parseError.errorString());
        return std::nullopt;
    }

    QList<ExerciseMeta> result;
    const QJsonArray items = document.object().value(QStringLiteral("exercises")).toArray();
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            continue;
        const QJsonObject object = item.toObject();
        ExerciseMeta meta;
        meta.id = object.value(QStringLiteral("id")).toString().trimmed();
        meta.title = object.value(QStringLiteral("title")).toString();
        meta.language = exerciseNormalizeLanguageKey(object.value(QStringLiteral("language")).toString());
        meta.filename = object.value(QStringLiteral("filename")).toString().trimmed();
        if (meta.filename.isEmpty())
            meta.filename =
                QStringLiteral("%1/%2.dat").arg(exerciseLanguageFolderName(meta.language), meta.id);
        meta.filename.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (meta.id.isEmpty() || meta.title.isEmpty() || meta.language.isEmpty())
            continue;
        meta.isUser = isUser;
        result.append(meta);
    }
    return result;
}

enum class AssetRead { Read, NotAnAsset, Unreadable };

// The bytes of an exercise file. Only a regular file no larger than the
// largest valid exercise file is read: a device would feed bytes without end
// and a FIFO would wait for a writer, on the GUI thread.
AssetRead readExerciseAsset(const QString &path, QByteArray *bytes)
{
    switch (KeyloomReadRegularFile(path, static_cast<qint64>(ExerciseContentCrypto::kMaxFileSize), bytes)) {
    case KeyloomFileRead::Read:
        return AssetRead::Read;
    case KeyloomFileRead::Unreadable:
        return AssetRead::Unreadable;
    case KeyloomFileRead::Missing:
    case KeyloomFileRead::NotRegular:
    case KeyloomFileRead::TooLarge:
        break;
    }
    return AssetRead::NotAnAsset;
}

// The ExercisePayload object inside an exercise file's bytes.
std::optional<QJsonObject> decryptExercisePayload(const QByteArray &bytes)
{
    std::string payload;
    if (!ExerciseContentCrypto::unprotectToUtf8(bytes, &payload))
        return std::nullopt;

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(payload), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> decryptExerciseBytes(const QByteArray &bytes)
{
    const std::optional<QJsonObject> object = decryptExercisePayload(bytes);
    if (!object || !object->contains(QStringLiteral("content")))
        return std::nullopt;
    return object->value(QStringLiteral("content")).toString();
}

std::optional<QString> decryptExerciseFile(const QString &path)
{
    QByteArray bytes;
    if (readExerciseAsset(path, &bytes) != AssetRead::Read)
        return std::nullopt;
    return decryptExerciseBytes(bytes);
}

// A relative file name, and so an id it was made from, names a file inside
// its manifest's folder: "..", once cleaned away, must not climb above it.
bool staysInsideItsFolder(const QString &filename)
{
    if (QDir::isAbsolutePath(filename))
        return true;
    const QString clean = QDir::cleanPath(filename);
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}

// Replaces the file in one rename, so that a crash or a full disk leaves
// either the old or the new content, never a truncated file.
bool writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool encryptExercisePayloadToFile(const QString &datPath, const QString &id, const QString &title,
                                  const QString &body)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("id"), id);
    payload.insert(QStringLiteral("title"), title);
    payload.insert(QStringLiteral("content"), body);
    const QByteArray text = QJsonDocument(payload).toJson(QJsonDocument::Compact);

    QByteArray fileBytes;
    if (!ExerciseContentCrypto::protectUtf8Payload(text.toStdString(), &fileBytes))
        return false;
    if (!QDir().mkpath(QFileInfo(datPath).absolutePath()))
        return false;
    return writeFileAtomically(datPath, fileBytes);
}

bool writeManifest(const QString &manifestPath, const QList<ExerciseMeta> &metas)
{
    QJsonArray items;
    for (const ExerciseMeta &meta : metas) {
        QJsonObject item;
        item.insert(QStringLiteral("id"), meta.id);
        item.insert(QStringLiteral("title"), meta.title);
        item.insert(QStringLiteral("language"), meta.language);
        item.insert(QStringLiteral("filename"), meta.filename);
        if (meta.isUser)
            item.insert(QStringLiteral("user"), 1);
        items.append(item);
    }
    QJsonObject top;
    top.insert(QStringLiteral("version"), 1);
    top.insert(QStringLiteral("exercises"), items);
    return writeFileAtomically(manifestPath, QJsonDocument(top).toJson(QJsonDocument::Indented));
}

// The number of an id "<prefix>_<n>", or 0 when the id has another form.
int stableIdNumber(const QString &id, const QString &prefixWithSeparator)
{
    if (!id.startsWith(prefixWithSeparator))
        return 0;
    bool ok = false;
    const int number = id.mid(prefixWithSeparator.size()).toInt(&ok, 10);
    return ok && number > 0 ? number : 0;
}

const char *const kExerciseLanguageFolders[] = {"english", "hindi", "marathi"};

// Temporaries of an atomic write cut short (QSaveFile names them
// "<file>.XXXXXX"): of the list in the folder, of exercise files in the
// language folders.
void removeStaleTemporaries(const QDir &folder)
{
    const auto removeMatching = [](const QDir &dir, const QString &pattern) {
        for (const QString &name : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(dir.filePath(name));
    };
    removeMatching(folder, kManifestName + QStringLiteral(".??????"));
    for (const char *language : kExerciseLanguageFolders)
        removeMatching(QDir(folder.filePath(QLatin1String(language))), QStringLiteral("*.dat.??????"));
}

// The exercise files of the user folder's language folders that no entry of
// `listed` names and that open as exercises: an exercise written just before
// a crash, or the files of a list that was lost. Files that do not open are
// left alone and unlisted.
QList<ExerciseMeta> unlistedUserExercises(const QDir &folder, const QList<ExerciseMeta> &listed)
{
    QSet<QString> listedPaths;
    for (const ExerciseMeta &meta : listed)
        listedPaths.insert(QDir::cleanPath(folder.absoluteFilePath(meta.filename)));
    QList<ExerciseMeta> found;
    for (const char *language : kExerciseLanguageFolders) {
        const QString languageFolder = QLatin1String(language);
        QStringList names =
            QDir(folder.filePath(languageFolder)).entryList({QStringLiteral("*.dat")}, QDir::Files);
        // en_2 before en_10: shorter names first, then by name.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const QString &name : names) {
            ExerciseMeta meta;
            meta.id = name.chopped(4);
            meta.language = languageFolder;
            meta.filename = languageFolder + QLatin1Char('/') + name;
            meta.isUser = true;
            if (meta.id.trimmed() != meta.id || meta.id.isEmpty() ||
                listedPaths.contains(QDir::cleanPath(folder.absoluteFilePath(meta.filename))))
                continue;
            QByteArray bytes;
            if (readExerciseAsset(folder.filePath(meta.filename), &bytes) != AssetRead::Read)
                continue;
            const std::optional<QJsonObject> payload = decryptExercisePayload(bytes);
            if (!payload || !payload->contains(QStringLiteral("content")))
                continue;
            meta.title = payload->value(QStringLiteral("title")).toString();
            if (meta.title.isEmpty())
                meta.title = meta.id;
            found.append(meta);
        }
    }
    return found;
}

// The user folder's entries, after putting right what a crash or a damaged
// disk left there: stale temporaries go, a list that no longer parses is kept
// aside as "manifest.json.corrupt.bak" and rebuilt from the exercise files,
// and an exercise file the list lacks is adopted. A list that cannot be read
// at all (no access, a folder in its place) is left alone and skipped.
std::optional<QList<ExerciseMeta>> readUserEntries(const QDir &folder, QString *errorText)
{
    removeStaleTemporaries(folder);
    const QString manifestPath = folder.filePath(kManifestName);
    QList<ExerciseMeta> entries;
    bool rewrite = false;
    bool mayWrite = true;
    if (QFileInfo::exists(manifestPath)) {
        bool damaged = false;
        const std::optional<QList<ExerciseMeta>> read =
            readManifestEntries(manifestPath, true, errorText, &damaged);
        if (read) {
            entries = *read;
        } else if (!damaged) {
            return std::nullopt;
        } else {
            // Kept aside, never written over: when that fails the list is only rebuilt in memory.
            QString aside;
            mayWrite = rewrite = KeyloomMoveFileAside(manifestPath, &aside);
            qWarning().noquote()
                << QStringLiteral(
                       "[ExerciseCatalog] damaged user manifest %1; rebuilt from the exercise files")
                       .arg(mayWrite ? QStringLiteral("kept as ") + aside : QStringLiteral("left in place"));
        }
    }
    const QList<ExerciseMeta> adopted = unlistedUserExercises(folder, entries);
    if (!adopted.isEmpty()) {
        entries += adopted;
        rewrite = true;
    }
    if (rewrite && mayWrite && !writeManifest(manifestPath, entries))
        qWarning().noquote()
            << QStringLiteral("[ExerciseCatalog] could not write the user manifest %1").arg(manifestPath);
    return entries;
}

} // namespace

bool ExerciseCatalog::load(const QString &exerciseDir, const QString &userExerciseDir)
{
    entries.clear();
    lruOrder.clear();
    contentCache.clear();
    loaded = false;
    lastError.clear();
    userListError.clear();

    rootDir = QDir(exerciseDir).absolutePath();
    userDir = userExerciseDir.isEmpty() ? QString() : QDir(userExerciseDir).absolutePath();

    const QString programManifest = QDir(rootDir).filePath(kManifestName);
    if (!QFileInfo::exists(programManifest)) {
        lastError = QStringLiteral("Missing exercises/manifest.json beside application.");
        return false;
    }
    const std::optional<QList<ExerciseMeta>> programEntries =
        readManifestEntries(programManifest, false, &lastError);
    if (!programEntries)
        return false;
    entries.append(*programEntries);

    if (!userDir.isEmpty()) {
        // A broken user manifest leaves its message in lastError but does not stop the load.
        const std::optional<QList<ExerciseMeta>> userEntries = readUserEntries(QDir(userDir), &lastError);
        if (userEntries)
            entries.append(*userEntries);
        else
            userListError = lastError;
    }

    loaded = !entries.isEmpty();
    if (!loaded) {
        lastError = QStringLiteral("Exercise catalog contains no entries.");
        return false;
    }
    return true;
}

QList<ExerciseMeta> ExerciseCatalog::entriesForLanguage(const QString &language) const
{
    const QString key = exerciseNormalizeLanguageKey(language);
    QList<ExerciseMeta> result;
    for (const ExerciseMeta &meta : entries) {
        if (meta.language == key)
            result.append(meta);
    }
    return result;
}

std::optional<ExerciseMeta> ExerciseCatalog::metaById(const QString &id) const
{
    for (const ExerciseMeta &meta : entries) {
        if (meta.id == id)
            return meta;
    }
    return std::nullopt;
}

QString ExerciseCatalog::resolveDatPath(const ExerciseMeta &meta) const
{
    return QDir(meta.isUser ? userDir : rootDir).filePath(meta.filename);
}

std::optional<QString> ExerciseCatalog::datPathForExerciseId(const QString &id) const
{
    const std::optional<ExerciseMeta> meta = metaById(id);
    if (!meta)
        return std::nullopt;
    return resolveDatPath(*meta);
}

std::optional<QString> ExerciseCatalog::loadContent(const QString &id)
{
    const bool timing = qEnvironmentVariableIsSet("KL_EXERCISE_LOAD_PERF");
    QElapsedTimer timer;
    timer.start();

    const auto cached = contentCache.constFind(id);
    if (cached != contentCache.constEnd()) {
        const QString body = cached.value();
        touchCache(id, body);
        if (timing)
            qInfo().noquote() << QStringLiteral(
                                     "[EXERCISE_LOAD_PERF] stage=loadContent elapsed_ms=%1 id=%2 cache=hit")
                                     .arg(timer.elapsed())
                                     .arg(id);
        return body;
    }

    const std::optional<ExerciseMeta> meta = metaById(id);
    if (!meta) {
        lastError = QStringLiteral("Unknown exercise id: %1").arg(id);
        return std::nullopt;
    }
    const QString path = resolveDatPath(*meta);
    QByteArray bytes;
    const AssetRead read =
        staysInsideItsFolder(meta->filename) ? readExerciseAsset(path, &bytes) : AssetRead::NotAnAsset;
    if (read == AssetRead::NotAnAsset) {
        lastError = QStringLiteral("Missing exercise asset: %1").arg(path);
        qWarning().noquote() << QStringLiteral("[ExerciseCatalog] missing dat path=%1 id=%2").arg(path, id);
        return std::nullopt;
    }
    const std::optional<QString> body =
        read == AssetRead::Read ? decryptExerciseBytes(bytes) : std::optional<QString>();
    if (!body) {
        lastError = QStringLiteral("Could not decrypt exercise: %1").arg(id);
        qWarning().noquote()
            << QStringLiteral("[ExerciseCatalog] decrypt failed path=%1 id=%2").arg(path, id);
        return std::nullopt;
    }
    touchCache(id, *body);
    if (timing)
        qInfo().noquote() << QStringLiteral(
                                 "[EXERCISE_LOAD_PERF] stage=loadContent elapsed_ms=%1 id=%2 cache=miss")
                                 .arg(timer.elapsed())
                                 .arg(id);
    return body;
}

std::optional<QString> ExerciseCatalog::appendUserExercise(const QString &userExerciseDir,
                                                           const QString &language, const QString &title,
                                                           const QString &body)
{
    const QString languageKey = exerciseNormalizeLanguageKey(language);
    const QDir folder(QDir(userExerciseDir).absolutePath());
    QDir().mkpath(folder.absolutePath());

    // Earlier user entries are carried over into the rewritten manifest. When
    // the manifest exists but cannot be read, rewriting it would drop them all,
    // so the append is refused and the manifest left as it is.
    const QString manifestPath = folder.filePath(kManifestName);
    QList<ExerciseMeta> userEntries;
    if (QFileInfo::exists(manifestPath)) {
        QString readError;
        const std::optional<QList<ExerciseMeta>> earlier =
            readManifestEntries(manifestPath, true, &readError);
        if (!earlier) {
            lastError = QStringLiteral("Failed to update user manifest.");
            qWarning().noquote()
                << QStringLiteral("[ExerciseCatalog] user manifest kept unchanged: %1").arg(readError);
            return std::nullopt;
        }
        userEntries = *earlier;
    }

    // The next number follows every id of the language in the catalog and the
    // user manifest, and every .dat file already in the language folder, so
    // that an unlisted file is never overwritten.
    const QString prefix = exerciseStableIdPrefixForLanguage(languageKey) + QLatin1Char('_');
    const QString languageFolder = exerciseLanguageFolderName(languageKey);
    int highest = 0;
    for (const QList<ExerciseMeta> *list : {&entries, &userEntries}) {
        for (const ExerciseMeta &meta : *list) {
            if (meta.language == languageKey)
                highest = qMax(highest, stableIdNumber(meta.id, prefix));
        }
    }
    const QDir datFolder(folder.filePath(languageFolder));
    const QStringList existing =
        datFolder.entryList({prefix + QStringLiteral("*.dat")},
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : existing)
        highest = qMax(highest, stableIdNumber(name.chopped(4), prefix));
    // One past the largest number would wrap around to an id already taken
    // and overwrite that exercise's file.
    if (highest == std::numeric_limits<int>::max()) {
        lastError = QStringLiteral("No exercise id is left after %1.")
                        .arg(exerciseMakeStableId(languageKey, highest));
        return std::nullopt;
    }
    const QString id = exerciseMakeStableId(languageKey, highest + 1);

    const QString relativeName = QStringLiteral("%1/%2.dat").arg(languageFolder, id);
    if (!encryptExercisePayloadToFile(folder.filePath(relativeName), id, title, body)) {
        lastError = QStringLiteral("Failed to encrypt user exercise.");
        return std::nullopt;
    }

    ExerciseMeta meta;
    meta.id = id;
    meta.title = title;
    meta.language = languageKey;
    meta.filename = relativeName;
    meta.isUser = true;
    userEntries.append(meta);

    if (!writeManifest(manifestPath, userEntries)) {
        lastError = QStringLiteral("Failed to update user manifest.");
        return std::nullopt;
    }
    entries.append(meta);
    return id;
}

void ExerciseCatalog::setContentCacheCapacity(int capacity)
{
    contentCacheCapacity = capacity <= 0 ? 1 : capacity;
    evictCacheIfNeeded();
}

bool ExerciseCatalog::loadManifestFile(const QString &manifestPath, bool isUser)
{
    const std::optional<QList<ExerciseMeta>> read = readManifestEntries(manifestPath, isUser, &lastError);
    if (!read)
        return false;
    entries.append(*read);
    return true;
}

std::optional<QString> ExerciseCatalog::decryptDatFile(const QString &datPath) const
{
    return decryptExerciseFile(datPath);
}

void ExerciseCatalog::touchCache(const QString &id, const QString &body)
{
    contentCache.insert(id, body);
    lruOrder.removeAll(id);
    lruOrder.append(id);
    evictCacheIfNeeded();
}

void ExerciseCatalog::evictCacheIfNeeded()
{
    while (lruOrder.size() > contentCacheCapacity)
        contentCache.remove(lruOrder.takeFirst());
}
