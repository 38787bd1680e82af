#pragma once

// What the tests of the built MentraUpdater share: a data and runtime folder
// of their own per test, runs in log-only mode with the pauses shortened, an
// installation with a signed update for it, and the installed program running.
#include "installer_test_support.h"
#include "signed_update_support.h"
#include "tests/support/as_student.h"

#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace installer_test {

// The installed program running, as the student would have it while the
// installer starts: the student's own process (an installer stops only the
// student's), which writes its record beside it.
struct RunningProgram
{
    explicit RunningProgram(const QString &program)
    {
        const QString record = program + QStringLiteral(".record");
        if (!QFileInfo::exists(record))
            writeFile(record, QByteArray());
        handToStudent(record);
        const QProcessEnvironment env = runningStandinEnvironment();
        process.setProcessEnvironment(env);
        {
            const AsStudent student;
            process.start(program, QStringList());
        }
        process.waitForStarted();
        waitFor([&] { return readFile(record).endsWith('\n'); });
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
    // Each test's own data folder, with a private runtime folder in it, and
    // its folder for a student's installation and update.
    void makeDataFolder()
    {
        m_data = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(m_data->filePath(QStringLiteral("runtime"))));
        QVERIFY(QFile::setPermissions(m_data->filePath(QStringLiteral("runtime")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_student = std::make_unique<QTemporaryDir>();
        // The student's programs are started from below it before it is handed over.
        QVERIFY(::chmod(QFile::encodeName(m_student->path()).constData(), 0755) == 0);
    }
    // Handed to the student, with the data folder, before each of the student's runs.
    const QTemporaryDir &studentFolder() const { return *m_student; }

    // Runs the installer as pkexec or sudo starts it (with root's rights)
    // when `extra` names the student in PKEXEC_UID or SUDO_UID, else as the
    // student's own run.
    int run(const QStringList &arguments, const QProcessEnvironment &extra = {},
            const QString &program = QStringLiteral(MENTRA_UPDATER_BINARY))
    {
        QProcess process;
        start(process, arguments, extra, program);
        return finish(process);
    }

    void start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &extra,
               const QString &program)
    {
        const bool raised =
            extra.contains(QStringLiteral("PKEXEC_UID")) || extra.contains(QStringLiteral("SUDO_UID"));
        startWith(process, arguments, extra, program, raised);
    }

    static int finish(QProcess &process)
    {
        if (!process.waitForFinished(60000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

    // `asRoot` keeps the test's own rights; otherwise the run is the
    // student's, on the folders handed to the student.
    void startWith(QProcess &process, const QStringList &arguments, const QProcessEnvironment &extra,
                   const QString &program, bool asRoot)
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
        if (asRoot) {
            process.start(program, arguments);
            return;
        }
        QVERIFY(handToStudent(m_data->path()) && handToStudent(m_student->path()));
        const AsStudent student;
        QVERIFY(student.ok());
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
    std::unique_ptr<QTemporaryDir> m_student;
};

} // namespace installer_test
