#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One catalog entry.
struct ExerciseMeta
{
    QString id;       // trimmed; unique by convention only
    QString title;    // as stored
    QString language; // normalised language key
    QString filename; // .dat path relative to its manifest's folder (or absolute), '/' separated
    bool isUser = false;
};

// The exercises of the program's exercise folder and of the user exercise
// folder, each listed by its manifest.json, with a small least-recently-used
// cache of decrypted bodies. Failures are values; the reason is in lastError.
// Not for use from two threads.
struct ExerciseCatalog
{
    QString rootDir;
    QString userDir;
    QList<ExerciseMeta> entries; // program entries, then user entries, each in manifest order
    bool loaded = false;
    QString lastError;
    // Set by load when the user manifest exists but cannot be read at all
    // (its text, as in lastError): the user's exercises are then not listed
    // although they are there. Empty otherwise.
    QString userListError;
    int contentCacheCapacity = 5;
    QStringList lruOrder; // least recently used first
    QHash<QString, QString> contentCache;

    // Reads both manifests; false when the program manifest is missing or
    // unreadable or when no entry results. In the user folder it first puts
    // right what a crash or a damaged disk left: temporaries of an interrupted
    // write are removed, a manifest that no longer parses is kept aside and
    // rebuilt from the exercise files, an exercise file it lacks is adopted.
    // A user manifest that cannot be read at all is skipped (userListError).
    bool load(const QString &exerciseDir, const QString &userExerciseDir);

    QList<ExerciseMeta> entriesForLanguage(const QString &language) const;
    std::optional<ExerciseMeta> metaById(const QString &id) const;
    QString resolveDatPath(const ExerciseMeta &meta) const;
    std::optional<QString> datPathForExerciseId(const QString &id) const;

    // The decrypted body, from the cache or the entry's .dat file.
    std::optional<QString> loadContent(const QString &id);

    // Stores a new user exercise (its .dat file and the user manifest, each
    // replaced atomically) and answers its id. An existing user manifest that
    // cannot be read is never overwritten: the append fails instead.
    std::optional<QString> appendUserExercise(const QString &userExerciseDir, const QString &language,
                                              const QString &title, const QString &body);

    void setContentCacheCapacity(int capacity);
    bool loadManifestFile(const QString &manifestPath, bool isUser);
    std::optional<QString> decryptDatFile(const QString &datPath) const;
    void touchCache(const QString &id, const QString &body);
    void evictCacheIfNeeded();
};
