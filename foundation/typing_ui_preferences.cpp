#include "foundation/typing_ui_preferences.h"

#include "foundation/deployment_rules.h"
#include "platform/program_folder.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QVariant>

namespace {

bool registry_install_flag_is_set(const QVariant &value)
{
    if (!value.isValid())
        return false;
    if (value.type() == QVariant::Bool)
        return value.toBool();
    bool ok = false;
    if (value.toUInt(&ok) == 1 && ok)
        return true;
    return value.toString().trimmed() == QLatin1String("1");
}

bool registry_reports_installed_deployment()
{
    const QString key = QStringLiteral("Software\\Keyloom\\Install");
    for (KeyloomRegistryHive hive : {KeyloomRegistryHive::CurrentUser, KeyloomRegistryHive::LocalMachine}) {
        const QVariant value =
            KeyloomRegistryValueAsVariant(KeyloomRegistryRead(hive, key, QStringLiteral("installed")));
        if (registry_install_flag_is_set(value))
            return true;
    }
    return false;
}

// Backslashes are turned into slashes explicitly: the native separator on
// Linux is already '/', so QDir::fromNativeSeparators would leave them.
QString lowered_with_slashes(const QString &folder)
{
    return QDir::fromNativeSeparators(folder).replace('\\', '/').toLower();
}

bool path_looks_like_windows_program_files(const QString &lowered)
{
    return lowered.contains(QLatin1String("/program files/")) ||
           lowered.contains(QLatin1String("/program files (x86)/"));
}

bool path_looks_like_installed_windows_layout(const QString &lowered)
{
    return lowered.contains(QLatin1String("/programdata/")) ||
           lowered.contains(QLatin1String("/appdata/local/programs/"));
}

bool forcing_variable_is_true(const char *name)
{
    return keyloom_forcing_value_is_true(qgetenv(name).toStdString());
}

bool compute_portable(const QString &programFolder)
{
    DeploymentProbes probes;
    probes.forcedPortable = [] { return forcing_variable_is_true("KEYLOOM_PORTABLE"); };
    probes.forcedInstalled = [] { return forcing_variable_is_true("KEYLOOM_INSTALLED"); };
    probes.programFolderUnknown = [&] { return programFolder.isEmpty(); };
    // A folder of the marker's name counts too (QFileInfo::exists).
    probes.portableMarker = [&] {
        return QFileInfo::exists(programFolder + QStringLiteral("/portable.mode"));
    };
    probes.installedMarker = [&] {
        return QFileInfo::exists(programFolder + QStringLiteral("/installed.mode"));
    };
    probes.registryInstalled = [] { return registry_reports_installed_deployment(); };
    probes.folderLooksInstalled = [&] {
        const QString lowered = lowered_with_slashes(programFolder);
        return path_looks_like_windows_program_files(lowered) ||
               path_looks_like_installed_windows_layout(lowered);
    };
    return keyloom_decide_portable(probes);
}

} // namespace

bool keyloom_is_portable_deployment()
{
    static QMutex mutex;
    static bool cached = false;
    static bool kPortable = false;

    QMutexLocker lock(&mutex);
    if (cached)
        return kPortable;
    // Before the application object exists Qt knows no program folder; a
    // decision cached then would call every copy portable for the whole
    // process. Such an early answer is taken from the executable's path and
    // not kept.
    if (QCoreApplication::instance() == nullptr) {
        const QString exe = QString::fromStdString(KeyloomModuleFileName());
        return compute_portable(exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath());
    }
    kPortable = compute_portable(QCoreApplication::applicationDirPath());
    cached = true;
    return kPortable;
}

bool keyloom_is_installed_deployment()
{
    return !keyloom_is_portable_deployment();
}
