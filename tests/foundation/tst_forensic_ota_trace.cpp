/*
 * Checks the trace lines, the dump file names and the records left by a crash. The line tests run
 * in this process against one trace file in a private home, and newLines hands each of them only
 * what was appended since the last read. They depend on their order: the test with diagnostics off
 * must run before the file exists, and lineFormat names the main thread for a later test. The FIFO
 * and crash tests start this same binary again with a child argument, which main handles before
 * any application object is made, and then judge the child by its exit status and the files it
 * left.
 */
#include "foundation/forensic_ota_trace.h"
#include "platform/crash_handler.h"
#include "platform/last_error.h"
#include "tests/support/private_home.h"
#include "tests/support/test_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// The crash child takes one more argument, the kind of death; the FIFO child takes none. The tests
// pass these same constants to QProcess, so main and the tests cannot drift apart.
const char kChildArgument[] = "--crash-child";
const char kFifoChildArgument[] = "--fifo-trace-child";

// Set on a thread that is to stay inside the trace writer: the writer syncs
// every line under its lock, and this thread's sync never returns.
thread_local bool t_fsync_blocks = false;

// Runs until the stack is gone; the frames cannot be folded into a loop.
__attribute__((noinline)) void overflow_stack(unsigned depth)
{
    // At 4096 bytes or more a frame, an 8 MiB stack is used up after about 2,000 calls.
    char frame[4096];
    std::memset(frame, static_cast<int>(depth & 0xFF), sizeof frame);
    // The empty assembly takes the buffer's address and claims to touch memory, so the compiler
    // must keep both the buffer and its fill.
    asm volatile("" : : "r"(frame) : "memory");
    if (depth != ~0u) // never false before the stack runs out
        overflow_stack(depth + 1);
    // This use after the call keeps it from being a tail call, which could reuse one frame for
    // ever and never overflow.
    asm volatile("" : : "r"(frame) : "memory");
}

// The child arms the handlers (twice), traces the start-up line and then dies
// the way its argument says (its null store is meant: the undefined-behaviour
// sanitizer is to let it fault).
[[noreturn]] __attribute__((no_sanitize("undefined"))) void crash_child(const char *kind)
{
    // The child dies by a signal on purpose, so no core file is to be left for it.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // The second call must change nothing: with diagnostics on, the parent counts exactly one
    // handlers_installed line in the trace.
    forensicOtaInstallCrashHandlers();
    forensicOtaInstallCrashHandlers();
    forensicOtaSetThreadName("main_ui");
    forensicOtaLog("main", "process_enter", "forensic_handlers_armed", -1, 1, 0, nullptr, nullptr);
    if (std::strcmp(kind, "locked") == 0) {
        // Another thread takes the log's lock and stays inside the writer.
        // Diagnostics go on only now, so that this thread's lines did not open the file.
        ::setenv("KL_SECURITY_FILE_DIAG", "1", 1);
        // The holder thread refers to this local after being detached; that holds because the
        // block is not left before the thread has set it, and the thread does not touch it again.
        std::atomic<bool> started{false};
        std::thread holder([&started] {
            t_fsync_blocks = true;
            started = true;
            forensicOtaLog("holder", "blocks", nullptr, -1, 0, 0, nullptr, nullptr);
        });
        // The holder never ends, so a join would hang. Leaving the block with a joinable thread
        // would call std::terminate and die of SIGABRT, where the parent expects SIGSEGV.
        holder.detach();
        // The flag goes up just before the holder's log call, so it does not yet prove that the
        // lock is taken; the sleep after the loop gives the thread 300 ms to get into fsync.
        while (!started)
            std::this_thread::yield();
        ::usleep(300 * 1000);
    }
    if (std::strcmp(kind, "thread-overflow") == 0) {
        // The evaluation's way: a worker thread started after the handlers were armed.
        std::thread worker([] { overflow_stack(0); });
        // The main thread waits here, so that the process dies of the worker's overflow and not of
        // the null store further down.
        worker.join();
    }
    if (std::strcmp(kind, "qthread-overflow") == 0) {
        // The same overflow on a thread that Qt starts, since such a thread is set up by other
        // code than a std::thread.
        QThread *worker = QThread::create([] { overflow_stack(0); });
        worker->start();
        worker->wait();
    }
    if (std::strcmp(kind, "abort") == 0)
        std::abort();
    // The kinds "segv" and "locked" match no way of dying above and end here. The pointer itself
    // is volatile too, so the compiler cannot see that it is null and drop the store.
    volatile int *volatile nowhere = nullptr;
    *nowhere = 42;
    // Ending with code 3 would be a normal exit, which the parent's check for CrashExit turns into
    // a failure.
    std::_Exit(3); // not reached
}

// Traces from two threads while a FIFO nobody reads stands in the trace
// file's place; ends with 0 when no line waited on it.
int fifo_trace_child()
{
    // Nothing is checked here. A log call that blocked on the FIFO would keep the child from
    // returning, and the parent notices that by its time limit.
    forensicOtaLog("main", "first", nullptr, -1, 0, 0, nullptr, nullptr);
    std::thread other([] { forensicOtaLog("other", "second", nullptr, -1, 0, 0, nullptr, nullptr); });
    // Joining before the third line keeps the order fixed: one thread's attempt, another thread's,
    // then the first thread's again.
    other.join();
    forensicOtaLog("main", "third", nullptr, -1, 0, 0, nullptr, nullptr);
    return 0;
}

} // namespace

// Stands in for the C library's fsync in this test program, so that one
// thread can be held inside the trace writer.
extern "C" int fsync(int fd)
{
    // pause returns after a signal handler has run, so the loop sends the thread back to waiting.
    while (t_fsync_blocks)
        ::pause();
    // The system call is made directly, because a call to fsync by name would come back to this
    // function.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

// Qt Test runs the slots in the order they are declared, and the tests in this process rely on
// that. They share the process environment and the trace file, so those that write lines set
// KL_SECURITY_FILE_DIAG themselves instead of trusting what the previous test left.
class TestForensicOtaTrace : public QObject
{
    Q_OBJECT

private:
    // Deletes the folder when it is destroyed, so it has to live as long as the tests that trace
    // from this process.
    QTemporaryDir m_home;
    // How many bytes of the trace file newLines has already handed out.
    qint64 m_offset = 0;

    QString traceFile() const { return QString::fromStdString(forensicOtaTraceFilePath()); }

    // The lines appended since the last call.
    QList<QByteArray> newLines()
    {
        // The whole file is read each time and the known part skipped. A test that leaves its
        // lines unread would pass them on to the next test's count.
        const QByteArray all = readFile(traceFile());
        const QByteArray fresh = all.mid(static_cast<int>(m_offset));
        m_offset = all.size();
        // Text that ends in a newline splits into a last empty piece: "a\nb\n" gives "a", "b" and
        // "". That piece is dropped, and the newline is put back on the others so that tests can
        // check the full "\r\n" ending.
        QList<QByteArray> lines = fresh.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QByteArray &line : lines)
            line += '\n';
        return lines;
    }

    // The fields of one formatted line, by name.
    static QMap<QByteArray, QByteArray> fields(const QByteArray &line)
    {
        // Each part is split at its first equals sign, and the first part with a given name wins.
        // "detail=api=WriteFile" is thus stored as "detail" with the value "api=WriteFile", while
        // a part with no equals sign, such as "[FORENSIC_OTA]", is left out.
        QMap<QByteArray, QByteArray> map;
        for (const QByteArray &part : line.trimmed().split(' ')) {
            const int eq = part.indexOf('=');
            if (eq > 0 && !map.contains(part.left(eq)))
                map.insert(part.left(eq), part.mid(eq + 1));
        }
        return map;
    }

private slots:
    void initTestCase()
    {
        // A failed check here makes Qt Test skip the test functions, so none of them traces into
        // the user's real home.
        QVERIFY(m_home.isValid());
        QVERIFY(use_private_home(m_home.path()));
        // The variable may be set in the environment the tests were started from, and the first
        // test needs it absent.
        qunsetenv("KL_SECURITY_FILE_DIAG");
    }

    // Runs first: the trace file, once open, stays open.
    void diagnosticsOffCreatesNothing()
    {
        forensicOtaLog("f", "e", "d", 1, 2, 3, "p", "c");
        {
            ForensicOtaScope scope("fn", "detail");
            scope.setReturn(1, 0);
        }
        forensicOtaLogWin32Io("WriteFile", L"/x", nullptr, 1, 0, 5, nullptr);
        forensicOtaLogAtomicProbe("primary_move_ok", L"/x", true, 0, 5, 1);
        // The folder is checked and not just the file: with diagnostics off, plain lines, a scope,
        // an I/O line and a probe line must not even create the directory.
        QVERIFY(!QFileInfo::exists(QString::fromStdString(forensicOtaTraceFolder())));
    }

    void lineFormat()
    {
        // Set while the process is running, after lines were already refused, and it must take
        // effect with the next line.
        qputenv("KL_SECURITY_FILE_DIAG", "1");
        forensicOtaSetThreadName("main_ui");
        forensicOtaLog("main", "process_enter", "forensic_handlers_armed", -1, 1, 0, nullptr, "now");
        const QList<QByteArray> lines = newLines();
        QCOMPARE(lines.size(), 1);
        // The null previous value is written as "-", and the line ends in "\r\n" on this platform
        // too.
        const QRegularExpression format(QStringLiteral(
            "^\\[FORENSIC_OTA\\] us=(\\d+) tid=(\\d+) tname=main_ui fn=main event=process_enter "
            "detail=forensic_handlers_armed dur_us=-1 rv=1 gle=0 prev=- curr=now\\r\\n$"));
        const QRegularExpressionMatch match = format.match(QString::fromUtf8(lines.first()));
        QVERIFY2(match.hasMatch(), lines.first().constData());
        // Microseconds since 1601.
        const qint64 unixSeconds =
            static_cast<qint64>(match.captured(1).toULongLong() / 1000000ULL) - 11644473600LL;
        // 11644473600 is the number of seconds from 1601 to 1970, so a stamp of 11644473600000000
        // microseconds would give Unix time 0. Two minutes of slack allow for a slow machine.
        QVERIFY(qAbs(unixSeconds - QDateTime::currentSecsSinceEpoch()) < 120);
        // The tid field is the kernel's thread number, not the pthread handle.
        QCOMPARE(match.captured(2).toULong(), static_cast<unsigned long>(gettid()));

        // Neither the group nor others may read the trace file.
        QCOMPARE(QFileInfo(traceFile()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
    }

    void nullTextsAndThreadNames()
    {
        qputenv("KL_SECURITY_FILE_DIAG", "on");
        const QByteArray longName(100, 'n');
        // A new thread has no name yet, which the first line needs. The join makes sure that its
        // three lines are in the file before the main thread adds the fourth.
        std::thread([&longName] {
            forensicOtaLog(nullptr, "unnamed_thread", nullptr, -1, -999999, 0, nullptr, nullptr);
            forensicOtaSetThreadName(longName.constData());
            forensicOtaLog("f", "long_name", "d", 0, 0, 0, "p", "c");
            forensicOtaSetThreadName(nullptr);
            forensicOtaLog("f", "reset", "d", 0, 0, 0, "p", "c");
        }).join();
        forensicOtaLog("f", "main_thread", "d", 0, 0, 0, "p", "c");
        const QList<QByteArray> lines = newLines();
        QCOMPARE(lines.size(), 4);
        QVERIFY(
            lines[0].contains(" tname=unnamed fn=- event=unnamed_thread detail=- dur_us=-1 rv=-999999 gle=0 "
                              "prev=- curr=-\r\n"));
        // Of the 100 characters, 63 are kept.
        QCOMPARE(fields(lines[1]).value("tname"), longName.left(63));
        // Setting a null name takes the thread back to "unnamed" and does not leave the long name
        // in place.
        QCOMPARE(fields(lines[2]).value("tname"), QByteArray("unnamed"));
        QCOMPARE(fields(lines[3]).value("tname"), QByteArray("main_ui")); // set by lineFormat on this thread
    }

    void flagIsAskedForEveryLine()
    {
        // The trace file exists by now, so only the flag can keep this line out.
        qputenv("KL_SECURITY_FILE_DIAG", "off");
        forensicOtaLog("f", "hidden", nullptr, 0, 0, 0, nullptr, nullptr);
        QCOMPARE(newLines().size(), 0);
        // The value is matched without regard to case, and the line sent while the flag was off is
        // not written later: exactly one line is new.
        qputenv("KL_SECURITY_FILE_DIAG", "TRUE");
        forensicOtaLog("f", "shown", nullptr, 0, 0, 0, nullptr, nullptr);
        QCOMPARE(newLines().size(), 1);
        qunsetenv("KL_SECURITY_FILE_DIAG");
        forensicOtaLog("f", "hidden", nullptr, 0, 0, 0, nullptr, nullptr);
        QCOMPARE(newLines().size(), 0);
    }

    void longLineIsCutButKeepsItsEnd()
    {
        qputenv("KL_SECURITY_FILE_DIAG", "1");
        // Long enough to overrun the line limit by itself, so the cut falls inside the detail and
        // the fields after it are lost.
        const QByteArray detail(3000, 'd');
        forensicOtaLog("f", "long", detail.constData(), 0, 0, 0, nullptr, nullptr);
        forensicOtaLog("f", "next", nullptr, 0, 0, 0, nullptr, nullptr);
        const QList<QByteArray> lines = newLines();
        QCOMPARE(lines.size(), 2);
        // 2047 bytes count the "\r\n", which leaves 2045 for the text before it.
        QCOMPARE(lines[0].size(), 2047);
        QVERIFY(lines[0].endsWith("dd\r\n"));
        // The line after a cut one starts at its own beginning, so the cut neither spills over nor
        // swallows the line break.
        QVERIFY(lines[1].startsWith("[FORENSIC_OTA] us="));
    }

    void scopeLines()
    {
        qputenv("KL_SECURITY_FILE_DIAG", "1");
        KeyloomSetLastError(5);
        {
            // The braces matter: the constructor writes the enter line and the destructor the exit
            // line, so the two blocks give four lines in this order.
            ForensicOtaScope scope("KeyloomAtomicWritePairWin32DoubleStore", "pair_atomic_commit");
        }
        KeyloomSetLastError(0);
        {
            ForensicOtaScope scope("fn", nullptr);
            scope.setReturn(1, 0);
        }
        const QList<QByteArray> lines = newLines();
        QCOMPARE(lines.size(), 4);
        QMap<QByteArray, QByteArray> enter = fields(lines[0]);
        QCOMPARE(enter.value("event"), QByteArray("enter"));
        QCOMPARE(enter.value("detail"), QByteArray("pair_atomic_commit"));
        QCOMPARE(enter.value("dur_us"), QByteArray("-1"));
        QCOMPARE(enter.value("rv"), QByteArray("-999999"));
        QCOMPARE(enter.value("gle"), QByteArray("5")); // the last error when the scope opened
        QMap<QByteArray, QByteArray> exit = fields(lines[1]);
        QCOMPARE(exit.value("event"), QByteArray("exit"));
        QCOMPARE(exit.value("fn"), QByteArray("KeyloomAtomicWritePairWin32DoubleStore"));
        QVERIFY(exit.value("dur_us").toLongLong() >= 0);
        QCOMPARE(exit.value("rv"), QByteArray("-999999")); // setReturn never called
        // The exit line shows 0 although the last error was set to 5 before the scope opened; it
        // does not repeat the value of the enter line.
        QCOMPARE(exit.value("gle"), QByteArray("0"));
        QCOMPARE(fields(lines[2]).value("detail"), QByteArray("-"));
        QCOMPARE(fields(lines[3]).value("rv"), QByteArray("1"));
    }

    void ioAndProbeLines()
    {
        qputenv("KL_SECURITY_FILE_DIAG", "1");
        // The counter belongs to the whole process, so only differences are checked. If the first
        // bump gives 1, the second gives 2, and the I/O lines below must carry attempt=2.
        const std::uint64_t attempt = forensicOtaBumpAtomicAttempt();
        QCOMPARE(forensicOtaAtomicAttemptNumber(), attempt);
        QCOMPARE(forensicOtaBumpAtomicAttempt(), attempt + 1);

        // A lone surrogate has no UTF-8 form. The whole path is then written as "?", not just the
        // one character.
        const wchar_t badPath[] = {L'/', L'a', static_cast<wchar_t>(0xD800), 0};
        forensicOtaLogWin32Io("MoveFileExW", L"/d/ota_state.bin.tmp", L"/d/ota_state.bin", 1, 0, 12, nullptr);
        // Without a function name the line falls back to fn=Win32Io with api=-, and a null second
        // path is written as "-". The next call shows that an empty path is written the same way.
        forensicOtaLogWin32Io(nullptr, L"/d/\u0939\u093f", nullptr, 0, 5, 3, "x");
        forensicOtaLogWin32Io("DeleteFileW", badPath, L"", 0, 2, 1, nullptr);
        // Failure turns into event=probe_fail with ok=0 and rv=0. The error 5 appears as both err
        // and gle, 7 is the duration, and the attempt is the 9 passed in, not the counter.
        forensicOtaLogAtomicProbe("primary_move_failed", L"/d/ota_state.bin", false, 5, 7, 9);
        const QList<QByteArray> lines = newLines();
        QCOMPARE(lines.size(), 4);
        const QByteArray n = QByteArray::number(static_cast<qulonglong>(attempt + 1));
        QVERIFY(
            lines[0].contains(" fn=MoveFileExW event=io detail=api=MoveFileExW path_a=/d/ota_state.bin.tmp "
                              "path_b=/d/ota_state.bin extra=- attempt=" +
                              n + " dur_us=12 rv=1 gle=0 prev=- curr=-\r\n"));
        QVERIFY(lines[1].contains(" fn=Win32Io event=io detail=api=- path_a=/d/" +
                                  QString::fromWCharArray(L"\u0939\u093f").toUtf8() + " path_b=- extra=x "));
        QVERIFY(lines[2].contains(" path_a=? path_b=- "));
        QVERIFY(lines[3].contains(" fn=ATOMIC_WRITE_PROBE event=probe_fail detail=stage=primary_move_failed "
                                  "path=/d/ota_state.bin ok=0 err=5 attempt=9 dur_us=7 rv=0 gle=5 prev=- "
                                  "curr=primary_move_failed\r\n"));
    }

    void dumpFileName_data()
    {
        QTest::addColumn<long long>("unixSeconds");
        QTest::addColumn<unsigned long>("pid");
        QTest::addColumn<QString>("name");
        QTest::newRow("example") << 1709622489LL << 4321UL << "crash_20240305_070809_4321.dmp";
        // One second before 1 March 2024 in UTC, so a leap day that was missed, or a local time
        // zone, would change the name.
        QTest::newRow("leap day") << 1709251199LL << 7UL << "crash_20240229_235959_7.dmp";
        QTest::newRow("epoch") << 0LL << 1UL << "crash_19700101_000000_1.dmp";
    }

    void dumpFileName()
    {
        QFETCH(long long, unixSeconds);
        QFETCH(unsigned long, pid);
        QFETCH(QString, name);
        char path[128];
        QVERIFY(forensic_ota_rules::dumpFilePath(path, sizeof path, "/d/forensic_dumps",
                                                 KeyloomCivilFromUnixSeconds(unixSeconds), pid));
        QCOMPARE(QString::fromLatin1(path), "/d/forensic_dumps/" + name);
        // Ten bytes cannot hold even the start of the name. The call must report failure instead
        // of passing off a cut path as a good one.
        char tiny[10];
        QVERIFY(
            !forensic_ota_rules::dumpFilePath(tiny, sizeof tiny, "/d", KeyloomCivilFromUnixSeconds(0), 1));
    }

    void fifoInPlaceOfTheTraceFileIsPassedOver()
    {
        // A home of its own, because this process already has a trace file elsewhere and the FIFO
        // must be there before the child's first line.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // Must be the path the child works out from XDG_DATA_HOME, or the FIFO would stand where
        // nobody looks and the test would prove nothing.
        const QString product = home.filePath("data/Keyloom");
        const QString trace = product + "/forensic_ota_trace.log";
        QVERIFY(QDir().mkpath(product));
        // Opening a FIFO for writing normally blocks until a reader opens it, and there is none
        // here.
        QCOMPARE(::mkfifo(QFile::encodeName(trace).constData(), 0600), 0);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("KL_SECURITY_FILE_DIAG", "1");
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kFifoChildArgument)});
        QVERIFY(child.waitForStarted());
        const bool finished = child.waitForFinished(20000);
        // A failed check returns at once, so a child that hangs is killed before the result is
        // judged.
        if (!finished)
            child.kill();
        QVERIFY2(finished, "tracing waited on the FIFO");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        struct stat st
        {
        };
        // lstat looks at the entry itself: the FIFO must still be there, neither deleted nor
        // replaced by a regular file.
        QCOMPARE(::lstat(QFile::encodeName(trace).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }

    void crashLeavesRecord_data()
    {
        QTest::addColumn<QString>("kind");
        // Says what the parent puts into the child's environment. The "locked" row says false
        // because that child switches diagnostics on itself, after its first lines.
        QTest::addColumn<bool>("diagnostics");
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("segfault, diagnostics on") << "segv" << true << int(SIGSEGV);
        QTest::newRow("segfault, diagnostics off") << "segv" << false << int(SIGSEGV);
        QTest::newRow("abort, diagnostics on") << "abort" << true << int(SIGABRT);
        QTest::newRow("crash while the log is locked") << "locked" << false << int(SIGSEGV);
        QTest::newRow("stack overflow on a worker thread") << "thread-overflow" << false << int(SIGSEGV);
        QTest::newRow("stack overflow on a QThread") << "qthread-overflow" << true << int(SIGSEGV);
    }

    // Runs one child to its death and checks in turn how it ended, the single record it left, and
    // the trace file. The "locked" and diagnostics-off rows return early, as their trace files
    // differ.
    void crashLeavesRecord()
    {
        QFETCH(QString, kind);
        QFETCH(bool, diagnostics);
        QFETCH(int, signalNumber);

        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString product = home.filePath("data/Keyloom");
        const QString trace = product + "/forensic_ota_trace.log";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        if (diagnostics)
            env.insert("KL_SECURITY_FILE_DIAG", "1");
        else
            env.remove("KL_SECURITY_FILE_DIAG");
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArgument), kind});
        QVERIFY(child.waitForStarted());
        // Has to be read while the child is known to QProcess; once it has finished, processId
        // gives 0.
        const qint64 pid = child.processId();
        // A handler stuck on the lock would hang here.
        QVERIFY2(child.waitForFinished(30000), "the crashed child did not end");
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // After a crash QProcess reports the signal's number as the exit code on Unix. The handler
        // must therefore let the process die of the original signal and not exit by itself.
        QCOMPARE(child.exitCode(), signalNumber);

        const QDir dumps(product + "/forensic_dumps");
        const QStringList records = dumps.entryList(QDir::Files);
        // One crash leaves one record, even though the handlers were installed twice.
        QCOMPARE(records.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^crash_\\d{8}_\\d{6}_%1\\.dmp$").arg(pid))
                     .match(records.first())
                     .hasMatch(),
                 qPrintable(records.first()));
        const QByteArray record = readFile(dumps.filePath(records.first()));
        QVERIFY(record.contains("signal=" + QByteArray::number(signalNumber) + " ("));
        if (kind == "abort" || kind.endsWith("overflow")) {
            // Recorded by the thread that died.
            const QRegularExpressionMatch ids =
                QRegularExpression(QStringLiteral("\npid=(\\d+) tid=(\\d+)\n"))
                    .match(QString::fromUtf8(record));
            QVERIFY2(ids.hasMatch(), record.constData());
            QCOMPARE(ids.captured(1).toLongLong(), pid);
            // On Linux the main thread's tid equals the pid. A different tid shows that the
            // overflowed worker wrote the record itself, which it can do only on a stack other
            // than the one it used up.
            if (kind != "abort")
                QVERIFY(ids.captured(2).toLongLong() != pid);
        } else {
            QVERIFY(record.contains("address=0x0000000000000000\n"));
        }
        QVERIFY(record.contains("\nbacktrace:\n"));
        QVERIFY(record.contains("\nmemory map:\n"));
        QVERIFY(record.contains("tst_forensic_ota_trace")); // the program's own mapping
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(dumps.filePath(records.first())).constData(), &st), 0);
        // No permission bit for the group or others may be set on the record.
        QCOMPARE(st.st_mode & 0077, 0u);

        if (kind == "locked") {
            // Written past the lock that the stuck thread holds.
            QVERIFY(
                readFile(trace).contains("[FORENSIC_OTA] event=unhandled_exception code=0x0000000B tid="));
            return;
        }
        if (!diagnostics) {
            // The dump record does not depend on diagnostics, but the trace file does: the crash
            // must not create it.
            QVERIFY(!QFileInfo::exists(trace));
            return;
        }
        const QByteArray log = readFile(trace);
        QCOMPARE(log.count("[FORENSIC_OTA] event=handlers_installed\r\n"), 1);
        QVERIFY(log.contains(
            " tname=main_ui fn=main event=process_enter detail=forensic_handlers_armed dur_us=-1 "
            "rv=1 gle=0 prev=- curr=-\r\n"));
        // The code has eight upper-case hex digits: SIGABRT, 6, becomes 00000006 and SIGSEGV, 11,
        // becomes 0000000B.
        const QByteArray code = QByteArray::number(signalNumber, 16).toUpper().rightJustified(8, '0');
        QVERIFY(log.contains("[FORENSIC_OTA] event=unhandled_exception code=0x" + code + " tid="));
        // The length compared is the number of bytes in the path's file-system encoding.
        const QByteArray path = QFile::encodeName(dumps.filePath(records.first()));
        QVERIFY(log.contains("[FORENSIC_OTA] event=minidump_written ok=1 path_utf16_len=" +
                             QByteArray::number(path.size()) + " tid="));
    }
};

int main(int argc, char **argv)
{
    // The child roles need the exact number of arguments, so ordinary Qt Test options still reach
    // qExec. crash_child does not return.
    if (argc == 3 && std::strcmp(argv[1], kChildArgument) == 0)
        crash_child(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], kFifoChildArgument) == 0)
        return fifo_trace_child();
    QCoreApplication app(argc, argv);
    TestForensicOtaTrace test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forensic_ota_trace.moc"
