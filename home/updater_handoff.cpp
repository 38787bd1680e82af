/*
 * Turns an unpacked update into a running installer. handOffToUpdater locates the payload folder,
 * checks that it carries an installer, settles whether the start needs elevation, and from that
 * picks which copy of the installer to run. Failures come back as a result with a text ready to
 * show, and the system's error code where a start was tried.
 */
#include "home/updater_handoff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQueue>

namespace {

// The extraction folder counts as depth 0. A folder at depth 11 still has its children queued at
// depth 12; those are tested for the program, but 12 > 11 stops them from being listed.
constexpr int kMaxExpandedDepth = 11;

const QString kProgram = QString::fromLatin1(kKeyloomProgramFileName);
const QString kUpdater = QString::fromLatin1(kUpdaterProgramFileName);

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

UpdaterHandoffResult failure(const QString &message, std::uint32_t error = 0)
{
    // The started flag and both paths keep their defaults, so a failed result carries only the
    // text and the code.
    UpdaterHandoffResult result;
    result.message = message;
    result.error = error;
    return result;
}

void stage(const UpdaterHandoffRequest &request, const QString &text)
{
    // The callback is optional, and calling an empty std::function would throw.
    if (request.onStage)
        request.onStage(text);
}

QString systemText(std::uint32_t code)
{
    const QString text = KeyloomErrorMessageTextWin32(code).trimmed();
    return text.isEmpty() ? QStringLiteral("(no system text)") : text;
}

} // namespace

QString installedUpdaterPath(const QString &appDir)
{
    return QDir(QFileInfo(appDir).absoluteFilePath()).filePath(kUpdater);
}

QString resolvePayloadRoot(const QString &extractRoot)
{
    if (!QFileInfo(extractRoot).isDir())
        return {};
    struct Node
    {
        QString path;
        int depth;
    };
    // First in, first out: all folders of one depth are examined before any deeper one, which is
    // what makes the first hit the shallowest.
    QQueue<Node> queue;
    queue.enqueue({QFileInfo(extractRoot).absoluteFilePath(), 0});
    while (!queue.isEmpty()) {
        const Node node = queue.dequeue();
        const QDir folder(node.path);
        // Tested before the depth limit, so a program in a folder at the last depth is still
        // found.
        if (QFileInfo(folder.filePath(kProgram)).isFile())
            return node.path;
        if (node.depth > kMaxExpandedDepth)
            continue;
        // Sorting by name settles ties the same way on each run: with the program in both "a" and
        // "b", "a" is returned. Hidden folders are not listed, since QDir::Hidden is not asked
        // for.
        const QStringList children = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &child : children) {
            if (child.compare(QStringLiteral("__MACOSX"), Qt::CaseInsensitive) == 0)
                continue;
            queue.enqueue({folder.filePath(child), node.depth + 1});
        }
    }
    return {};
}

// The checks run from the archive's layout to the rights needed and then to the start. Nothing is
// written before the installer is copied in the unelevated branch, so an earlier failure leaves
// the disk as it was.
UpdaterHandoffResult handOffToUpdater(const UpdaterHandoffRequest &request)
{
    const QString payloadRoot = resolvePayloadRoot(request.extractDir);
    if (payloadRoot.isEmpty()) {
        const QStringList entries =
            QDir(request.extractDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
        return failure(
            QStringLiteral("Update package layout is invalid (%1 not found inside ZIP).\nExtracted to:\n%2"
                           "\n\nTop-level entries:\n%3")
                .arg(kProgram, nativePath(request.extractDir),
                     entries.isEmpty() ? QStringLiteral("(empty)") : entries.join(QLatin1Char('\n'))));
    }
    const QString payloadUpdater = QDir(payloadRoot).filePath(kUpdater);
    // Required even when the installed installer will be the one started, so a package without its
    // own installer is refused in both cases.
    if (!QFileInfo::exists(payloadUpdater)) {
        return failure(
            QStringLiteral("%1 not found in the downloaded ZIP!\n\nExpected beside %2 at:\n%3\n\n"
                           "Please rebuild update.zip from the program's build output folder so that it "
                           "includes %1 in the same folder as %2, and publish it again.")
                .arg(kUpdater, kProgram, nativePath(payloadUpdater)));
    }
    stage(request, QStringLiteral("Preparing to install…"));

    // Paths are made absolute because the installer starts in another working folder, where a
    // relative one would point elsewhere.
    const QString appDir = QFileInfo(request.appDir).absoluteFilePath();
    KeyloomElevatedStartRequest start;
    start.arguments = QStringList{nativePath(payloadRoot), nativePath(appDir), kProgram,
                                  nativePath(QFileInfo(request.archivePath).absoluteFilePath())};
    // Filled in before KeyloomStartUsesLauncher is asked, as that call decides from this request.
    start.writableFolder = appDir;
    start.elevation = request.elevation;
    start.launcher = request.elevationLauncher;
    // Decided once, so that the installer chosen below is the one started the chosen way.
    const bool elevated = KeyloomStartUsesLauncher(start);
    start.elevation = elevated ? KeyloomElevation::Launcher : KeyloomElevation::Direct;

    QString installer;
    if (elevated) {
        // With an administrator's rights only the installer the administrator
        // installed runs: a copy in a folder the student can write could be
        // swapped while the administrator's prompt is open.
        installer = installedUpdaterPath(appDir);
        if (!QFileInfo(installer).isFile()) {
            return failure(
                QStringLiteral("%1 is missing beside the installed %2:\n%3\n\nThe update needs "
                               "administrator rights, and only the installed %1 is started with them. "
                               "Please reinstall %2 so that %1 exists in the installation folder.")
                    .arg(kUpdater, kProgram, nativePath(installer)));
        }
        start.workingFolder = appDir;
    } else {
        // Started with the student's own rights, the update's own installer runs
        // from the staging folder.
        const QString stagingRoot = QFileInfo(request.stagingRoot).absoluteFilePath();
        installer = QDir(stagingRoot).filePath(kUpdater);
        // QFile::copy never overwrites, so a copy left by an earlier attempt has to go first. If
        // it cannot be removed, the copy below fails and reports it.
        if (QFileInfo::exists(installer))
            QFile::remove(installer);
        // The permissions are set explicitly because QFile::copy carries over those of the
        // unpacked file, which may lack the execute bit. Only the owner gets access here.
        if (!QFile::copy(payloadUpdater, installer) ||
            !QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            return failure(QStringLiteral("Could not copy %1 to temp (Access Denied?).\nSource: %2\nTemp: %3")
                               .arg(kUpdater, nativePath(payloadUpdater), nativePath(installer)));
        }
        start.workingFolder = stagingRoot;
    }
    start.program = installer;

    stage(request, QStringLiteral("Requesting administrator permission…"));
    const KeyloomElevatedStartResult started = KeyloomStartElevatedWin32(start);
    if (started.started) {
        UpdaterHandoffResult result;
        result.started = true;
        result.updaterPath = installer;
        result.payloadRoot = payloadRoot;
        return result;
    }
    // Tested before the error code, so that a refusal is explained by its own reason and not by
    // the general texts below.
    if (!started.refusal.isEmpty()) {
        return failure(
            QStringLiteral("The update cannot be installed: you may not write the installation folder, "
                           "and it does not belong to the administrator:\n%1\n\nAdministrator rights are "
                           "asked only for an installation whose folders and %2 are owned by root and "
                           "writable by no one else. Please make the installation folder writable for you, "
                           "or ask the administrator to install %3 there.\n\nTarget: %4")
                .arg(started.refusal, kUpdater, kProgram, nativePath(appDir)),
            started.error);
    }
    if (started.error == kKeyloomErrorCancelled) {
        // The numbers go in one by one, but the texts go in together through the multi-string arg,
        // which replaces its placeholders in one pass. A path that itself contains "%4" is
        // therefore left as it is.
        return failure(
            QStringLiteral("Failed to request Admin rights (the administrator prompt returned "
                           "ERROR_CANCELLED / 1223).\nEither the consent prompt was declined, or it was "
                           "never shown.\n\nPlease run %1 as Administrator manually, or try UPDATE NOW "
                           "again and confirm the administrator prompt.\n\nWin32: %2 \u2014 %3\nUpdater: %4")
                .arg(kProgram)
                .arg(started.error)
                .arg(systemText(started.error), nativePath(installer)),
            started.error);
    }
    // What remains is any other failed start. The first placeholder names the step that was really
    // tried, taken from the start's result and not from the earlier decision.
    return failure(
        QStringLiteral("Failed to request Admin rights. Please run the software as Administrator "
                       "manually.\n\n%1 failed.\nWin32: %2 \u2014 %3\nUpdater: %4\nPayload: %5\nTarget: %6")
            .arg(started.elevated ? QStringLiteral("pkexec") : QStringLiteral("Starting the installer"))
            .arg(started.error)
            .arg(systemText(started.error), nativePath(installer), nativePath(payloadRoot),
                 nativePath(appDir)),
        started.error);
}
