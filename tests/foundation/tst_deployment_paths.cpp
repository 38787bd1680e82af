/*
 * Checks how the program decides between portable and installed, and which folders follow from
 * that. Rules that take their input as arguments are called directly, some with probes or folder
 * makers that merely record what was asked. Rules that look at the environment, the executable's
 * folder or the registry file run in a child process: the test prepares a temporary program
 * folder, starts a copy of its own binary there and compares the key=value lines it prints, or the
 * files it leaves. Markers, registry file and environment therefore have to be in place before the
 * child starts.
 */
#include "foundation/deployment_rules.h"
#include "foundation/keyloom_paths_win32.h"
#include "foundation/typing_ui_preferences.h"

#include <QtTest>

#include <sys/stat.h>

#include <cstdio>

namespace {

// Scenarios that must run in a fresh process: the decisions are cached per
// process, and the program folder is the folder of the running executable.
int runChild(const QString &scenario, int argc, char **argv)
{
    // Writes one key=value pair per line in UTF-8, the form that child() takes apart again.
    auto print = [](const char *key, const QString &value) {
        std::printf("%s=%s\n", key, value.toUtf8().constData());
    };
    auto flag = [](bool b) { return b ? QStringLiteral("portable") : QStringLiteral("installed"); };

    // Handled before the general path because the first question has to be asked while no
    // application object exists.
    if (scenario == QLatin1String("early")) {
        // Asked before the application object exists, then after it: the
        // early answer must not be kept.
        const bool early = keyloom_is_portable_deployment();
        // Changes the right answer between the two questions: KEYLOOM_INSTALLED=1 gives
        // "installed", and without it the bare program folder gives "portable". A kept early
        // answer would print "installed" twice.
        qunsetenv("KEYLOOM_INSTALLED");
        QCoreApplication app(argc, argv);
        print("early", flag(early));
        print("late", flag(keyloom_is_portable_deployment()));
        return 0;
    }

    QCoreApplication app(argc, argv);
    // Both forms are asked here for each remaining scenario, so their decisions are already taken
    // when the steps below change the environment or purge.
    print("native", flag(KeyloomIsPortableDeploymentWin32()));
    print("qt", flag(keyloom_is_portable_deployment()));
    if (scenario == QLatin1String("cache")) {
        // The opposite of what the child was started with. A decision made anew would now be
        // "installed", so "portable" in the lines below can only come from the cache.
        qputenv("KEYLOOM_PORTABLE", "0");
        qputenv("KEYLOOM_INSTALLED", "1");
        print("native_after", flag(KeyloomIsPortableDeploymentWin32()));
        print("qt_after", flag(keyloom_is_portable_deployment()));
    } else if (scenario == QLatin1String("folders")) {
        // These calls do more than build text: dataFolders() finds the local folder on disk once
        // the child has ended.
        print("local", QString::fromStdWString(KeyloomLocalAppDataDirWin32()));
        print("public", QString::fromStdWString(KeyloomPublicDocumentsDirWin32()));
        print("ota", QString::fromStdWString(KeyloomOtaStatePathWin32()));
        print("ota_backup", QString::fromStdWString(KeyloomOtaStateBackupPathWin32()));
        print("session_root", QString::fromStdWString(KeyloomPortableSessionRootDirWin32()));
    } else if (scenario == QLatin1String("purge")) {
        // Prints no result of its own; purge() looks at the disk afterwards.
        KeyloomPurgePortableSessionStateWin32();
    }
    return 0;
}

} // namespace

// Markers are looked for beside the running executable, so m_appDir holds a copy of this binary
// and can be filled with markers freely. init() resets that folder and the config folder before
// each case. The data and state folders under m_tmp are not reset, so a test must not expect them
// to be empty.
class TestDeploymentPaths : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString m_appDir;

    // Runs a copy of this test binary from m_appDir with a clean deployment environment.
    QMap<QString, QString> child(const QString &scenario, const QMap<QString, QString> &env = {})
    {
        // Starts from the real environment so the child still has what it needs to run, such as
        // library paths. The two forcing variables are taken out, or a value set on the
        // developer's machine would decide. The case's own values go in last and so win.
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"KEYLOOM_PORTABLE", "KEYLOOM_INSTALLED"})
            pe.remove(QString::fromLatin1(name));
        // Registry file, data and state all move below m_tmp, which keeps the child away from the
        // real user's folders.
        pe.insert("XDG_CONFIG_HOME", m_tmp.path() + "/config");
        pe.insert("XDG_DATA_HOME", m_tmp.path() + "/data");
        pe.insert("XDG_STATE_HOME", m_tmp.path() + "/state");
        for (auto it = env.begin(); it != env.end(); ++it)
            pe.insert(it.key(), it.value());
        QProcess p;
        p.setProcessEnvironment(pe);
        p.start(m_appDir + "/KeyloomTest", {"--child", scenario});
        // A child that doesn't start, takes over 20 seconds or ends with an error gives an empty
        // map. Each lookup then yields an empty string, which fails the comparison with the
        // expected text.
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return {};
        QMap<QString, QString> out;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            // Splits at the first '=', so a further one inside a path stays in the value. The
            // empty piece after the last newline gives -1 and is skipped.
            const int eq = line.indexOf('=');
            if (eq > 0)
                out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        return out;
    }

    // A failed QVERIFY in here leaves only this helper: the failure is recorded, but the calling
    // test goes on with its next line. The file is closed when f goes out of scope, so its content
    // is complete before a child starts.
    void writeFile(const QString &path, const QByteArray &content = "x")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // The value is written as it stands, so its spelling sets the type: "dword:00000001" is a
    // number, a bare "1" is text. The file lies below the folder that child() hands over as
    // XDG_CONFIG_HOME.
    void setUserRegistry(const QByteArray &value)
    {
        writeFile(m_tmp.path() + "/config/Keyloom/registry.ini",
                  "[Software\\Keyloom\\Install]\ninstalled=" + value + "\n");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_appDir = m_tmp.path() + "/app";
        QVERIFY(QDir().mkpath(m_appDir));
        // The copy is checked once here; init() repeats it without looking at the result.
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), m_appDir + "/KeyloomTest"));
    }

    void init()
    {
        // Every case starts from a program folder without markers and no registry file.
        QDir(m_appDir).removeRecursively();
        QDir(m_tmp.path() + "/config").removeRecursively();
        QDir().mkpath(m_appDir);
        // Works only because the folder was removed above: QFile::copy doesn't overwrite an
        // existing file.
        QFile::copy(QCoreApplication::applicationFilePath(), m_appDir + "/KeyloomTest");
    }

    void pathJoin_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("backslashJoin");
        QTest::addColumn<QString>("nativeJoin");
        QTest::newRow("trailing backslash") << "C:\\a\\"
                                            << "b"
                                            << "C:\\a\\b"
                                            << "C:\\a\\b";
        // Here the two joins differ: the first inserts the backslash it is given, the native one a
        // '/', which gives C:\a/b.
        QTest::newRow("no trailing separator") << "C:\\a"
                                               << "b"
                                               << "C:\\a\\b"
                                               << "C:\\a/b";
        QTest::newRow("empty first") << ""
                                     << "b"
                                     << "b"
                                     << "b";
        // With either side empty the other comes back unchanged, without a separator added.
        QTest::newRow("empty second") << "C:\\a"
                                      << ""
                                      << "C:\\a"
                                      << "C:\\a";
        // Either kind of slash at the end counts as a separator, so nothing is inserted even where
        // a backslash was asked for.
        QTest::newRow("trailing slash") << "C:/a/"
                                        << "b"
                                        << "C:/a/b"
                                        << "C:/a/b";
        // "." and ".." stay in the text; joining doesn't resolve them.
        QTest::newRow("no normalisation") << "/x/./y"
                                          << "../z"
                                          << "/x/./y\\../z"
                                          << "/x/./y/../z";
    }

    void pathJoin()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, backslashJoin);
        QFETCH(QString, nativeJoin);
        // join() takes the separator as an argument, which lets the backslash form be checked on
        // any platform.
        QCOMPARE(QString::fromStdWString(
                     keyloom_path_rules::join(first.toStdWString(), second.toStdWString(), L'\\')),
                 backslashJoin);
        QCOMPARE(QString::fromStdWString(KeyloomPathJoinWin32(first.toStdWString(), second.toStdWString())),
                 nativeJoin);
    }

    void ensureDirectoryCreationOrder()
    {
        QStringList tried;
        // Makes a folder creator that touches no disk: it notes the path and gives the chosen
        // result. last is copied into the inner lambda because recorder's parameter is gone when
        // that lambda runs, while tried is shared so the test can read it.
        auto recorder = [&](KeyloomCreateFolderResult last) {
            return [&tried, last](const std::wstring &p) {
                tried << QString::fromStdWString(p);
                return last;
            };
        };
        // Levels are tried from the root down, and the drive root keeps its backslash.
        // AlreadyExists at each level still counts as success.
        QVERIFY(keyloom_path_rules::ensure_directory(L"C:\\x\\y\\z",
                                                     recorder(KeyloomCreateFolderResult::AlreadyExists)));
        QCOMPARE(tried, (QStringList{"C:\\", "C:\\x", "C:\\x\\y", "C:\\x\\y\\z"}));
        tried.clear();
        // A failure on a parent doesn't end the walk: all three levels are tried although /home
        // already failed, and the result is still false.
        QVERIFY(
            !keyloom_path_rules::ensure_directory(L"/home/u/f", recorder(KeyloomCreateFolderResult::Failed)));
        QCOMPARE(tried, (QStringList{"/home", "/home/u", "/home/u/f"}));
        // The recorder would report Created here, so the false comes from the empty path itself.
        QVERIFY(!keyloom_path_rules::ensure_directory(L"", recorder(KeyloomCreateFolderResult::Created)));
    }

    void ensureDirectoryOnDisk()
    {
        const QString deep = m_tmp.path() + "/e/x/y/z";
        QVERIFY(KeyloomEnsureDirectoryWin32(deep.toStdWString()));
        QVERIFY(QFileInfo(deep).isDir());
        // The folder is there by now; asking again must succeed, so callers needn't check first.
        QVERIFY(KeyloomEnsureDirectoryWin32(deep.toStdWString()));
        // A file where the folder should be is a failure, not "already exists".
        writeFile(m_tmp.path() + "/e/file");
        QVERIFY(!KeyloomEnsureDirectoryWin32((m_tmp.path() + "/e/file").toStdWString()));
        QVERIFY(!KeyloomEnsureParentDirectoryWin32((m_tmp.path() + "/e/file/inner.bin").toStdWString()));
        // A bare file name has no folder part, so there is nothing to create and that counts as
        // success.
        QVERIFY(KeyloomEnsureParentDirectoryWin32(L"no-separator.bin"));
        QVERIFY(KeyloomEnsureParentDirectoryWin32((m_tmp.path() + "/e/p/q/file.bin").toStdWString()));
        QVERIFY(QFileInfo(m_tmp.path() + "/e/p/q").isDir());
    }

    void decisionRuleOrder_data()
    {
        // Probe answers in rule order: forced portable, forced installed,
        // folder unknown, portable marker, installed marker, registry, folder text.
        QTest::addColumn<QString>("answers");
        QTest::addColumn<bool>("portable");
        QTest::addColumn<int>("probesAsked");
        // The first probe says yes, which settles it after one question; the forced-installed
        // probe isn't reached although it would say yes too.
        QTest::newRow("forced portable wins over forced installed") << "1100000" << true << 1;
        QTest::newRow("forced installed") << "0100000" << false << 2;
        // The four later probes would also say yes, but an unknown folder already ends the search
        // as portable at the third question.
        QTest::newRow("unknown folder") << "0011111" << true << 3;
        QTest::newRow("portable marker before installed marker") << "0001111" << true << 4;
        QTest::newRow("installed marker") << "0000100" << false << 5;
        QTest::newRow("registry") << "0000010" << false << 6;
        QTest::newRow("installation folder") << "0000001" << false << 7;
        // Portable is the fallback, reached only after all seven probes have said no.
        QTest::newRow("nothing: portable") << "0000000" << true << 7;
    }

    void decisionRuleOrder()
    {
        QFETCH(QString, answers);
        QFETCH(bool, portable);
        QFETCH(int, probesAsked);
        int asked = 0;
        // i is copied because it is a parameter of probe and gone when the returned lambda runs.
        // asked and answers belong to the test function, which outlives the lambdas, so they are
        // shared by reference.
        auto probe = [&](int i) {
            return [&, i] {
                ++asked;
                return answers.at(i) == '1';
            };
        };
        // Filled by position, so the order here has to match the order of the digits in answers.
        DeploymentProbes p{probe(0), probe(1), probe(2), probe(3), probe(4), probe(5), probe(6)};
        QCOMPARE(keyloom_decide_portable(p), portable);
        // The right answer alone isn't enough: the count shows that asking stopped at the rule
        // that decided, for example after five probes for "0000100".
        QCOMPARE(asked, probesAsked);
    }

    void installationFolderText_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("installed");
        QTest::newRow("apps") << "D:\\Apps\\Keyloom" << false;
        QTest::newRow("program files") << "C:\\Program Files\\Keyloom" << true;
        // In capitals, unlike the row above, which shows that letter case is ignored.
        QTest::newRow("program files x86") << "C:\\PROGRAM FILES (X86)\\Keyloom" << true;
        QTest::newRow("user programs") << "C:\\Users\\u\\AppData\\Local\\Programs\\Keyloom" << true;
        QTest::newRow("programdata sub-folder") << "C:\\ProgramData\\Keyloom" << true;
        // Something has to follow the system folder: C:\ProgramData\Keyloom counts as installed,
        // C:\ProgramData alone does not.
        QTest::newRow("directly in programdata") << "C:\\ProgramData" << false;
        QTest::newRow("directly in program files") << "C:\\Program Files" << false;
        QTest::newRow("linux folder") << "/opt/keyloom" << false;
    }

    void installationFolderText()
    {
        QFETCH(QString, folder);
        QFETCH(bool, installed);
        QCOMPARE(keyloom_path_rules::folder_looks_installed(folder.toStdWString()), installed);
    }

    void forcingValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("isTrue");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("TRUE") << "TRUE" << true;
        QTest::newRow("tRuE") << "tRuE" << true;
        // From here on the values are refused: other words for yes don't count, and " 1" fails
        // because blanks aren't trimmed.
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("on") << "on" << false;
        QTest::newRow("padded") << " 1" << false;
        QTest::newRow("empty") << "" << false;
    }

    void forcingValues()
    {
        QFETCH(QString, value);
        QFETCH(bool, isTrue);
        QCOMPARE(keyloom_forcing_value_is_true(value.toStdString()), isTrue);
    }

    // native and qt have separate columns because the two forms disagree in two rows: a folder
    // named portable.mode, and a registry flag stored as text.
    void bothFormsDecide_data()
    {
        QTest::addColumn<QString>("portableEnv");
        QTest::addColumn<QString>("installedEnv");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("native");
        QTest::addColumn<QString>("qt");
        QTest::newRow("TRUE beats installed=1") << "TRUE"
                                                << "1"
                                                << ""
                                                << "portable"
                                                << "portable";
        QTest::newRow("yes is ignored") << "yes"
                                        << ""
                                        << ""
                                        << "portable"
                                        << "portable";
        QTest::newRow("forced installed") << ""
                                          << "true"
                                          << ""
                                          << "installed"
                                          << "installed";
        QTest::newRow("no marker, plain folder") << ""
                                                 << ""
                                                 << ""
                                                 << "portable"
                                                 << "portable";
        QTest::newRow("installed marker") << ""
                                          << ""
                                          << "installed-file"
                                          << "installed"
                                          << "installed";
        QTest::newRow("portable marker beats installed marker") << ""
                                                                << ""
                                                                << "portable-file installed-file"
                                                                << "portable"
                                                                << "portable";
        // The Qt form takes a folder of that name as the marker and stops there. The native form
        // passes over it and goes on to the registry, where the dword makes it installed. Without
        // the dword both would answer portable and the difference wouldn't show.
        QTest::newRow("portable marker folder counts for the Qt form only") << ""
                                                                            << ""
                                                                            << "portable-folder dword"
                                                                            << "installed"
                                                                            << "portable";
        QTest::newRow("dword flag") << ""
                                    << ""
                                    << "dword"
                                    << "installed"
                                    << "installed";
        // The native form wants a dword, passes over the text and ends at the portable fallback;
        // the Qt form accepts the text "1".
        QTest::newRow("text flag counts for the Qt form only") << ""
                                                               << ""
                                                               << "text"
                                                               << "portable"
                                                               << "installed";
    }

    void bothFormsDecide()
    {
        QFETCH(QString, portableEnv);
        QFETCH(QString, installedEnv);
        QFETCH(QString, setup);
        QFETCH(QString, native);
        QFETCH(QString, qt);
        // setup is a list of words separated by blanks, such as "portable-folder dword". Skipping
        // empty parts turns an empty setup into no steps at all.
        const QStringList steps = setup.split(' ', Qt::SkipEmptyParts);
        if (steps.contains("portable-file"))
            writeFile(m_appDir + "/portable.mode");
        if (steps.contains("portable-folder"))
            QVERIFY(QDir().mkpath(m_appDir + "/portable.mode"));
        if (steps.contains("installed-file"))
            writeFile(m_appDir + "/installed.mode");
        if (steps.contains("dword"))
            setUserRegistry("dword:00000001");
        if (steps.contains("text"))
            setUserRegistry("1");
        // Empty text in a row means the variable is left unset, not set to an empty value.
        QMap<QString, QString> env;
        if (!portableEnv.isEmpty())
            env.insert("KEYLOOM_PORTABLE", portableEnv);
        if (!installedEnv.isEmpty())
            env.insert("KEYLOOM_INSTALLED", installedEnv);
        const auto out = child("decide", env);
        QCOMPARE(out.value("native"), native);
        QCOMPARE(out.value("qt"), qt);
    }

    void decisionIsCachedPerProcess()
    {
        const auto out = child("cache", {{"KEYLOOM_PORTABLE", "1"}});
        QCOMPARE(out.value("native"), QStringLiteral("portable"));
        QCOMPARE(out.value("native_after"), QStringLiteral("portable"));
        QCOMPARE(out.value("qt_after"), QStringLiteral("portable"));
    }

    void qtFormDoesNotKeepAnAnswerTakenBeforeTheApplication()
    {
        const auto out = child("early", {{"KEYLOOM_INSTALLED", "1"}});
        QCOMPARE(out.value("early"), QStringLiteral("installed"));
        QCOMPARE(out.value("late"), QStringLiteral("portable"));
    }

    void dataFolders()
    {
        // When installed, the local folder and the OTA state go below XDG_DATA_HOME, the public
        // folder and the OTA backup below XDG_STATE_HOME. There is no portable session root then,
        // so that path is empty.
        auto installed = child("folders", {{"KEYLOOM_INSTALLED", "1"}});
        QCOMPARE(installed.value("local"), m_tmp.path() + "/data/Keyloom");
        QCOMPARE(installed.value("public"), m_tmp.path() + "/state/Keyloom");
        QCOMPARE(installed.value("ota"), m_tmp.path() + "/data/Keyloom/ota_state.bin");
        QCOMPARE(installed.value("ota_backup"), m_tmp.path() + "/state/Keyloom/ota_state_backup.bin");
        QCOMPARE(installed.value("session_root"), QString());
        QVERIFY(QFileInfo(m_tmp.path() + "/data/Keyloom").isDir());
        // In Qt's permission flags 0x0070 stands for the group and 0x0007 for others. A 0700
        // folder gives zero under this mask, while 0750 would leave 0x0050 and fail.
        QCOMPARE(QFileInfo(m_tmp.path() + "/data/Keyloom").permissions() & 0x0077,
                 QFileDevice::Permissions());

        // The portable form keeps its data beside the executable, so the XDG folders set by
        // child() play no part in these paths.
        auto portable = child("folders", {{"KEYLOOM_PORTABLE", "1"}});
        QCOMPARE(portable.value("session_root"), m_appDir + "/portable_data");
        QCOMPARE(portable.value("local"), m_appDir + "/portable_data/local");
        QCOMPARE(portable.value("public"), m_appDir + "/portable_data/public");
        QVERIFY(QFileInfo(m_appDir + "/portable_data/local").isDir());
    }

    // KEYLOOM_PORTABLE=1 is set for each row, and for the decision alone it would outrank marker
    // and registry. Erasing asks for more: either sign of an installation is enough to keep the
    // data.
    void purge_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("erased");
        QTest::newRow("portable copy") << "" << true;
        QTest::newRow("installed marker blocks it") << "installed-file" << false;
        QTest::newRow("registry flag blocks it") << "dword" << false;
    }

    void purge()
    {
        QFETCH(QString, setup);
        QFETCH(bool, erased);
        const QString root = m_appDir + "/portable_data";
        const QString outside = m_tmp.path() + "/outside";
        writeFile(root + "/local/profile/readonly.json");
        // Read-only for its owner, so the purge has to cope with files that can't be opened for
        // writing.
        QVERIFY(::chmod(QFile::encodeName(root + "/local/profile/readonly.json").constData(), 0400) == 0);
        writeFile(outside + "/keep.txt");
        QVERIFY(QDir().mkpath(root + "/public"));
        // The link sits inside the folder to erase but leads out of it. The purge has to remove
        // the link itself; following it would delete keep.txt, which is checked in the last line.
        QVERIFY(QFile::link(outside, root + "/public/link"));
        if (setup == "installed-file")
            writeFile(m_appDir + "/installed.mode");
        if (setup == "dword")
            setUserRegistry("dword:00000001");

        child("purge", {{"KEYLOOM_PORTABLE", "1"}});

        QCOMPARE(QFileInfo::exists(root), !erased);
        QVERIFY(QFileInfo::exists(outside + "/keep.txt"));
    }
};

int main(int argc, char **argv)
{
    // Decided before an application object is built, because runChild() makes its own and the
    // "early" scenario has to ask without one. The test for three arguments comes first, so
    // argv[1] and argv[2] exist when read.
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLatin1(argv[2]), argc, argv);
    QCoreApplication app(argc, argv);
    TestDeploymentPaths test;
    // The result becomes the exit code, which is non-zero when a test failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_deployment_paths.moc"
