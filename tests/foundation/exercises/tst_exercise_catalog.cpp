/*
 * Tests the exercise catalog against real files: how it reads the program and user manifests,
 * finds and decrypts exercise bodies, keeps recent ones in memory, and adds the user's own texts.
 * Each test builds a program folder, and often a user folder, loads a catalog from them, and then
 * checks the entries, the error texts and what is left on disk. The file helpers make manifests
 * and encrypted exercise files, including damaged ones. Expected warnings must be announced before
 * the call that prints them, since Qt Test fails a test whose announced message never comes.
 */
#include "foundation/exercise_catalog.h"
#include "foundation/exercise_content_crypto.h"
#include "foundation/exercise_id_utils.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates missing parent folders and replaces what the file held. A failed check marks the test as
// failed but by default returns only from this helper, so the caller goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives the same empty result as an empty file, so tests that care
// about the difference also check that the file exists or compare with known bytes.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Puts the JSON into the encrypted form that the catalog reads from .dat files. Returns empty
// bytes if that fails, so the test then fails later, when the body is read.
QByteArray encryptedPayload(const QByteArray &payloadJson)
{
    QByteArray file;
    if (!ExerciseContentCrypto::protectUtf8Payload(payloadJson.toStdString(), &file))
        return QByteArray();
    return file;
}

// The id doubles as the title, so use this only where the title does not matter.
QByteArray payload(const QString &id, const QString &content)
{
    return QJsonDocument(QJsonObject{{"id", id}, {"title", id}, {"content", content}})
        .toJson(QJsonDocument::Compact);
}

// A manifest listing the given ids, languages taken from their prefixes.
QByteArray manifestOf(const QStringList &ids)
{
    QJsonArray items;
    for (const QString &id : ids) {
        // An id without a known prefix counts as English. No file name is given, so the catalog
        // has to build it from the language and the id.
        const QString language = id.startsWith("hi_")   ? "hindi"
                                 : id.startsWith("mr_") ? "marathi"
                                                        : "english";
        items.append(QJsonObject{{"id", id}, {"title", "Title " + id}, {"language", language}});
    }
    return QJsonDocument(QJsonObject{{"version", 1}, {"exercises", items}}).toJson();
}

// Valid JSON that is not an object gives an error message ending in Qt's text for "no error".
// Asking Qt for that text keeps the expectation independent of its exact wording.
QString noErrorText()
{
    QJsonParseError noError{};
    noError.error = QJsonParseError::NoError;
    return noError.errorString();
}

// Keeps order and duplicates, so one comparison checks which entries there are and how they are
// sorted.
QStringList idsOf(const QList<ExerciseMeta> &metas)
{
    QStringList ids;
    for (const ExerciseMeta &meta : metas)
        ids.append(meta.id);
    return ids;
}

} // namespace

class TestExerciseCatalog : public QObject
{
    Q_OBJECT

private:
    // Shared by the whole run and deleted with the test object; init() gives every test and data
    // row its own folder inside it.
    QTemporaryDir m_dir;
    QString m_program;
    // Only the path is set by init(). The folder does not exist until a test or the catalog
    // creates it, so many tests start without any user data.
    QString m_user;

    // English program exercises with the given ids and bodies "body of <id>".
    void makeProgramExercises(const QStringList &ids)
    {
        // Every body goes into the english folder, so pass only ids that manifestOf() lists as
        // English; a "hi_" id would be listed under hindi and its file not found.
        writeBytes(m_program + "/manifest.json", manifestOf(ids));
        for (const QString &id : ids)
            writeBytes(m_program + "/english/" + id + ".dat", encryptedPayload(payload(id, "body of " + id)));
    }

private slots:
    // Qt Test runs this before each test function and again before each data row.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The row "no exercises key" of loadFailures gets the folder
        // "loadFailures_no_exercises_key"; a test without rows just ends in "_". Rows of one test
        // whose names differ only in punctuation would share a folder, so keep row names distinct
        // in letters or digits.
        const QString case_ =
            QTest::currentTestFunction() + QString("_") +
            QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]"), "_");
        m_program = m_dir.filePath(case_ + "/exercises");
        m_user = m_dir.filePath(case_ + "/user_exercises");
        QVERIFY(QDir().mkpath(m_program));
        // Clears what a failed timing test may have left set, since that test removes the variable
        // only on its last line.
        qunsetenv("KL_EXERCISE_LOAD_PERF");
    }

    void languageHelpers_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("english with blanks") << " English "
                                             << "english"
                                             << "english"
                                             << "en";
        QTest::newRow("HINDI") << "HINDI"
                               << "hindi"
                               << "hindi"
                               << "hi";
        QTest::newRow("marathi, trailing blank") << "Marathi "
                                                 << "marathi"
                                                 << "marathi"
                                                 << "mr";
        // An unknown language keeps its own normalized key but borrows the English folder and id
        // prefix.
        QTest::newRow("other language") << "Tamil"
                                        << "tamil"
                                        << "english"
                                        << "en";
        QTest::newRow("empty") << ""
                               << ""
                               << "english"
                               << "en";
    }

    void languageHelpers()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, folder);
        QFETCH(QString, prefix);
        QCOMPARE(exerciseNormalizeLanguageKey(language), key);
        QCOMPARE(exerciseLanguageFolderName(language), folder);
        QCOMPARE(exerciseStableIdPrefixForLanguage(language), prefix);
    }

    void stableIds_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("id");
        // exerciseMakeStableId through a number, then the string forms.
        QTest::newRow("en_007") << "english" << QJsonValue(7) << "en_007";
        QTest::newRow("hi_042") << "Hindi" << QJsonValue(42) << "hi_042";
        // Numbers are padded to at least three digits, and longer ones are not cut.
        QTest::newRow("en_1234") << "english" << QJsonValue(1234) << "en_1234";
        // The fraction is dropped, not rounded: 12.9 becomes 12 and then "012".
        QTest::newRow("number cut") << "marathi" << QJsonValue(12.9) << "mr_012";
        QTest::newRow("string trimmed, lowered") << "english" << QJsonValue(" EN_001 ") << "en_001";
        // Each run of other characters becomes one underscore: the two blanks, the hyphen and the
        // exclamation mark give one each. The one at the end stays.
        QTest::newRow("runs replaced") << "english" << QJsonValue("My  Text-1!") << "my_text_1_";
        QTest::newRow("only other characters") << "english" << QJsonValue("!!") << "_";
        // Nothing is left after trimming, so the fallback number 9, passed by the test below, is
        // used with the language's prefix.
        QTest::newRow("blank string: fallback") << "hindi" << QJsonValue("   ") << "hi_009";
        QTest::newRow("bool: fallback") << "english" << QJsonValue(true) << "en_009";
        QTest::newRow("null: fallback") << "english" << QJsonValue() << "en_009";
    }

    void stableIds()
    {
        QFETCH(QString, language);
        QFETCH(QJsonValue, value);
        QFETCH(QString, id);
        QCOMPARE(exerciseSanitizeStableIdFromJsonValue(language, value, 9), id);
        // Only whole numbers can be passed on as an int. For 12.9 toInt() returns 0, which differs
        // from the value, so that row skips the direct call.
        if (value.isDouble() && value.toDouble() == value.toInt())
            QCOMPARE(exerciseMakeStableId(language, value.toInt()), id);
    }

    void readsManifestEntries()
    {
        // Starts with a UTF-8 byte order mark, which must not upset the parser. Of the seven
        // items, three survive: the number id, the empty title, the missing language and the plain
        // string are each dropped without failing the load.
        const QByteArray manifest = "\xEF\xBB\xBF"
                                    R"({"version": 1, "exercises": [
            {"id": " en_001 ", "language": " English ", "title": "A"},
            {"id": "hi_002", "language": "Hindi", "title": " B ", "filename": " hindi\\hi_002.dat "},
            {"id": 3, "language": "english", "title": "number id"},
            {"id": "en_004", "language": "english", "title": ""},
            {"id": "en_005", "title": "no language"},
            "not an object",
            {"id": "en_001", "language": "english", "title": "duplicate", "filename": "/abs/en_001.dat"}
        ]})";
        writeBytes(m_program + "/manifest.json", manifest);
        ExerciseCatalog catalog;
        QVERIFY(catalog.load(m_program, QString()));
        QVERIFY(catalog.loaded);
        QCOMPARE(catalog.rootDir, QDir(m_program).absolutePath());
        QVERIFY(catalog.userDir.isEmpty());
        // Both items with the id "en_001" stay in the list; only lookup by id has to choose
        // between them.
        QCOMPARE(idsOf(catalog.entries), QStringList({"en_001", "hi_002", "en_001"}));

        const ExerciseMeta first = catalog.entries.at(0);
        QCOMPARE(first.language, QString("english"));
        QCOMPARE(first.title, QString("A"));
        QCOMPARE(first.filename, QString("english/en_001.dat"));
        QVERIFY(!first.isUser);
        // The blanks around the file name are removed and the backslash becomes a slash, whereas
        // the title below keeps its blanks.
        QCOMPARE(catalog.entries.at(1).filename, QString("hindi/hi_002.dat"));
        QCOMPARE(catalog.entries.at(1).title, QString(" B "));

        // The first of duplicate ids wins; an absolute file name stays as it is.
        QCOMPARE(catalog.metaById("en_001")->title, QString("A"));
        // Lookup by id is case-sensitive, although languages are compared without regard to case.
        QVERIFY(!catalog.metaById("EN_001"));
        QCOMPARE(catalog.resolveDatPath(catalog.entries.at(2)), QString("/abs/en_001.dat"));
        QCOMPARE(*catalog.datPathForExerciseId("hi_002"), QDir(m_program).filePath("hindi/hi_002.dat"));
        QVERIFY(!catalog.datPathForExerciseId("en_999"));
    }

    void loadFailures_data()
    {
        QTest::addColumn<QByteArray>("manifest"); // empty: no manifest at all
        QTest::addColumn<bool>("asFolder");
        QTest::addColumn<QString>("error"); // %1: the manifest path

        QTest::newRow("missing") << QByteArray() << false
                                 << "Missing exercises/manifest.json beside application.";
        // A folder named manifest.json exists but cannot be opened as a file, which separates
        // "unreadable" from "missing".
        QTest::newRow("unreadable") << QByteArray() << true << "Could not read manifest: %1";
        // An array is valid JSON, so the parser itself reports no error; the catalog still refuses
        // it because the top level must be an object.
        QTest::newRow("array") << QByteArray("[]") << false << "Invalid manifest JSON (%1): " + noErrorText();
        QTest::newRow("no exercises key")
            << QByteArray("{\"version\": 1}") << false << "Exercise catalog contains no entries.";
        QTest::newRow("exercises not an array")
            << QByteArray("{\"exercises\": {}}") << false << "Exercise catalog contains no entries.";
    }

    void loadFailures()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(bool, asFolder);
        QFETCH(QString, error);
        const QString path = QDir(m_program).filePath("manifest.json");
        if (asFolder)
            QVERIFY(QDir().mkpath(path));
        else if (!manifest.isEmpty())
            writeBytes(path, manifest);

        ExerciseCatalog catalog;
        QVERIFY(!catalog.load(m_program, m_user));
        QVERIFY(!catalog.loaded);
        // The path is filled in only where the text has a place for it, since arg() prints a Qt
        // warning when there is none.
        QCOMPARE(catalog.lastError, error.contains("%1") ? error.arg(path) : error);
    }

    void brokenJsonNamesTheParserError()
    {
        const QString path = QDir(m_program).filePath("manifest.json");
        writeBytes(path, "{\"exercises\": [");
        ExerciseCatalog catalog;
        QVERIFY(!catalog.load(m_program, QString()));
        const QString prefix = QString("Invalid manifest JSON (%1): ").arg(path);
        // The words after the prefix come from Qt's parser and may change, so the test only asks
        // that there are some.
        QVERIFY2(catalog.lastError.startsWith(prefix) && catalog.lastError.size() > prefix.size(),
                 qPrintable(catalog.lastError));
    }

    void userManifestJoinsAfterProgramEntries()
    {
        // The languages are mixed on purpose: picking out Hindi must keep the manifest order, with
        // the user's entries after the program's.
        writeBytes(m_program + "/manifest.json", manifestOf({"hi_001", "en_001", "hi_002"}));
        writeBytes(m_user + "/manifest.json", manifestOf({"hi_003", "en_002"}));
        ExerciseCatalog catalog;
        QVERIFY(catalog.load(m_program, m_user));
        QVERIFY(catalog.lastError.isEmpty());

        const QList<ExerciseMeta> hindi = catalog.entriesForLanguage(" HINDI");
        QCOMPARE(idsOf(hindi), QStringList({"hi_001", "hi_002", "hi_003"}));
        QVERIFY(!hindi.at(1).isUser);
        QVERIFY(hindi.at(2).isUser);
        // A user entry is resolved against the user folder and a program entry against the program
        // folder, so the isUser flag decides where a relative name leads.
        QCOMPARE(catalog.resolveDatPath(hindi.at(2)), QDir(m_user).absoluteFilePath("hindi/hi_003.dat"));
        QCOMPARE(catalog.resolveDatPath(hindi.at(0)), QDir(m_program).absoluteFilePath("hindi/hi_001.dat"));
    }

    // Goes through four states of the user manifest with one catalog object. The steps build on
    // each other, and each load must replace the entries of the one before rather than add to
    // them.
    void brokenUserManifestIsSkipped()
    {
        writeBytes(m_program + "/manifest.json", manifestOf({"en_001"}));
        writeBytes(m_user + "/manifest.json", "not json");
        ExerciseCatalog catalog;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^\\[ExerciseCatalog\\] damaged user manifest kept as "));
        QVERIFY(catalog.load(m_program, m_user));
        QVERIFY(catalog.loaded);
        QCOMPARE(idsOf(catalog.entries), QStringList({"en_001"}));
        // The load succeeds and still leaves a message in lastError, so callers have to judge by
        // the return value and not by an empty error text.
        QVERIFY(catalog.lastError.startsWith(
            QString("Invalid manifest JSON (%1): ").arg(m_user + "/manifest.json")));
        QCOMPARE(catalog.userListError, QString()); // kept aside and rebuilt: nothing is missing

        // A list that cannot be read at all is left alone, and the catalog
        // says so: the user's exercises are there, only not listed.
        QFile::remove(m_user + "/manifest.json");
        QVERIFY(QDir().mkpath(m_user + "/manifest.json"));
        QVERIFY(catalog.load(m_program, m_user));
        QCOMPARE(idsOf(catalog.entries), QStringList({"en_001"}));
        QCOMPARE(catalog.userListError,
                 QString("Could not read manifest: %1").arg(m_user + "/manifest.json"));
        QVERIFY(QFileInfo(m_user + "/manifest.json").isDir());
        // A FIFO there is no list at all: moved aside, never waited on.
        QVERIFY(QDir(m_user + "/manifest.json").removeRecursively());
        // Opening a FIFO for reading normally waits until somebody opens it for writing. Nobody
        // does here, so a catalog that simply opened the path would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(m_user + "/manifest.json").constData(), 0600), 0);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^\\[ExerciseCatalog\\] damaged user manifest kept as "));
        QVERIFY(catalog.load(m_program, m_user));
        QCOMPARE(catalog.userListError, QString());
        QVERIFY(QFileInfo(m_user + "/manifest.json").isFile()); // rebuilt, from no exercise files
        QVERIFY(QFileInfo::exists(m_user + "/manifest.json.corrupt.bak"));

        // Only the user manifest has entries: loading still succeeds through it.
        writeBytes(m_program + "/manifest.json", "{}");
        writeBytes(m_user + "/manifest.json", manifestOf({"en_002"}));
        QVERIFY(catalog.load(m_program, m_user));
        QCOMPARE(idsOf(catalog.entries), QStringList({"en_002"}));
    }

    void loadContentAndItsErrors()
    {
        // Five good exercises are written first, and all but en_001 are then spoiled, each in its
        // own way.
        makeProgramExercises({"en_001", "en_002", "en_003", "en_004", "en_005"});
        writeBytes(m_program + "/english/en_003.dat", "KLEX garbage that is not an envelope");
        QFile::remove(m_program + "/english/en_002.dat");
        // This one decrypts properly but has no "content" key, so it tests the check on the
        // payload rather than the decryption.
        writeBytes(m_program + "/english/en_004.dat",
                   encryptedPayload(QJsonDocument(QJsonObject{{"id", "en_004"}, {"title", "t"}}).toJson()));
        // The content is a number, and id and title are missing; the key being there is enough for
        // the catalog to accept it.
        writeBytes(m_program + "/english/en_005.dat",
                   encryptedPayload(QJsonDocument(QJsonObject{{"content", 5}}).toJson()));

        ExerciseCatalog catalog;
        QVERIFY(catalog.load(m_program, QString()));
        QCOMPARE(*catalog.loadContent("en_001"), QString("body of en_001"));
        QVERIFY(catalog.lastError.isEmpty());

        QVERIFY(!catalog.loadContent("en_404"));
        QCOMPARE(catalog.lastError, QString("Unknown exercise id: en_404"));

        const QString missing = QDir(m_program).filePath("english/en_002.dat");
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(QString("[ExerciseCatalog] missing dat path=%1 id=en_002").arg(missing)));
        QVERIFY(!catalog.loadContent("en_002"));
        QCOMPARE(catalog.lastError, QString("Missing exercise asset: %1").arg(missing));

        // Bytes that are no envelope and a payload without content end in the same warning and the
        // same error.
        for (const char *id : {"en_003", "en_004"}) {
            const QString path = QDir(m_program).filePath(QString("english/%1.dat").arg(id));
            QTest::ignoreMessage(
                QtWarningMsg,
                qPrintable(QString("[ExerciseCatalog] decrypt failed path=%1 id=%2").arg(path, id)));
            QVERIFY(!catalog.loadContent(id));
            QCOMPARE(catalog.lastError, QString("Could not decrypt exercise: %1").arg(id));
        }

        // A "content" that is not a string still counts as found, as an empty body;
        // success leaves the last error as it was.
        const std::optional<QString> empty = catalog.loadContent("en_005");
        QVERIFY(empty && empty->isEmpty());
        QCOMPARE(catalog.lastError, QString("Could not decrypt exercise: en_004"));
    }

    void onlyRegularFilesInsideTheFolderAreRead_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("filename"); // empty: none in the manifest, made from the id
        QTest::addColumn<QString>("make");     // what to put at the path
        QTest::addColumn<bool>("found");

        // An absolute name is used as it stands, and reading this device never reaches an end, so
        // it has to be turned down before any attempt to read it whole.
        QTest::newRow("device") << "en_001"
                                << "/dev/zero"
                                << "nothing" << false;
        QTest::newRow("FIFO") << "en_001"
                              << "english/pipe.dat"
                              << "fifo" << false;
        QTest::newRow("folder") << "en_001"
                                << "english/folder.dat"
                                << "folder" << false;
        QTest::newRow("larger than any exercise file") << "en_001"
                                                       << "english/big.dat"
                                                       << "big" << false;
        // A valid exercise is written at this path, so its place outside the program folder is the
        // only reason left to refuse it.
        QTest::newRow("dot-dot in the file name") << "en_001"
                                                  << "../outside.dat"
                                                  << "exercise" << false;
        // The name built from this id is "english/../../outside.dat", which also leads to the
        // folder above the program folder.
        QTest::newRow("dot-dot in the id") << "../../outside" << QString() << "exercise" << false;
        // The path contains dot-dot but ends up inside the program folder, so refusing every name
        // with dots in it would fail this row.
        QTest::newRow("dot-dot that stays inside") << "en_001"
                                                   << "english/../english/en_001.dat"
                                                   << "exercise" << true;
    }

    void onlyRegularFilesInsideTheFolderAreRead()
    {
        QFETCH(QString, id);
        QFETCH(QString, filename);
        QFETCH(QString, make);
        QFETCH(bool, found);

        QJsonObject item{{"id", id}, {"title", "T"}, {"language", "english"}};
        if (!filename.isEmpty())
            item.insert("filename", filename);
        writeBytes(m_program + "/manifest.json",
                   QJsonDocument(QJsonObject{{"exercises", QJsonArray{item}}}).toJson());
        const QString relative = filename.isEmpty() ? "english/" + id + ".dat" : filename;
        // filePath() returns an absolute name unchanged, so the device row expects "/dev/zero"
        // itself in the messages.
        const QString path = QDir(m_program).filePath(relative);
        // The FIFO call does not create parent folders, and a path through "english/.." can only
        // be followed if that folder exists.
        QVERIFY(QDir().mkpath(m_program + "/english"));
        if (make == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (make == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (make == "big") {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly));
            // One byte over the limit, set through the file length so that no content has to be
            // written.
            QVERIFY(big.resize(static_cast<qint64>(ExerciseContentCrypto::kMaxFileSize) + 1));
        } else if (make == "exercise") {
            writeBytes(path, encryptedPayload(payload(id, "body of " + id)));
        }

        ExerciseCatalog catalog;
        QVERIFY(catalog.load(m_program, QString()));
        if (found) {
            QCOMPARE(catalog.loadContent(id), std::optional<QString>("body of " + id));
            return;
        }
        // A refused path is reported exactly like a missing file, so the message does not tell the
        // two apart.
        QTest::ignoreMessage(
            QtWarningMsg, qPrintable(QString("[ExerciseCatalog] missing dat path=%1 id=%2").arg(path, id)));
        QVERIFY(!catalog.loadContent(id));
        QCOMPARE(catalog.lastError, QString("Missing exercise asset: %1").arg(path));
        // The FIFO, folder and oversized rows go on to call decryptDatFile() directly, because it
        // must refuse them even when it is not reached through loadContent().
        if (make == "nothing" || make == "exercise")
            return;
        QVERIFY(!catalog.decryptDatFile(path));
    }

    void leastRecentlyUsedBodiesAreEvicted_data()
    {
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("cached");
        QTest::newRow("sixth evicts the first")
            << QStringList({"en_001", "en_002", "en_003", "en_004", "en_005", "en_006"})
            << QStringList({"en_002", "en_003", "en_004", "en_005", "en_006"});
        // After five requests the order is 1, 2, 3, 4, 5. Asking for en_001 again makes it 2, 3,
        // 4, 5, 1, so en_006 pushes out en_002 instead of en_001.
        QTest::newRow("a hit renews the first")
            << QStringList({"en_001", "en_002", "en_003", "en_004", "en_005", "en_001", "en_006"})
            << QStringList({"en_003", "en_004", "en_005", "en_001", "en_006"});
    }

    void leastRecentlyUsedBodiesAreEvicted()
    {
        QFETCH(QStringList, requests);
        QFETCH(QStringList, cached);
        const QStringList ids({"en_001", "en_002", "en_003", "en_004", "en_005", "en_006"});
        makeProgramExercises(ids);
        ExerciseCatalog catalog;
        QVERIFY(catalog.load(m_program, QString()));
        QCOMPARE(catalog.contentCacheCapacity, 5);
        for (const QString &id : requests)
            QCOMPARE(*catalog.loadContent(id), "body of " + id);
        // lruOrder runs from the least to the most recently used id, so the next one to be evicted
        // stands first.
        QCOMPARE(catalog.lruOrder, cached);

        // With the files gone, cached bodies are still served; evicted ones must be read again and fail.
        for (const QString &id : ids)
            QVERIFY(QFile::remove(QString("%1/english/%2.dat").arg(m_program, id)));
        // The hits in this loop change the order again. It ends with en_006, which is cached in
        // both rows, so that id is the most recent afterwards; failed reads must not push anything
        // out.
        for (const QString &id : ids) {
            if (cached.contains(id)) {
                QCOMPARE(*catalog.loadContent(id), "body of " + id);
            } else {
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("missing dat path=.* id=" + id));
                QVERIFY(!catalog.loadContent(id));
            }
        }

        // A capacity of 0 is raised to 1, and shrinking takes effect at once: only the most recent
        // body stays, in the order list and in the cache alike.
        catalog.setContentCacheCapacity(0);
        QCOMPARE(catalog.contentCacheCapacity, 1);
        QCOMPARE(catalog.lruOrder, QStringList({cached.last()}));
        QCOMPARE(catalog.contentCache.keys(), QStringList({cached.last()}));
    }

    void timingLinesWhenAskedFor()
    {
        makeProgramExercises({"en_001"});
        ExerciseCatalog catalog;
        // The catalog is loaded before the variable is set, so only the lines from loadContent()
        // matter here.
        QVERIFY(catalog.load(m_program, QString()));
        qputenv("KL_EXERCISE_LOAD_PERF", "0"); // any value switches timing on
        QTest::ignoreMessage(
            QtInfoMsg,
            QRegularExpression(
                "^\\[EXERCISE_LOAD_PERF\\] stage=loadContent elapsed_ms=\\d+ id=en_001 cache=miss$"));
        QVERIFY(catalog.loadContent("en_001"));
        // The second request for the same id is answered from memory and must say so. The elapsed
        // time varies, so the pattern accepts any number of digits.
        QTest::ignoreMessage(
            QtInfoMsg,
            QRegularExpression(
                "^\\[EXERCISE_LOAD_PERF\\] stage=loadContent elapsed_ms=\\d+ id=en_001 cache=hit$"));
        QVERIFY(catalog.loadContent("en_001"));
        qunsetenv("KL_EXERCISE_LOAD_PERF");
    }

    void appendNumbersNewIds_data()
    {
        QTest::addColumn<QStringList>("programIds");
        QTest::addColumn<QStringList>("userIds");
        QTest::addColumn<QStringList>("strayFiles"); // in the user folder, listed nowhere
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("file");

        QStringList fifty;
        for (int i = 1; i <= 50; ++i)
            fifty << exerciseMakeStableId("english", i);
        // The new number is the highest one in use for that language plus one, here 50 + 1.
        QTest::newRow("after program en_050") << fifty << QStringList() << QStringList() << "English"
                                              << "en_051"
                                              << "english/en_051.dat";
        // Each language counts on its own, so fifty English exercises still leave 1 for the first
        // Hindi one.
        QTest::newRow("first hindi") << fifty << QStringList() << QStringList() << "hindi"
                                     << "hi_001"
                                     << "hindi/hi_001.dat";
        QTest::newRow("marathi with a blank") << fifty << QStringList() << QStringList() << "Marathi "
                                              << "mr_001"
                                              << "marathi/mr_001.dat";
        // An id counts only if digits alone follow the prefix; with neither of these counting,
        // numbering starts at 1.
        QTest::newRow("en_7x and en_ do not count")
            << QStringList({"en_7x", "en_"}) << QStringList() << QStringList() << "english"
            << "en_001"
            << "english/en_001.dat";
        QTest::newRow("en_1000 counts")
            << QStringList({"en_7x", "en_1000"}) << QStringList() << QStringList() << "english"
            << "en_1001"
            << "english/en_1001.dat";
        // Program and user ids are taken together: the larger of 2 and 9 gives 10. The Hindi 20
        // plays no part.
        QTest::newRow("user ids count")
            << QStringList({"en_002"}) << QStringList({"en_009", "hi_020"}) << QStringList() << "english"
            << "en_010"
            << "english/en_010.dat";
        // The highest of 2, 3 and the unlisted file's 12 decides, so the new file cannot land on
        // one that is already there.
        QTest::newRow("a stray .dat number is not reused")
            << QStringList({"en_002"}) << QStringList({"en_003"}) << QStringList({"english/en_012.dat"})
            << "english"
            << "en_013"
            << "english/en_013.dat";
    }

    void appendNumbersNewIds()
    {
        QFETCH(QStringList, programIds);
        QFETCH(QStringList, userIds);
        QFETCH(QStringList, strayFiles);
        QFETCH(QString, language);
        QFETCH(QString, id);
        QFETCH(QString, file);

        writeBytes(m_program + "/manifest.json", manifestOf(programIds));
        if (!userIds.isEmpty())
            writeBytes(m_user + "/manifest.json", manifestOf(userIds));
        for (const QString &stray : strayFiles)
            writeBytes(m_user + "/" + stray, "someone else's bytes");

        ExerciseCatalog catalog;
        QVERIFY(catalog.load(m_program, m_user));
        const int before = catalog.entries.size();
        QCOMPARE(catalog.appendUserExercise(m_user, language, "My text", "Typed body."),
                 std::optional<QString>(id));

        // The file holds the payload, compact with sorted keys.
        std::string text;
        QVERIFY(ExerciseContentCrypto::unprotectToUtf8(readBytes(m_user + "/" + file), &text));
        // QJsonObject sorts its keys, so the exact bytes can be compared whatever order the
        // catalog inserts them in.
        QCOMPARE(QByteArray::fromStdString(text),
                 QString(R"({"content":"Typed body.","id":"%1","title":"My text"})").arg(id).toUtf8());
        for (const QString &stray : strayFiles)
            QCOMPARE(readBytes(m_user + "/" + stray), QByteArray("someone else's bytes"));

        // The manifest keeps the earlier user entries and adds the new one.
        const QJsonObject manifest = QJsonDocument::fromJson(readBytes(m_user + "/manifest.json")).object();
        QCOMPARE(manifest.value("version").toInt(), 1);
        const QJsonArray items = manifest.value("exercises").toArray();
        // The stray file is not a readable exercise, so it blocks its number without appearing in
        // the list.
        QCOMPARE(items.size(), userIds.size() + 1);
        const QJsonObject added = items.last().toObject();
        // The language is stored in normalized form, so "Marathi " is written as "marathi", and
        // the file name is relative to the user folder.
        QCOMPARE(added, QJsonObject({{"id", id},
                                     {"title", "My text"},
                                     {"language", exerciseNormalizeLanguageKey(language)},
                                     {"filename", file},
                                     {"user", 1}}));

        // The open catalog knows the new exercise at once, without another load.
        QCOMPARE(catalog.entries.size(), before + 1);
        QCOMPARE(catalog.entries.last().id, id);
        QVERIFY(catalog.entries.last().isUser);
        QCOMPARE(*catalog.loadContent(id), QString("Typed body."));

        // A fresh catalog has nothing in memory, so this shows that the manifest and the exercise
        // file alone are enough to bring the text back.
        ExerciseCatalog reloaded;
        QVERIFY(reloaded.load(m_program, m_user));
        QCOMPARE(reloaded.entries.size(), before + 1);
        QCOMPARE(*reloaded.loadContent(id), QString("Typed body."));
    }

    void appendNeverWrapsPastTheLargestNumber_data()
    {
        QTest::addColumn<bool>("listed"); // in the program manifest, else a stray file only
        QTest::newRow("stray file") << false;
        QTest::newRow("program entry") << true;
    }

    void appendNeverWrapsPastTheLargestNumber()
    {
        QFETCH(bool, listed);
        // 2147483647 is the largest 32-bit signed integer, so adding one to find the next id would
        // overflow.
        writeBytes(m_program + "/manifest.json",
                   manifestOf(listed ? QStringList({"en_001", "en_2147483647"}) : QStringList({"en_001"})));
        const QString last = m_user + "/english/en_2147483647.dat";
        if (!listed)
            writeBytes(last, "someone else's bytes");

        ExerciseCatalog catalog;
        QVERIFY(catalog.load(m_program, m_user));
        const int before = catalog.entries.size();
        // Two tries: a wrapped number would give both the same id, the second
        // overwriting the first one's file.
        for (const char *title : {"First", "Second"}) {
            QVERIFY(!catalog.appendUserExercise(m_user, "english", title, "B"));
            QCOMPARE(catalog.lastError, QString("No exercise id is left after en_2147483647."));
        }
        // A refused append leaves everything as it was: no entry in memory, no manifest and no new
        // file in the language folder.
        QCOMPARE(catalog.entries.size(), before);
        QVERIFY(!QFileInfo::exists(m_user + "/manifest.json"));
        // In the program entry row nothing has been written to the user folder; listing a folder
        // that does not exist gives an empty list.
        QCOMPARE(QDir(m_user + "/english").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 listed ? QStringList() : QStringList({"en_2147483647.dat"}));
        if (!listed)
            QCOMPARE(readBytes(last), QByteArray("someone else's bytes"));

        // Other languages are not affected.
        QCOMPARE(catalog.appendUserExercise(m_user, "hindi", "T", "B"), std::optional<QString>("hi_001"));
    }

    void appendReplacesTheManifestInOneStep()
    {
        writeBytes(m_program + "/manifest.json", manifestOf({"en_001"}));
        const QString manifestPath = m_user + "/manifest.json";
        writeBytes(manifestPath, manifestOf({"en_002"}));
        const QByteArray before = readBytes(manifestPath);
        // A second name for the old manifest: writing in place would change it too.
        const QString oldName = m_user + "/old-manifest-link";
        QCOMPARE(::link(QFile::encodeName(manifestPath).constData(), QFile::encodeName(oldName).constData()),
                 0);

        ExerciseCatalog catalog;
        QVERIFY(catalog.load(m_program, m_user));
        // The highest number is 2, which is known from the user manifest alone, since en_002 has
        // no exercise file.
        QCOMPARE(catalog.appendUserExercise(m_user, "english", "T", "B"), std::optional<QString>("en_003"));

        // The old name still leads to the old bytes, so the new list was written as a separate
        // file and then took over the name. A reader sees either the old list or the new one,
        // never half of one.
        QCOMPARE(readBytes(oldName), before);
        QCOMPARE(
            QJsonDocument::fromJson(readBytes(manifestPath)).object().value("exercises").toArray().size(), 2);
        // Nothing but the results is left behind.
        QCOMPARE(QDir(m_user).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({"english", "manifest.json", "old-manifest-link"}));
        // Hidden names are included in both listings, so a leftover temporary file would show up
        // even if its name began with a dot.
        QCOMPARE(QDir(m_user + "/english").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"en_003.dat"}));
    }

    void appendNeverOverwritesAnUnreadableManifest_data()
    {
        QTest::addColumn<QByteArray>("manifest"); // empty: a folder stands in its place
        QTest::newRow("broken JSON") << QByteArray("{\"exercises\": [{\"id\": \"en_001\"");
        QTest::newRow("JSON array") << QByteArray("[{\"id\": \"en_001\"}]");
        QTest::newRow("not a file") << QByteArray();
    }

    void appendNeverOverwritesAnUnreadableManifest()
    {
        QFETCH(QByteArray, manifest);
        writeBytes(m_program + "/manifest.json", manifestOf({"en_001"}));
        const QString manifestPath = m_user + "/manifest.json";
        if (manifest.isEmpty())
            QVERIFY(QDir().mkpath(manifestPath));
        else
            writeBytes(manifestPath, manifest);

        // load() is left out on purpose: it would move a damaged list aside and rebuild it, and
        // the append would never meet the damaged one.
        ExerciseCatalog catalog;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^\\[ExerciseCatalog\\] user manifest kept unchanged: "));
        QVERIFY(!catalog.appendUserExercise(m_user, "english", "T", "B"));
        QCOMPARE(catalog.lastError, QString("Failed to update user manifest."));
        QVERIFY(catalog.entries.isEmpty());
        if (manifest.isEmpty())
            QVERIFY(QFileInfo(manifestPath).isDir());
        else
            QCOMPARE(readBytes(manifestPath), manifest);
        // No language folder is left either, so a failed append does not leave behind an exercise
        // that no list mentions.
        QVERIFY(!QFileInfo::exists(m_user + "/english"));
    }

    // What a crash or a damaged disk leaves in the user folder is put right at
    // the next load: a list cut short is rebuilt from the exercise files (the
    // damaged one kept aside), an exercise file the list lacks is adopted, and
    // the temporaries of an interrupted write are removed.
    void userFolderIsPutRightAtLoad_data()
    {
        // "-" stands for no file, so that the column has a value of its own for that case.
        QTest::addColumn<QByteArray>("manifest"); // "-": none at all
        const QByteArray listed = manifestOf({"en_051"});
        // Half of the bytes is no longer valid JSON, so en_051 can only come back through its
        // exercise file.
        QTest::newRow("list cut short") << listed.left(listed.size() / 2);
        QTest::newRow("exercise file missing from the list") << listed;
        QTest::newRow("no list yet") << QByteArray("-");
    }

    void userFolderIsPutRightAtLoad()
    {
        QFETCH(QByteArray, manifest);
        makeProgramExercises({"en_001"});
        const QString manifestPath = m_user + "/manifest.json";
        if (manifest != "-")
            writeBytes(manifestPath, manifest);
        // Like payload(), but with a title of its own, to show that an adopted exercise takes its
        // title from inside the file and not from its id.
        const auto userExercise = [](const QString &id, const QString &title) {
            return encryptedPayload(
                QJsonDocument(QJsonObject{{"id", id}, {"title", title}, {"content", "body of " + id}})
                    .toJson(QJsonDocument::Compact));
        };
        writeBytes(m_user + "/english/en_051.dat", userExercise("en_051", "Title en_051"));
        writeBytes(m_user + "/english/en_052.dat", userExercise("en_052", "My own passage"));
        writeBytes(m_user + "/hindi/hi_001.dat", userExercise("hi_001", "Hindi passage"));
        writeBytes(m_user + "/english/en_053.dat", "not an exercise file"); // left alone, not listed
        writeBytes(m_user + "/manifest.json.Ab12Cd", "half a list");        // an interrupted write
        writeBytes(m_user + "/english/en_054.dat.Xy34Zw", "half a file");

        // True only for the list cut short; a missing list is no damage, so it gives neither a
        // warning nor a backup copy.
        const bool damaged = manifest != "-" && manifest != manifestOf({"en_051"});
        if (damaged)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^\\[ExerciseCatalog\\] damaged user manifest kept as "));
        ExerciseCatalog catalog;
        QVERIFY(catalog.load(m_program, m_user));
        const QList<ExerciseMeta> english = catalog.entriesForLanguage("english");
        // All three rows must end up with the same entries, whatever state the list was in before.
        QCOMPARE(idsOf(english), QStringList({"en_001", "en_051", "en_052"}));
        QCOMPARE(english.at(2).title, QString("My own passage"));
        QVERIFY(english.at(2).isUser);
        QCOMPARE(idsOf(catalog.entriesForLanguage("hindi")), QStringList({"hi_001"}));
        QCOMPARE(catalog.loadContent("en_052"), std::optional<QString>("body of en_052"));

        // The list on disk now names them, and a second load reads it as it is.
        QCOMPARE(
            QJsonDocument::fromJson(readBytes(manifestPath)).object().value("exercises").toArray().size(), 3);
        ExerciseCatalog again;
        QVERIFY(again.load(m_program, m_user));
        QCOMPARE(idsOf(again.entries), idsOf(catalog.entries));

        // The damaged list is kept byte for byte, so whatever it held can still be looked up by
        // hand.
        if (damaged)
            QCOMPARE(readBytes(manifestPath + ".corrupt.bak"), manifest);
        else
            QVERIFY(!QFileInfo::exists(manifestPath + ".corrupt.bak"));
        QVERIFY(!QFileInfo::exists(m_user + "/manifest.json.Ab12Cd"));
        QVERIFY(!QFileInfo::exists(m_user + "/english/en_054.dat.Xy34Zw"));
        QCOMPARE(readBytes(m_user + "/english/en_053.dat"), QByteArray("not an exercise file"));
        // en_053.dat is not an exercise but still holds its number, while the removed temporary of
        // en_054 does not, so 54 is the next free one.
        QCOMPARE(catalog.appendUserExercise(m_user, "english", "T", "B"), std::optional<QString>("en_054"));
    }

    void appendFailsWithoutWritingAManifest_data()
    {
        QTest::addColumn<bool>("folderBlocked");
        QTest::addColumn<int>("bodySize");
        QTest::newRow("language folder is a file") << true << 10;
        // Each "x" takes one byte in UTF-8, so the body alone is 16777216 bytes, and the JSON
        // around it makes the payload longer still.
        QTest::newRow("too long for the file format") << false << 16777216;
    }

    void appendFailsWithoutWritingAManifest()
    {
        QFETCH(bool, folderBlocked);
        QFETCH(int, bodySize);
        writeBytes(m_program + "/manifest.json", manifestOf({"en_001"}));
        // With a plain file under the name "english", the folder for the new exercise cannot be
        // created.
        if (folderBlocked)
            writeBytes(m_user + "/english", "a file where the folder belongs");

        ExerciseCatalog catalog;
        QVERIFY(catalog.load(m_program, m_user));
        QVERIFY(!catalog.appendUserExercise(m_user, "english", "T", QString(bodySize, QLatin1Char('x'))));
        // Both causes give this one message, whether the payload could not be encrypted or its
        // file could not be written.
        QCOMPARE(catalog.lastError, QString("Failed to encrypt user exercise."));
        QVERIFY(!QFileInfo::exists(m_user + "/manifest.json"));
        // en_002 is the id the append would have used, so no part of the new exercise may exist
        // under that name.
        QVERIFY(!QFileInfo::exists(m_user + "/english/en_002.dat"));
        QCOMPARE(catalog.entries.size(), 1);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestExerciseCatalog)
#include "tst_exercise_catalog.moc"
