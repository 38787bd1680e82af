// Start-up pieces that need no running program: the runtime profile, the
// language option, the style sheet, the splash and the single-instance names.
#include "app/program_startup.h"
#include "app/runtime_profile.h"
#include "app/single_instance_guard.h"
#include "app/startup_splash.h"
#include "app/typing_test_timer_controller.h"
#include "foundation/forensic_ota_trace.h"
#include "platform/local_socket_name.h"
#include "platform/shared_segment.h"
#include "tests/support/test_files.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kHoldFlag[] = "--hold-single-instance";

// The process is stopped (its state in /proc is "T").
bool processIsStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end >= 0 && end + 2 < line.size() && line.at(end + 2) == 'T';
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void runtimeProfile_data()
    {
        QTest::addColumn<int>("processors");
        QTest::addColumn<int>("cores");
        QTest::addColumn<bool>("lowOverhead");
        QTest::addColumn<int>("poolMax");
        QTest::addColumn<int>("delay");
        QTest::newRow("unknown") << -1 << 1 << true << 2 << 33;
        QTest::newRow("zero") << 0 << 1 << true << 2 << 33;
        QTest::newRow("one") << 1 << 1 << true << 2 << 33;
        QTest::newRow("two") << 2 << 2 << true << 2 << 33;
        QTest::newRow("three") << 3 << 3 << false << 2 << 30;
        QTest::newRow("four") << 4 << 4 << false << 3 << 28;
        QTest::newRow("eight") << 8 << 8 << false << 7 << 28;
    }

    void runtimeProfile()
    {
        QFETCH(int, processors);
        const RuntimeProfile profile = runtime_profile_for_processors(processors);
        QTEST(profile.cores, "cores");
        QTEST(profile.low_overhead, "lowOverhead");
        QTEST(profile.pool_max, "poolMax");
        QTEST(profile.highlight_refresh_ms, "delay");
        QCOMPARE(profile.refresh_interval_ms, profile.highlight_refresh_ms);
    }

    void languageOption_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("language");
        QTest::newRow("none") << QStringList{"Keyloom"} << "english";
        QTest::newRow("hindi") << QStringList{"Keyloom", "--language", "hindi"} << "hindi";
        QTest::newRow("capitals and blanks") << QStringList{"Keyloom", "--language", "  HINDI "} << "hindi";
        QTest::newRow("equals sign") << QStringList{"Keyloom", "--language=hindi"} << "english";
        QTest::newRow("last argument") << QStringList{"Keyloom", "--language"} << "english";
        QTest::newRow("unknown then hindi")
            << QStringList{"Keyloom", "--language", "marathi", "--language", "hindi"} << "hindi";
        QTest::newRow("first accepted wins")
            << QStringList{"Keyloom", "--language", "english", "--language", "hindi"} << "english";
        QTest::newRow("program name is not scanned") << QStringList{"--language", "hindi"} << "english";
        QTest::newRow("value skipped as option")
            << QStringList{"Keyloom", "--language", "--language", "hindi"} << "english";
    }

    void languageOption()
    {
        QFETCH(QStringList, args);
        QTEST(language_from_arguments(args), "language");
    }

    void styleSheetArrowRewrite()
    {
        QTemporaryDir dir;
        const QByteArray sheet =
            "A { image: url(icons/down_arrow.png); }\nB { image: url(icons/down_arrow.png); }\n"
            "C { image: url(icons/DOWN_arrow.png); }";
        writeFile(dir.filePath("styles.qss"), sheet);
        QString text;
        QVERIFY(read_application_style_sheet(dir.path(), &text));
        QCOMPARE(text, QString::fromUtf8(sheet)); // no arrow picture: untouched

        writeFile(dir.filePath("icons/down_arrow.png"), "png");
        QVERIFY(read_application_style_sheet(dir.path(), &text));
        const QString arrow =
            QStringLiteral("url(\"%1/icons/down_arrow.png\")").arg(QDir(dir.path()).absolutePath());
        QCOMPARE(text.count(arrow), 2);
        QVERIFY(text.contains(QStringLiteral("url(icons/DOWN_arrow.png)")));

        QTemporaryDir empty;
        text = QStringLiteral("unchanged");
        QVERIFY(!read_application_style_sheet(empty.path(), &text));
        QCOMPARE(text, QStringLiteral("unchanged"));
        // A sheet that cannot be read is treated as missing.
        QVERIFY(QDir().mkpath(empty.filePath("styles.qss")));
        QVERIFY(!read_application_style_sheet(empty.path(), &text));
    }

    void splashProgressAndHandoff()
    {
        StartupSplash splash;
        QCOMPARE(splash.size(), QSize(800, 447));
        QCOMPARE(splash.image().size(), QSize(800, 447));
        auto *bar = splash.findChild<QProgressBar *>(QStringLiteral("StartupSplashProgress"));
        QVERIFY(bar);
        QCOMPARE(bar->geometry(), QRect(207, 315, 384, 11));
        splash.showCentered();
        splash.setProgress(150);
        QCOMPARE(splash.progress(), 100);
        splash.setProgress(-5);
        QCOMPARE(splash.progress(), 0);

        QWidget target;
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        splash.finishAndHandoff(&target);
        QVERIFY(splash.isFinished());
        QVERIFY(!splash.isVisible());
        QVERIFY(target.isVisible());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QCOMPARE(splash.progress(), 100);
        splash.setProgress(20);
        QCOMPARE(splash.progress(), 100);
        // A second hand-off only brings the target forward.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        target.hide();
        splash.finishAndHandoff(&target);
        QVERIFY(target.isVisible());
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QApplication::restoreOverrideCursor();
    }

    void splashStretchesTheShippedPicture()
    {
        // The picture beside the program, whatever its size, fills the splash.
        StartupSplash splash;
        const QImage image = splash.image().toImage();
        QCOMPARE(image.size(), QSize(800, 447));
    }

    // One copy per data folder: whatever runtime or temporary folder each
    // start is given (or none), a second start on the same data is turned
    // away; a copy on other data is a copy of its own. The segment's name and
    // the server's socket are paths in the product's data folder that carry
    // the user id.
    void singleInstanceFollowsTheDataFolder()
    {
        QTemporaryDir root;
        for (const char *folder : {"runtime1", "runtime2", "tmp1", "tmp2", "data", "other"})
            QVERIFY(QDir().mkpath(root.filePath(QString::fromLatin1(folder))));
        const char *names[] = {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_DATA_HOME"};
        const QByteArray saved[] = {qgetenv(names[0]), qgetenv(names[1]), qgetenv(names[2])};
        const auto restore = qScopeGuard([&] {
            for (int i = 0; i < 3; ++i)
                saved[i].isNull() ? qunsetenv(names[i]) : qputenv(names[i], saved[i]);
        });
        const auto start = [&](const char *runtime, const char *temporary, const char *data) {
            if (runtime)
                qputenv("XDG_RUNTIME_DIR", root.filePath(QString::fromLatin1(runtime)).toUtf8());
            else
                qunsetenv("XDG_RUNTIME_DIR");
            qputenv("TMPDIR", root.filePath(QString::fromLatin1(temporary)).toUtf8());
            qputenv("XDG_DATA_HOME", root.filePath(QString::fromLatin1(data)).toUtf8());
            return acquire_single_instance();
        };
        const QString folder = root.filePath(QStringLiteral("data/Keyloom/single_instance"));
        const QString uid = QString::number(::getuid());

        SingleInstanceGuard first = start("runtime1", "tmp1", "data");
        std::unique_ptr<KeyloomSharedSegment> firstSegment(first.segment);
        std::unique_ptr<QLocalServer> firstServer(first.server);
        QVERIFY(first.firstInstance);
        QVERIFY(first.server);
        QVERIFY(QFileInfo(folder + QStringLiteral("/Vantrel.SingleInstance.LocalServer.v1.") + uid).exists());
        QCOMPARE(first.segment->name(), QFileInfo(folder).canonicalFilePath() +
                                            QStringLiteral("/Vantrel.SingleInstance.SharedMem.v1.") + uid);

        for (const char *runtime : {"runtime2", static_cast<const char *>(nullptr)}) {
            SingleInstanceGuard second = start(runtime, "tmp2", "data");
            std::unique_ptr<KeyloomSharedSegment> secondSegment(second.segment);
            std::unique_ptr<QLocalServer> secondServer(second.server);
            QVERIFY2(!second.firstInstance, runtime ? "another runtime folder made a second first instance"
                                                    : "no runtime folder made a second first instance");
        }
        SingleInstanceGuard elsewhere = start("runtime1", "tmp1", "other");
        std::unique_ptr<KeyloomSharedSegment> elsewhereSegment(elsewhere.segment);
        std::unique_ptr<QLocalServer> elsewhereServer(elsewhere.server);
        QVERIFY2(elsewhere.firstInstance, "a copy on other data was turned away");

        // With the first copy gone, the next start is the first again.
        firstServer.reset();
        firstSegment.reset();
        SingleInstanceGuard third = start(nullptr, "tmp2", "data");
        std::unique_ptr<KeyloomSharedSegment> thirdSegment(third.segment);
        std::unique_ptr<QLocalServer> thirdServer(third.server);
        QVERIFY(third.firstInstance);
    }

    // Two data folders are two copies, whatever their files have in common:
    // here the one's key file is a hard link of the other's, as two key
    // files whose inodes share their low bits look alike to ftok().
    void singleInstanceKeyFollowsTheDataFolderPath()
    {
        QTemporaryDir root;
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard(
            [&] { saved.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", saved); });
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("a")).toUtf8());
        const QString keyA = single_instance_shared_key();
        if (!QFileInfo::exists(keyA))
            writeFile(keyA, {});
        SingleInstanceGuard a = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> aSegment(a.segment);
        std::unique_ptr<QLocalServer> aServer(a.server);
        QVERIFY(a.firstInstance);

        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("b")).toUtf8());
        const QString keyB = single_instance_shared_key();
        QFile::remove(keyB);
        QCOMPARE(::link(QFile::encodeName(keyA).constData(), QFile::encodeName(keyB).constData()), 0);
        SingleInstanceGuard b = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> bSegment(b.segment);
        std::unique_ptr<QLocalServer> bServer(b.server);
        QVERIFY2(b.firstInstance, "a copy on other data was taken for the running one");
        QVERIFY(KeyloomSharedSegment::keyForName(keyA) != KeyloomSharedSegment::keyForName(keyB));
    }

    // A data folder deep enough that the server's socket path passes the
    // 107 bytes of a socket address: the first copy still listens, and a
    // second start still brings its window to the front.
    void singleInstanceWithADataFolderPastTheSocketLimit()
    {
        QTemporaryDir root;
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard(
            [&] { saved.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", saved); });
        const QString data = root.filePath(QString(110, QLatin1Char('d')));
        QVERIFY(QDir().mkpath(data));
        qputenv("XDG_DATA_HOME", data.toUtf8());
        QVERIFY(QFile::encodeName(single_instance_shared_key()).size() > 108);

        SingleInstanceGuard first = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> firstSegment(first.segment);
        std::unique_ptr<QLocalServer> firstServer(first.server);
        QVERIFY(first.firstInstance);
        QVERIFY2(first.server, "the first copy does not listen");
        QWidget window;
        connect_single_instance_raise_handler(first.server, &window);

        SingleInstanceGuard second = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> secondSegment(second.segment);
        QVERIFY(!second.firstInstance);
        QTRY_VERIFY2(window.isVisible(), "the second start did not reach the first copy");
    }

    // A segment of another user under the key is not a copy of this
    // user's: the program starts, unguarded (the trace says so), and still
    // listens, so that a later start comes to it.
    void singleInstanceThatCannotBeSetUpStillStarts()
    {
        QTemporaryDir root;
        const char *names[] = {"XDG_DATA_HOME", "XDG_RUNTIME_DIR", "KL_SECURITY_FILE_DIAG"};
        const QByteArray saved[] = {qgetenv(names[0]), qgetenv(names[1]), qgetenv(names[2])};
        const auto restore = qScopeGuard([&] {
            for (int i = 0; i < 3; ++i)
                saved[i].isNull() ? qunsetenv(names[i]) : qputenv(names[i], saved[i]);
        });
        qputenv("XDG_DATA_HOME", root.path().toUtf8());
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("KL_SECURITY_FILE_DIAG", "1");
        // Held by a live process, and given to the user nobody (its maker
        // may give it away, and may still remove it).
        const int foreign = ::shmget(KeyloomSharedSegment::keyForName(single_instance_shared_key()), 1,
                                     IPC_CREAT | IPC_EXCL | 0600);
        QVERIFY(foreign >= 0);
        void *held = ::shmat(foreign, nullptr, 0);
        const auto removeForeign = qScopeGuard([&] {
            if (held != reinterpret_cast<void *>(-1))
                ::shmdt(held);
            ::shmctl(foreign, IPC_RMID, nullptr);
        });
        QVERIFY(held != reinterpret_cast<void *>(-1));
        struct shmid_ds state
        {
        };
        QCOMPARE(::shmctl(foreign, IPC_STAT, &state), 0);
        state.shm_perm.uid = 65534;
        QCOMPARE(::shmctl(foreign, IPC_SET, &state), 0);

        SingleInstanceGuard guard = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> segment(guard.segment);
        std::unique_ptr<QLocalServer> server(guard.server);
        QVERIFY2(guard.firstInstance, "a guard that could not be set up was taken for another copy");
        QVERIFY(!guard.segment);
        QVERIFY(guard.server);
        QCOMPARE(guard.notice, QString());
        QFile trace(QString::fromStdString(forensicOtaTraceFilePath()));
        QVERIFY2(trace.open(QIODevice::ReadOnly) &&
                     trace.readAll().contains("fn=single_instance event=guard_unavailable"),
                 "the trace does not say that the copy runs unguarded");
        QWidget window;
        connect_single_instance_raise_handler(guard.server, &window);
        SingleInstanceGuard second = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> secondSegment(second.segment);
        QVERIFY2(!second.firstInstance, "a later start did not come to the copy that runs");
        QTRY_VERIFY(window.isVisible());
    }

    // What stands in the guard's way in its own folder (a file where the
    // folder belongs, a folder where the socket belongs) is moved aside,
    // untouched, and the first copy listens; a second start comes to it.
    void singleInstanceClearsItsWay_data()
    {
        QTest::addColumn<bool>("fileForFolder");
        QTest::newRow("a file where the folder belongs") << true;
        QTest::newRow("a folder where the socket belongs") << false;
    }

    void singleInstanceClearsItsWay()
    {
        QFETCH(bool, fileForFolder);
        QTemporaryDir root;
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard(
            [&] { saved.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", saved); });
        qputenv("XDG_DATA_HOME", root.path().toUtf8());
        const QString folder = root.filePath(QStringLiteral("Keyloom/single_instance"));
        const QString socket =
            folder + QStringLiteral("/Vantrel.SingleInstance.LocalServer.v1.") + QString::number(::getuid());
        const QString inTheWay = fileForFolder ? folder : socket;
        if (fileForFolder)
            writeFile(folder, "a file where the folder belongs");
        else
            writeFile(socket + QStringLiteral("/inside"), "a folder where the socket belongs");

        SingleInstanceGuard first = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> firstSegment(first.segment);
        std::unique_ptr<QLocalServer> firstServer(first.server);
        QVERIFY(first.firstInstance);
        QVERIFY2(first.server, "the first copy does not listen");
        QCOMPARE(first.notice, QString());
        QVERIFY(QFileInfo(socket).exists());
        QCOMPARE(readFile(inTheWay + QStringLiteral(".corrupt.bak") +
                          (fileForFolder ? QString() : QStringLiteral("/inside"))),
                 QByteArray(fileForFolder ? "a file where the folder belongs"
                                          : "a folder where the socket belongs"));
        QWidget window;
        connect_single_instance_raise_handler(first.server, &window);
        SingleInstanceGuard second = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> secondSegment(second.segment);
        QVERIFY(!second.firstInstance);
        QTRY_VERIFY(window.isVisible());
    }

    // What stands in the guard folder's place and is no folder of this user's
    // is set aside as it stands, never followed: a link to a folder open to
    // others keeps its mode and gets no socket, a link to a file keeps its
    // content, and the guard works from a fresh private folder.
    void singleInstanceNeverFollowsWhatStandsForItsFolder_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("a link to a folder") << "link to folder";
        QTest::newRow("a link to a file") << "link to file";
        QTest::newRow("a dangling link") << "dangling link";
        QTest::newRow("another user's folder") << "foreign folder";
        QTest::newRow("a plain file") << "file";
    }

    void singleInstanceNeverFollowsWhatStandsForItsFolder()
    {
        QFETCH(QString, form);
        QTemporaryDir root;
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard(
            [&] { saved.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", saved); });
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
        const QString folder = root.filePath(QStringLiteral("data/Keyloom/single_instance"));
        const QString socketName =
            QStringLiteral("Vantrel.SingleInstance.LocalServer.v1.") + QString::number(::getuid());
        const QString target = root.filePath(QStringLiteral("target"));
        const QString targetFile = root.filePath(QStringLiteral("target.txt"));
        QVERIFY(QDir().mkpath(target));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0755), 0);
        writeFile(targetFile, "not ours to touch");
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        if (form == QLatin1String("link to folder"))
            QVERIFY(QFile::link(target, folder));
        else if (form == QLatin1String("link to file"))
            QVERIFY(QFile::link(targetFile, folder));
        else if (form == QLatin1String("dangling link"))
            QVERIFY(QFile::link(root.filePath(QStringLiteral("nowhere")), folder));
        else if (form == QLatin1String("file"))
            writeFile(folder, "a file where the folder belongs");
        if (form == QLatin1String("foreign folder")) {
            if (::geteuid() != 0)
                QSKIP("giving a folder to another user needs root");
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        }

        SingleInstanceGuard first = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> firstSegment(first.segment);
        std::unique_ptr<QLocalServer> firstServer(first.server);
        QVERIFY(first.firstInstance);
        QVERIFY2(first.server, "the first copy does not listen");

        // Nothing of the guard's reached what stood in its place.
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0755));
        QVERIFY2(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty(),
                 "the guard put its socket in the folder a link led to");
        QCOMPARE(readFile(targetFile), QByteArray("not ours to touch"));
        // What stood there was set aside as it stood, and the guard's folder
        // is a private folder of this user.
        const QFileInfo aside(folder + QStringLiteral(".corrupt.bak"));
        QVERIFY2(aside.exists() || aside.isSymLink(), "what stood in the folder's place was not set aside");
        QCOMPARE(aside.isSymLink(), form.contains(QLatin1String("link")));
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_uid, ::geteuid());
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        QVERIFY(QFileInfo(folder + QLatin1Char('/') + socketName).exists());

        QWidget window;
        connect_single_instance_raise_handler(first.server, &window);
        SingleInstanceGuard second = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> secondSegment(second.segment);
        QVERIFY(!second.firstInstance);
        QTRY_VERIFY(window.isVisible());
    }

    // A start that finds the guard taken but no copy that answers behind it
    // says so once and starts as the one copy, listening from then on, so
    // that a later start comes to it: a segment of another program of this
    // user under the key with nothing behind it, a folder in the socket's
    // place, and a first copy that is stopped (it would take the request and
    // never act on it).
    void singleInstanceWithNoAnswerSaysSoAndStarts_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("a segment with nothing behind it") << "segment";
        QTest::newRow("a folder in the socket's place") << "folder";
        QTest::newRow("a first copy that is stopped") << "stopped";
    }

    void singleInstanceWithNoAnswerSaysSoAndStarts()
    {
        QFETCH(QString, form);
        QTemporaryDir root;
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard(
            [&] { saved.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", saved); });
        qputenv("XDG_DATA_HOME", root.path().toUtf8());
        int segment = -1;
        void *held = reinterpret_cast<void *>(-1);
        QProcess first;
        const auto cleanUp = qScopeGuard([&] {
            if (held != reinterpret_cast<void *>(-1))
                ::shmdt(held);
            if (segment >= 0)
                ::shmctl(segment, IPC_RMID, nullptr);
            if (first.state() != QProcess::NotRunning) {
                ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
                first.kill();
                first.waitForFinished();
            }
        });
        if (form == QLatin1String("stopped")) {
            first.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kHoldFlag)});
            QVERIFY(first.waitForReadyRead(20000));
            QCOMPARE(first.readLine().trimmed(), QByteArray("held"));
            QCOMPARE(::kill(static_cast<pid_t>(first.processId()), SIGSTOP), 0);
            // The signal takes effect a moment later: the start must meet a
            // copy that is stopped already.
            QTRY_VERIFY(processIsStopped(first.processId()));
        } else {
            segment = ::shmget(KeyloomSharedSegment::keyForName(single_instance_shared_key()), 1,
                               IPC_CREAT | IPC_EXCL | 0600);
            QVERIFY(segment >= 0);
            held = ::shmat(segment, nullptr, 0);
            QVERIFY(held != reinterpret_cast<void *>(-1));
            if (form == QLatin1String("folder"))
                writeFile(QFileInfo(single_instance_shared_key()).path() +
                              QStringLiteral("/Vantrel.SingleInstance.LocalServer.v1.") +
                              QString::number(::getuid()) + QStringLiteral("/inside"),
                          "in the way");
        }

        SingleInstanceGuard guard = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> guardSegment(guard.segment);
        std::unique_ptr<QLocalServer> server(guard.server);
        QVERIFY2(guard.firstInstance, "the start ended without a word");
        QCOMPARE(guard.notice, single_instance_unanswered_notice());
        QVERIFY2(guard.server, "the copy that started does not listen");

        QWidget window;
        connect_single_instance_raise_handler(guard.server, &window);
        SingleInstanceGuard later = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> laterSegment(later.segment);
        QVERIFY2(!later.firstInstance, "a later start did not come to the copy that runs");
        QCOMPARE(later.notice, QString());
        QTRY_VERIFY(window.isVisible());
    }

    // One data folder reached by two paths (a link to it) is one data
    // folder: the second start comes to the first.
    void singleInstanceFollowsLinksToTheDataFolder()
    {
        QTemporaryDir root;
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard(
            [&] { saved.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", saved); });
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("data"))));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("data")), root.filePath(QStringLiteral("link"))));
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
        SingleInstanceGuard first = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> firstSegment(first.segment);
        std::unique_ptr<QLocalServer> firstServer(first.server);
        QVERIFY(first.firstInstance && first.server);
        QWidget window;
        connect_single_instance_raise_handler(first.server, &window);

        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("link")).toUtf8());
        SingleInstanceGuard second = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> secondSegment(second.segment);
        std::unique_ptr<QLocalServer> secondServer(second.server);
        QVERIFY2(!second.firstInstance, "a second copy runs on the same data folder");
        QTRY_VERIFY(window.isVisible());
    }

    // A crashed copy leaves its segment behind (segments live until reboot):
    // nobody holds it, so the next start is still the first, and holds the
    // segment from then on.
    void singleInstanceSurvivesLeftoverSegments()
    {
        QTemporaryDir root;
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard(
            [&] { saved.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", saved); });
        qputenv("XDG_DATA_HOME", root.path().toUtf8());
        const int leftover =
            ::shmget(KeyloomSharedSegment::keyForName(single_instance_shared_key()), 1, IPC_CREAT | 0600);
        QVERIFY(leftover >= 0);
        const auto removeLeftover = qScopeGuard([&] { ::shmctl(leftover, IPC_RMID, nullptr); });

        SingleInstanceGuard guard = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> segment(guard.segment);
        std::unique_ptr<QLocalServer> server(guard.server);
        QVERIFY2(guard.firstInstance, "a leftover segment nobody holds stopped the start");
        QVERIFY(guard.segment);

        // A live holder still turns the next start away.
        SingleInstanceGuard second = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> secondSegment(second.segment);
        QVERIFY(!second.firstInstance);

        // Ended, the holder leaves nothing under the key.
        segment.reset();
        QCOMPARE(::shmget(KeyloomSharedSegment::keyForName(single_instance_shared_key()), 0, 0), -1);
    }

    void raiseRequestsReachTheWindow()
    {
        // A server under a name of the test's own, so that a running program is not disturbed.
        QLocalServer server;
        server.setSocketOptions(QLocalServer::UserAccessOption);
        // A temporary folder past a socket address's limit works too.
        const QString name = KeyloomLocalSocketName(
            QDir::tempPath() + QStringLiteral("/keyloom-test-%1").arg(QCoreApplication::applicationPid()));
        QLocalServer::removeServer(name);
        QVERIFY(server.listen(name));
        QWidget window;
        // Two requests queued before the handler exists are served together.
        QLocalSocket first;
        QLocalSocket second;
        for (QLocalSocket *socket : {&first, &second}) {
            socket->connectToServer(name);
            QVERIFY(socket->waitForConnected(10000));
            socket->write("RAISE\n");
            socket->flush();
        }
        QTRY_VERIFY(server.hasPendingConnections());
        connect_single_instance_raise_handler(&server, &window);
        QVERIFY(!window.isVisible());
        QLocalSocket third;
        third.connectToServer(name);
        QVERIFY(third.waitForConnected(10000));
        QTRY_VERIFY(window.isVisible());
        QTRY_VERIFY(!server.hasPendingConnections());
        // A minimized window comes back to normal size.
        window.showMinimized();
        QLocalSocket fourth;
        fourth.connectToServer(name);
        QVERIFY(fourth.waitForConnected(10000));
        fourth.write("RAISE\n");
        QTRY_VERIFY(!window.isMinimized());
    }

    void timerControllerStartsOnFirstInputOnly()
    {
        QTextEdit edit;
        QTimer timer;
        QComboBox selector;
        TypingTestTimerController controller(&edit, &timer, &selector, 1000);
        QSignalSpy started(&controller, &TypingTestTimerController::test_started);
        QSignalSpy reset(&controller, &TypingTestTimerController::test_reset);
        edit.clear();
        QCOMPARE(started.count(), 0);
        controller.reset();
        QCOMPARE(reset.count(), 0); // nothing was running
        edit.setPlainText(QStringLiteral("a"));
        QCOMPARE(started.count(), 1);
        QVERIFY(timer.isActive());
        QVERIFY(!selector.isEnabled());
        edit.setPlainText(QStringLiteral("ab"));
        QCOMPARE(started.count(), 1);
        controller.reset();
        QCOMPARE(reset.count(), 1);
        QVERIFY(!timer.isActive());
        QVERIFY(selector.isEnabled());
    }
};

// The first copy of the stopped-copy case: holds the guard in a process of
// its own and says so on its output.
int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kHoldFlag) == 0) {
        QApplication app(argc, argv);
        SingleInstanceGuard guard = acquire_single_instance();
        std::unique_ptr<KeyloomSharedSegment> segment(guard.segment);
        if (!guard.firstInstance || !guard.segment || !guard.server)
            return 1;
        QWidget window;
        connect_single_instance_raise_handler(guard.server, &window);
        std::fputs("held\n", stdout);
        std::fflush(stdout);
        return app.exec();
    }
    QApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
