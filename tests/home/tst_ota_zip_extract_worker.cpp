/*
 * Runs the ZIP extraction worker on archives built on the spot and judges a run by its closing
 * message, its progress signals and what it leaves on disk. The archive goes to staging/update.zip
 * in a fresh temporary folder and is unpacked to staging/extract beside it. runWorker gathers the
 * worker's signals into one Outcome, which needs no event loop because extract() emits them before
 * it returns. extractEntries adds the building of the archive, for tests that need no worker of
 * their own. treeOf then lists the folder, so that a refusal is also checked by the files left
 * behind.
 */
#include "home/ota_zip_extract_worker.h"
#include "tests/home/refused_update_archives.h"
#include "tests/home/update_test_support.h"
#include "tests/home/zip_builder.h"
#include "tests/support/test_files.h"

#include <QDirIterator>

#include <csignal>
#include <sys/resource.h>

using update_test::file;
using update_test::ZipEntry;

namespace {

// What one run reported. The defaults describe a run that never emitted finished: not finished and
// not ok, so a silent worker cannot pass for a successful one.
struct Outcome
{
    bool finished = false;
    bool ok = false;
    QString message;
    // The first argument and the name of each progress signal, in order of arrival; the entry
    // total is dropped.
    QList<int> currents;
    QStringList names;
};

// Runs one extraction in the calling thread.
Outcome runWorker(OtaZipExtractWorker &worker, const QString &zip, const QString &dest)
{
    Outcome outcome;
    QObject context; // the connections end with this run
    // The lambdas write into the local outcome by reference. The context is declared after it and
    // so destroyed first, which cuts the connections before the references die and lets a caller
    // run the same worker again without old lambdas firing.
    QObject::connect(&worker, &OtaZipExtractWorker::progress, &context,
                     [&](int current, int, const QString &name) {
                         outcome.currents << current;
                         outcome.names << name;
                     });
    QObject::connect(&worker, &OtaZipExtractWorker::finished, &context, [&](bool ok, const QString &message) {
        // QVERIFY returns from the lambda only: a second signal fails the test but leaves the
        // first result as it was, and extract() carries on. runWorker itself returns a value, so
        // the macro could not stand directly in its body.
        QVERIFY(!outcome.finished); // exactly once
        outcome.finished = true;
        outcome.ok = ok;
        outcome.message = message;
    });
    worker.extract(zip, dest);
    return outcome;
}

// Uses a new worker without a signature requirement. An archive that cannot be built comes back as
// a failed run with a message of its own, so the tests that expect a refusal must compare the
// message and not just ok.
Outcome extractEntries(const QString &folder, const QList<ZipEntry> &entries,
                       const OtaUpdateLimits &limits = otaUpdateLimits())
{
    const QString zip = folder + QStringLiteral("/update.zip");
    if (!update_test::makeZip(zip, entries))
        return Outcome{true, false, QStringLiteral("test archive could not be built"), {}, {}};
    OtaZipExtractWorker worker;
    worker.setLimits(limits);
    return runWorker(worker, zip, folder + QStringLiteral("/extract"));
}

// Every path under root, relative, sorted.
QStringList treeOf(const QString &root)
{
    QStringList found;
    // Hidden and System bring in dot files, broken links, FIFOs and devices, which a plain listing
    // leaves out, so an entry wrongly created as one of these still shows. Links are listed but
    // not followed. A root that does not exist gives an empty list, the same as an empty folder.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order. Sorting goes by character code, so capitals come first:
    // "Release" stands before "a" in the expected lists.
    found.sort();
    return found;
}

} // namespace

// Qt Test runs init and cleanup around every row of a data-driven test, so each row starts with an
// empty staging folder. A slot ending in _data supplies the rows for the slot of the same name
// without it.
class TestOtaZipExtractWorker : public QObject
{
    Q_OBJECT

private:
    // Owned here: made by init and deleted by cleanup, which also removes the folder from disk.
    QTemporaryDir *m_dir = nullptr;
    QString m_folder; // holds update.zip and extract/ only

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // One level below the temporary folder, so that a file escaping from extract/ by one or
        // two steps up still lands where treeOf can find it, and goes away with the test.
        m_folder = m_dir->filePath(QStringLiteral("staging"));
        QVERIFY(QDir().mkpath(m_folder));
    }

    void cleanup() { delete m_dir; }

    // A trailing slash makes an entry a folder, "./x" lands as plain "x", and "a" and "a/b" have
    // no entries of their own, so the worker must create missing parents. The execute permission
    // comes from the mode stored with run.sh.
    void unpacksFilesAndFolders()
    {
        const Outcome outcome =
            extractEntries(m_folder, {file("Release/", {}), file("Release/app/Keyloom", "program"),
                                      file("a/b/c.txt", "deep"), file("./x", "dot"),
                                      ZipEntry{"run.sh", "#!/bin/sh\n", S_IFREG | 0755, 0}});
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QVERIFY(outcome.message.isEmpty());
        const QString dest = m_folder + "/extract";
        QCOMPARE(treeOf(dest), QStringList({"Release", "Release/app", "Release/app/Keyloom", "a", "a/b",
                                            "a/b/c.txt", "run.sh", "x"}));
        QCOMPARE(readFile(dest + "/x"), QByteArray("dot"));
        QVERIFY(QFileInfo(dest + "/run.sh").isExecutable());
        QVERIFY(!QFileInfo(dest + "/x").isExecutable());
        // Five entries report 0 to 4 as each is reached, and a last signal, named "Done", carries
        // the full count of 5.
        QCOMPARE(outcome.currents, QList<int>({0, 1, 2, 3, 4, 5}));
        QCOMPARE(outcome.names.last(), QStringLiteral("Done"));
    }

    void foldersOnlyAndOverwrite()
    {
        QVERIFY(QDir().mkpath(m_folder + "/extract/keep"));
        // The temporary QFile leaves an empty file behind, closed at the end of the statement, for
        // the later archive to replace.
        QVERIFY(QFile(m_folder + "/extract/keep/f").open(QIODevice::WriteOnly));
        Outcome outcome = extractEntries(m_folder, {file("keep/", {}), file("empty/", {})});
        QVERIFY(outcome.ok);
        outcome = extractEntries(m_folder, {file("keep/f", "new")});
        QVERIFY(outcome.ok);
        QCOMPARE(readFile(m_folder + "/extract/keep/f"), QByteArray("new"));
    }

    // The folder name is matched without regard to case. A skipped entry still sends its progress
    // signal, though nothing of it, not even its folder, reaches the disk.
    void macosxSkippedButReported()
    {
        const Outcome outcome =
            extractEntries(m_folder, {file("__MACOSX/app/._Keyloom", "junk"), file("__macosx/x", "junk"),
                                      file("app/Keyloom", "program")});
        QVERIFY(outcome.ok);
        QCOMPARE(treeOf(m_folder + "/extract"), QStringList({"app", "app/Keyloom"}));
        QVERIFY(outcome.names.contains("__MACOSX/app/._Keyloom"));
        QVERIFY(outcome.names.contains("__macosx/x"));
    }

    void unsafeNames_data()
    {
        // Backslashes and colons are ordinary characters in POSIX file names, yet the worker must
        // refuse the Windows forms on this platform too. In "a/../../x" the first ".." only
        // cancels "a"; the second one leaves the destination.
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../x";
        QTest::newRow("parent inside") << "a/../../x";
        QTest::newRow("absolute") << "/etc/x";
        QTest::newRow("backslash root") << "\\x";
        QTest::newRow("backslash parent") << "..\\x";
        QTest::newRow("drive relative") << "C:x";
        QTest::newRow("drive absolute") << "D:/x";
        QTest::newRow("colon") << "a:b";
        QTest::newRow("device path") << "\\\\.\\PhysicalDrive0";
        QTest::newRow("long-path prefix") << "\\\\?\\C:\\x";
        QTest::newRow("network share") << "//server/share/x";
    }

    // Names are checked as the entries are reached: first.txt is already written when the second
    // entry is refused, and it stays. The message quotes the name just as the archive spells it.
    void unsafeNames()
    {
        QFETCH(QString, name);
        const Outcome outcome = extractEntries(m_folder, {file("first.txt", "1"), file(name, "evil")});
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message, QStringLiteral("Unsafe path inside update package (blocked):\n") + name);
        // Nothing outside the destination: the staging folder holds the archive and extract/ only.
        QCOMPARE(treeOf(m_folder), QStringList({"extract", "extract/first.txt", "update.zip"}));
        QCOMPARE(treeOf(m_dir->path()), QStringList({"staging", "staging/extract",
                                                     "staging/extract/first.txt", "staging/update.zip"}));
    }

    void linksAndSpecialFilesRefused_data()
    {
        // The file type sits in the high bits of the Unix mode. The rows share one name and
        // content, so the mode alone must cause the refusal.
        QTest::addColumn<unsigned>("mode");
        QTest::newRow("symbolic link") << unsigned(S_IFLNK | 0777);
        QTest::newRow("fifo") << unsigned(S_IFIFO | 0644);
        QTest::newRow("character device") << unsigned(S_IFCHR | 0644);
    }

    void linksAndSpecialFilesRefused()
    {
        QFETCH(unsigned, mode);
        const Outcome outcome = extractEntries(m_folder, {ZipEntry{"link", "/etc/passwd", mode, 0}});
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message,
                 QStringLiteral("Link or special file inside update package (blocked):\nlink"));
        QVERIFY(treeOf(m_folder + "/extract").isEmpty());
    }

    // The table the installer's own unpacking is held to as well.
    void refusedArchives_data()
    {
        // Holds an index into refusedArchives(), which the test calls again to fetch the row, so
        // that function must give the same order on each call.
        QTest::addColumn<int>("row");
        const QList<update_test::RefusedArchive> rows = update_test::refusedArchives();
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(qPrintable(rows[i].row)) << i;
    }

    void refusedArchives()
    {
        QFETCH(int, row);
        const update_test::RefusedArchive archive = update_test::refusedArchives().at(row);
        const QString zip = m_folder + "/update.zip";
        QVERIFY(update_test::makeRefusedArchive(zip, archive));
        OtaZipExtractWorker worker;
        worker.setLimits(update_test::refusedArchiveLimits<OtaUpdateLimits>());
        // The refused signal marks an archive turned down for what it holds; ok alone would also
        // be false after an ordinary failure such as an unwritable file.
        bool refused = false;
        QObject::connect(&worker, &OtaZipExtractWorker::refused, [&] { refused = true; });
        const Outcome outcome = runWorker(worker, zip, m_folder + "/extract");
        QVERIFY(!outcome.ok);
        QVERIFY2(refused, qPrintable(outcome.message));
        // Rows without an entry name are checked by the signal only. The newline in front requires
        // the name to start a line of the message.
        if (!archive.entry.isEmpty())
            QVERIFY2(outcome.message.contains("\n" + archive.entry), qPrintable(outcome.message));
        // Nothing outside the destination.
        const QStringList outside = treeOf(m_dir->path()).filter(QRegularExpression("^(?!staging/extract/)"));
        // The pattern drops paths below staging/extract/ but keeps the folder itself, which has no
        // trailing slash. The folder is therefore expected even though the archive was refused.
        QCOMPARE(outside, QStringList({"staging", "staging/extract", "staging/update.zip"}));
    }

    // The link has the name of the entry to be unpacked and leads out of the destination. An
    // ordinary open for writing would follow it and replace "precious" with "payload"; the worker
    // has to fail the open instead.
    void neverWritesThroughAPlantedLink()
    {
        const QString outside = m_dir->filePath("outside.txt");
        QFile target(outside);
        QVERIFY(target.open(QIODevice::WriteOnly) && target.write("precious") == 8);
        target.close();
        QVERIFY(QDir().mkpath(m_folder + "/extract"));
        QVERIFY(QFile::link(outside, m_folder + "/extract/Keyloom"));
        const Outcome outcome = extractEntries(m_folder, {file("Keyloom", "payload")});
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.message.startsWith("Cannot write file (permission / path limit):\n"),
                 qPrintable(outcome.message));
        QCOMPARE(readFile(outside), QByteArray("precious"));
    }

    void capsFromTheDirectory_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("too many entries") << "entries"
                                          << "Update package has too many entries (20001; at most 20000).";
        QTest::newRow("one entry over 512 MiB, a real bomb")
            << "bomb"
            << "Update package entry is too large:\nbomb.bin\n(536870913 bytes; at most 536870912 an entry)";
        QTest::newRow("over 2 GiB in all")
            << "total"
            << "Update package is too large when unpacked (more than 2147483648 bytes in all).";
    }

    void capsFromTheDirectory()
    {
        QFETCH(QString, kind);
        const QString zip = m_folder + "/update.zip";
        QList<ZipEntry> entries;
        if (kind == "entries") {
            QVERIFY(update_test::makeEmptyEntriesZip(zip, 20001));
        } else if (kind == "bomb") {
            entries << ZipEntry{"bomb.bin", {}, 0, (qint64(512) << 20) + 1};
        } else {
            // Only four parts would not do: 4 × 500 MiB is 2000 MiB, below the 2048 MiB total,
            // while five claim 2500 MiB. Each holds just "small"; the size is patched in
            // afterwards.
            for (int i = 0; i < 5; ++i)
                entries << file(QStringLiteral("part%1").arg(i), "small");
        }
        if (kind != "entries")
            QVERIFY(update_test::makeZip(zip, entries));
        if (kind == "bomb")
            QVERIFY2(QFileInfo(zip).size() < 1024 * 1024, "the bomb is small");
        if (kind == "total")
            for (int i = 0; i < 5; ++i) // each under the entry cap, together over the total
                QVERIFY(update_test::patchClaimedSize(zip, QByteArray("part") + QByteArray::number(i),
                                                      500u << 20));
        OtaZipExtractWorker worker;
        const Outcome outcome = runWorker(worker, zip, m_folder + "/extract");
        QVERIFY(!outcome.ok);
        QTEST(outcome.message, "message");
        QVERIFY(outcome.currents.isEmpty()); // refused before the first entry
        QVERIFY(treeOf(m_folder + "/extract").isEmpty());
    }

    void capsWhileStreaming_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("entry unpacks beyond its claim") << "entry";
        QTest::newRow("entries unpack beyond the total") << "total";
    }

    void capsWhileStreaming()
    {
        QFETCH(QString, kind);
        OtaUpdateLimits limits;
        // The claimed sizes pass these limits at the start (100 bytes, or 5 × 1000), so only
        // counting the bytes as they are unpacked can catch the real 8 MiB or 5 MiB.
        limits.maxEntryBytes = 1 << 20;
        limits.maxTotalBytes = 3 << 20;
        const QString zip = m_folder + "/update.zip";
        if (kind == "entry") {
            // 8 MiB of zeros whose directory claims 100 bytes.
            QVERIFY(update_test::makeZip(zip, {ZipEntry{"liar.bin", {}, 0, 8 << 20}}));
            QVERIFY(update_test::patchClaimedSize(zip, "liar.bin", 100));
        } else {
            QList<ZipEntry> entries;
            for (int i = 0; i < 5; ++i)
                entries << ZipEntry{QStringLiteral("p%1").arg(i), {}, 0, 1 << 20};
            QVERIFY(update_test::makeZip(zip, entries));
            for (int i = 0; i < 5; ++i)
                QVERIFY(update_test::patchClaimedSize(zip, QByteArray("p") + QByteArray::number(i), 1000));
        }
        OtaZipExtractWorker worker;
        worker.setLimits(limits);
        const Outcome outcome = runWorker(worker, zip, m_folder + "/extract");
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.message.startsWith("Update package entry unpacks larger than it may:\n"),
                 qPrintable(outcome.message));
        // Both archives are flat, so every size added here is a file's and no folder's own size
        // creeps in.
        qint64 written = 0;
        for (const QString &path : treeOf(m_folder + "/extract"))
            written += QFileInfo(m_folder + "/extract/" + path).size();
        // The bound is the sum of the claims, far tighter than the 1 MiB entry limit: bytes beyond
        // what an entry claimed must not be left on disk.
        QVERIFY2(written <= (kind == "entry" ? 100 : 5 * 1000), qPrintable(QString::number(written)));
    }

    void cancelAfterTheThirdEntry()
    {
        QList<ZipEntry> entries;
        for (int i = 1; i <= 10; ++i)
            entries << file(QStringLiteral("f%1").arg(i), "x");
        const QString zip = m_folder + "/update.zip";
        QVERIFY(update_test::makeZip(zip, entries));
        OtaZipExtractWorker worker;
        // The slot runs inside extract(), at the signal sent before the third entry is written,
        // since counting starts at 0. The request takes effect between entries: f3 is still
        // created, f4 is not, and the files already unpacked stay. The connection is kept so it
        // can be cut before the second run, which it would cancel as well.
        auto canceller =
            QObject::connect(&worker, &OtaZipExtractWorker::progress, [&](int current, int, const QString &) {
                if (current == 2)
                    worker.requestCancel(); // while the third entry is written
            });
        const Outcome outcome = runWorker(worker, zip, m_folder + "/extract");
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message, QStringLiteral("Update extraction canceled."));
        QCOMPARE(treeOf(m_folder + "/extract"), QStringList({"f1", "f2", "f3"}));
        // A new extraction clears the request.
        QObject::disconnect(canceller);
        const Outcome again = runWorker(worker, zip, m_folder + "/extract");
        QVERIFY(again.ok);
    }

    void shortWriteFails()
    {
        const QString zip = m_folder + "/update.zip";
        QVERIFY(update_test::makeZip(zip, {ZipEntry{"big.bin", {}, 0, 4 << 20}}));
        struct rlimit old;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // A write beyond RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the
        // signal ignored, the write comes back short or fails, and the worker has to notice, much
        // as on a full disk.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Only the soft limit is lowered, so it can be raised again without privileges. 256 KiB is
        // far less than the 4 MiB entry.
        small.rlim_cur = 256 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        OtaZipExtractWorker worker;
        const Outcome outcome = runWorker(worker, zip, m_folder + "/extract");
        // The limit and handler belong to the whole process, so they are put back before the
        // checks below, which return from the function when they fail.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message, QStringLiteral("Incomplete write (disk full?):\n") + m_folder +
                                      QStringLiteral("/extract/big.bin"));
    }

    void noSigningKeyNoUpdate()
    {
        const QString zip = m_folder + "/update.zip";
        QVERIFY(update_test::makeZip(zip, {file("Keyloom", "program")}));
        OtaZipExtractWorker worker;
        // The other tests leave this call out and their unsigned archives unpack, so a signature
        // is demanded only once it has been asked for.
        worker.requireSignature(QByteArray(), QByteArray(64, 'x')); // a build without the publisher's key
        const Outcome outcome = runWorker(worker, zip, m_folder + "/extract");
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message,
                 QStringLiteral("Update package signature check failed:\nNo update signing key is "
                                "built into this program, so the update cannot be verified."));
        // No progress and an empty destination: the refusal comes before the first entry is
        // touched.
        QVERIFY(outcome.currents.isEmpty());
        QVERIFY(treeOf(m_folder + "/extract").isEmpty());
    }

    void badArchives_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty file") << QByteArray() << "Downloaded ZIP is empty or unreadable.";
        QTest::newRow("not a zip") << QByteArray("hello, this is not an archive")
                                   << "Could not parse update package (corrupt ZIP?).\nlibzip error: *";
        // The end-of-central-directory signature and 18 zero bytes make the 22-byte record that is
        // a complete ZIP with no entries, so it parses and fails for being empty.
        QTest::newRow("no entries") << QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')
                                    << "Update package is empty.";
    }

    void badArchives()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFile zip(m_folder + "/update.zip");
        QVERIFY(zip.open(QIODevice::WriteOnly));
        zip.write(bytes);
        zip.close();
        OtaZipExtractWorker worker;
        const Outcome outcome = runWorker(worker, zip.fileName(), m_folder + "/extract");
        QVERIFY(!outcome.ok);
        // A trailing "*" in the row stands for any ending, because the rest of that message is
        // libzip's own wording.
        if (message.endsWith('*'))
            QVERIFY2(outcome.message.startsWith(message.chopped(1)), qPrintable(outcome.message));
        else
            QCOMPARE(outcome.message, message);

        // The same worker serves all three runs, so a failed run must not affect the next. A path
        // of just a space counts as empty and gets the internal error, not the missing-file
        // message.
        const Outcome missing = runWorker(worker, m_folder + "/none.zip", m_folder + "/extract");
        QCOMPARE(missing.message, "Downloaded ZIP is missing:\n" + m_folder + "/none.zip");
        const Outcome empty = runWorker(worker, " ", m_folder + "/extract");
        QCOMPARE(empty.message, QStringLiteral("Internal error: empty ZIP or destination path."));
    }
};

QTEST_MAIN(TestOtaZipExtractWorker)
#include "tst_ota_zip_extract_worker.moc"
