#pragma once

// What the tests of the built MentraUpdater share: a data and runtime folder
// of their own per test, runs in log-only mode with the pauses shortened, an
// installation with a signed update for it, and the installed program running.
#include "installer_test_support.h"
#include "signed_update_support.h"

#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace installer_test {

// A temporary folder for runs with raised rights, which the installer makes
// only in a layout no one but root may change: as root it lies right under
// "/" (never under /tmp, which anyone may write), 0755, readable by the
// student; otherwise in the usual temporary folder.
class RootOnlyTemporaryDir : public QTemporaryDir
{
public:
    RootOnlyTemporaryDir()
        : QTemporaryDir(::geteuid() == 0 ? QStringLiteral("/keyloom-installer-test-XXXXXX")
                                         : QDir::tempPath() + QStringLiteral("/keyloom-installer-test-XXXXXX"))
    {
        ::chmod(QFile::encodeName(path()).constData(), 0755);
    }
};

// The installed program running, as the student would have it while the installer starts.
struct RunningProgram
{
    explicit RunningProgram(const QString &program)
    {
        const QProcessEnvironment env = runningStandinEnvironment();
        process.setProcessEnvironment(env);
        process.start(program, QStringList());
        process.waitForStarted();
        waitFor([&] { return readFile(program + QStringLiteral(".record")).endsWith('\n'); });
    }
    ~RunningProgram()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    QProcess process;
};

class InstallerProgramFixture : public QObject
{
protected:
    // Each test's own data folder, with a private runtime folder in it.
    void makeDataFolder()
    {
        m_data = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(m_data->filePath(QStringLiteral("runtime"))));
        QVERIFY(QFile::setPermissions(m_data->filePath(QStringLiteral("runtime")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    int run(const QStringList &arguments, const QProcessEnvironment &extra = {},
            const QString &program = QStringLiteral(MENTRA_UPDATER_BINARY))
    {
        QProcess process;
        start(process, arguments, extra, program);
        if (!process.waitForFinished(60000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

    void start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &extra,
               const QString &program)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_data->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_data->filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("MENTRA_UPDATER_LOG_ONLY"), QStringLiteral("1"));
        env.insert(QStringLiteral("MENTRA_UPDATER_TIME_SCALE"), QStringLiteral("0.01"));
        env.remove(QStringLiteral("PKEXEC_UID"));
        env.remove(QStringLiteral("SUDO_UID"));
        for (const QString &key : extra.keys()) {
            if (extra.value(key).isEmpty())
                env.remove(key);
            else
                env.insert(key, extra.value(key));
        }
        process.setProcessEnvironment(env);
        process.start(program, arguments);
    }

    QString log() const
    {
        return QString::fromUtf8(readFile(m_data->filePath(QStringLiteral("KeyloomOta/MentraUpdater.log"))));
    }

    // A temporary installation with a stand-in program and data, and a payload
    // for it unpacked in extract/ from the signed staging/update.zip.
    void makeInstallation(const QString &root)
    {
        QVERIFY(copyStandin(root + QStringLiteral("/install/Keyloom"), "old"));
        QVERIFY(writeFile(root + QStringLiteral("/install/data/lessons.txt"), "old lessons"));
        QVERIFY(writeFile(root + QStringLiteral("/install/settings.ini"), "student settings"));
        QVERIFY(copyStandin(root + QStringLiteral("/extract/Release/app/Keyloom"), "new"));
        QVERIFY(writeFile(root + QStringLiteral("/extract/Release/app/data/lessons.txt"), "new lessons"));
        QVERIFY(writeFile(root + QStringLiteral("/extract/Release/app/data/extra/new.txt"), "added"));
        QVERIFY(writeFile(root + QStringLiteral("/extract/__MACOSX/Release/app/Keyloom"), "resource fork"));
        repack(root);
    }

    // Packs and signs extract/ again after a test changed it.
    void repack(const QString &root)
    {
        const QString error =
            packSignedUpdate(root + QStringLiteral("/extract"), root + QStringLiteral("/staging/update.zip"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The hand-off's arguments: the unpacked folder, the installation, the
    // program's name and the signed archive.
    static QStringList handOff(const QString &root)
    {
        return {root + QStringLiteral("/extract"), root + QStringLiteral("/install"),
                QStringLiteral("Keyloom"), root + QStringLiteral("/staging/update.zip")};
    }
    // The installer as an administrator installs it: in `folder`, beside the program.
    static QString installInstaller(const QString &folder)
    {
        const QString installer = folder + QStringLiteral("/MentraUpdater");
        return copyStandinFrom(QStringLiteral(MENTRA_UPDATER_BINARY), installer) ? installer : QString();
    }
    // What installer runs left in an installation: backup folders, the lock file.
    static QStringList runTraces(const QString &install)
    {
        return QDir(install).entryList({QStringLiteral(".mentra-*")},
                                       QDir::AllEntries | QDir::Hidden | QDir::System);
    }
    // The installer's private folders left in the runtime folder.
    QStringList privateFolders() const
    {
        return QDir(m_data->filePath(QStringLiteral("runtime")))
            .entryList({QStringLiteral("KeyloomUpdate-*")}, QDir::AllEntries | QDir::Hidden);
    }

    std::unique_ptr<QTemporaryDir> m_data;
};

} // namespace installer_test
