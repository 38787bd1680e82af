/*
 * Drives one update as a chain of event-loop callbacks: the archive is fetched, then its
 * signature, then a worker thread unpacks, then the installer hand-off runs. Each step starts the
 * next from its own finished handler, and the members downloadReply, signatureReply and
 * extractRunning tell which step is active. The handlers run in the controller's thread, while the
 * worker reports through signals and is told to stop through requestCancel. Failures, refusals and
 * cancels meet in endUpdate, which stops the work before it removes the folder that work uses.
 * Several calls, such as setValue on the modal dialog and exec on a box, run a nested event loop,
 * so other handlers may run before they return.
 */
#include "home/ota_update_controller.h"

#include "foundation/service_address.h"
#include "home/ota_update_limits.h"
#include "home/ota_update_staging.h"
#include "home/ota_zip_extract_worker.h"
#include "home/update_application_quit.h"
#include "home/update_endpoints.h"
#include "home/updater_handoff.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

// Minimum gap between two renderings of the extraction progress; updates arriving sooner are
// merged into one.
constexpr int kRenderIntervalMs = 75;
// Bounds the loop in renderPendingExtractProgress, which a worker reporting without pause could
// otherwise keep going.
constexpr int kMaxRenderPasses = 8;
// These waits block the controller's thread, so each one is also the longest the interface stays
// frozen at that point.
constexpr int kExtractFinishWaitMs = 5000;
constexpr int kFailWaitMs = 3000;
constexpr int kAbortWaitMs = 8000;
constexpr int kTerminateWaitMs = 2000;
// Largest value of a 32-bit int. The progress dialog counts in int while byte counts are qint64,
// so they are capped to this before the cast.
constexpr qint64 kMaxProgressValue = 2147483647;

// Holds the replacement hand-off in a function-local static, created on first use. It stays empty,
// which selects the real hand-off, until setInstallerHandOff assigns to the returned reference.
std::function<UpdaterHandoffResult(const UpdaterHandoffRequest &)> &installerHandOffOverride()
{
    static std::function<UpdaterHandoffResult(const UpdaterHandoffRequest &)> handOff;
    return handOff;
}

// Monotonic milliseconds, never 0 (0 means "never rendered").
qint64 nowMs()
{
    // The clock starts at the first call, so the values only have meaning relative to each other;
    // adding 1 keeps the very first one away from 0.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed() + 1;
}

// Used for both the archive and its signature. The policy follows redirects but not from https to
// http; such a redirect ends the reply with InsecureRedirectError, which onDownloadFinished turns
// into a refusal.
QNetworkRequest makeDownloadRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

} // namespace

// Shared by the progress dialog and the message boxes so that they look alike. The Yes button is
// picked out by its text, and both "Yes" and "&Yes" are listed because the property holds the
// mnemonic mark when there is one.
QString otaDialogStylesheet()
{
    return QStringLiteral(
        "QProgressDialog, QMessageBox { background-color: #ffffff; color: #0f172a; font-family: \"Segoe "
        "UI\", "
        "Tahoma, sans-serif; }\n"
        "QProgressDialog QLabel, QMessageBox QLabel { color: #334155; font-size: 10.5pt; padding: 6px 4px; "
        "background: transparent; }\n"
        "QProgressBar { border: 1px solid #cbd5e1; border-radius: 4px; background-color: #f1f5f9; "
        "text-align: "
        "center; color: #0f172a; min-height: 18px; max-height: 18px; }\n"
        "QProgressBar::chunk { background-color: rgb(39, 88, 187); border-radius: 3px; }\n"
        "QProgressDialog QPushButton, QMessageBox QPushButton { background-color: #ffffff; color: #334155; "
        "border: "
        "1px solid #cbd5e1; border-radius: 4px; padding: 7px 16px; font-size: 10pt; font-weight: bold; "
        "min-width: "
        "88px; min-height: 30px; }\n"
        "QProgressDialog QPushButton:hover, QMessageBox QPushButton:hover { background-color: #f8fafc; "
        "border-color: #94a3b8; }\n"
        "QMessageBox QPushButton[text=\"Yes\"], QMessageBox QPushButton[text=\"&Yes\"] { background-color: "
        "rgb(39, "
        "88, 187); color: #ffffff; border: 1px solid #2c3e50; }\n"
        "QMessageBox QPushButton[text=\"Yes\"]:hover, QMessageBox QPushButton[text=\"&Yes\"]:hover { "
        "background-color: rgb(5, 112, 183); }\n");
}

// Creates the helpers that last as long as the controller, all owned by it as child objects. Both
// timers are single-shot: the flush timer is armed for one postponed rendering, and the inactivity
// timer is pushed back by being started again.
OtaUpdateController::OtaUpdateController(QObject *parent) : QObject(parent)
{
    networkManager = new QNetworkAccessManager(this);
    extractFlushTimer = new QTimer(this);
    extractFlushTimer->setSingleShot(true);
    // The delays here are at most 75 ms, and the default coarse timer type may shift them.
    extractFlushTimer->setTimerType(Qt::PreciseTimer);
    connect(extractFlushTimer, &QTimer::timeout, this, &OtaUpdateController::onExtractProgressFlushTimer);
    inactivityTimer = new QTimer(this);
    inactivityTimer->setSingleShot(true);
    connect(inactivityTimer, &QTimer::timeout, this, &OtaUpdateController::onInactivity);
}

// Stops the worker before the members go, since destroying a QThread that still runs is fatal.
// This can block for as long as the waits in abortBackgroundExtract allow.
OtaUpdateController::~OtaUpdateController()
{
    abortBackgroundExtract();
}

// Values below 1 become 1, so 0 or -5 gives a 1 ms limit. A timer already running keeps its old
// interval until the next data restarts it.
void OtaUpdateController::setInactivityTimeoutMs(int milliseconds)
{
    inactivityTimeoutMs = qMax(1, milliseconds);
}

// Checks the address, prepares the staging folder, file and dialog, then starts the archive
// request and returns; the rest happens in the reply's handlers. A bad address is reported before
// any state changes, so that path needs no cleanup.
void OtaUpdateController::startUpdate(const QString &address, QWidget *dialogParent)
{
    if (updateRunning)
        return;
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed, QUrl::TolerantMode);
    const bool valid = keyloomIsHttpsAddress(url);
    // An address that names no download location is never asked.
    if (!valid || !keyloomServiceAddressIsSet(url)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Update"),
                        valid
                            ? QStringLiteral("No update download address is set for this copy of Keyloom, so "
                                             "the update cannot be downloaded.")
                            : QStringLiteral("Invalid download URL."),
                        QMessageBox::Ok, dialogParent);
        box.setStyleSheet(otaDialogStylesheet());
        box.exec();
        return;
    }
    // Set before the first step that can fail, as is downloadUrl, because endUpdate resets the
    // flag and offers that address in its box.
    updateRunning = true;
    downloadUrl = trimmed;
    downloadedBytes = 0;
    signature.clear();

    // Runs before the new folder is made, so this update's own folder does not exist yet while old
    // ones are cleared.
    removeStaleOtaStagingFolders();
    QString stagingError;
    staging = makeOtaStagingRoot(&stagingError);
    if (!staging) {
        stagingRoot.clear();
        failAndCleanup(
            QStringLiteral("Could not create a private folder for the update:\n%1").arg(stagingError));
        return;
    }
    stagingRoot = staging->path();
    zipPath = stagingRoot + QStringLiteral("/update.zip");
    extractDir = stagingRoot + QStringLiteral("/extract");

    downloadFile = new QFile(zipPath, this);
    // Unbuffered, so that a failed write shows at once and not at a later flush.
    if (!downloadFile->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        failAndCleanup(QStringLiteral("Could not create download file:\n%1").arg(zipPath));
        return;
    }

    // A range of 0 to 0 shows a busy indicator, which stays until the first progress report with a
    // known total.
    progressDialog = new QProgressDialog(QStringLiteral("Downloading update…"), QStringLiteral("Cancel"), 0,
                                         0, dialogParent);
    progressDialog->setObjectName(QStringLiteral("otaUpdateProgressDialog"));
    progressDialog->setWindowTitle(QStringLiteral("Software Update"));
    progressDialog->setWindowModality(Qt::ApplicationModal);
    progressDialog->setMinimumDuration(0);
    progressDialog->setMinimumWidth(420);
    // Without these two, reaching the maximum would reset and hide the dialog, although the same
    // dialog goes on to show the signature check and the extraction.
    progressDialog->setAutoReset(false);
    progressDialog->setAutoClose(false);
    progressDialog->setValue(0);
    progressDialog->setMaximum(0);
    progressDialog->setStyleSheet(otaDialogStylesheet());
    connect(progressDialog, &QProgressDialog::canceled, this, &OtaUpdateController::onCancel);
    progressDialog->show();

    downloadReply = networkManager->get(makeDownloadRequest(url));
    connect(downloadReply, &QNetworkReply::downloadProgress, this, &OtaUpdateController::onDownloadProgress);
    connect(downloadReply, &QNetworkReply::readyRead, this, &OtaUpdateController::onDownloadReadyRead);
    connect(downloadReply, &QNetworkReply::finished, this, &OtaUpdateController::onDownloadFinished);
    // Armed together with the request, so a server that never answers is caught as well as one
    // that stalls midway.
    inactivityTimer->start(inactivityTimeoutMs);
}

// Appends one piece to the archive and keeps the running total. On false the update has already
// been ended and downloadFile is null, so the caller must return without touching either.
bool OtaUpdateController::writeDownloadChunk(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return true;
    // Counted before writing, so the piece that passes the limit never reaches the disk. With a
    // limit of 1000 and 900 bytes stored, a piece of 100 is accepted and one of 101 is refused.
    downloadedBytes += bytes.size();
    if (downloadedBytes > otaUpdateLimits().maxArchiveBytes) {
        refuseAndCleanup(QStringLiteral("Download failed:\nThe update is larger than %1 bytes.")
                             .arg(otaUpdateLimits().maxArchiveBytes));
        return false;
    }
    // A short write counts as a failure too, for instance on a full disk.
    if (downloadFile->write(bytes) != bytes.size()) {
        failAndCleanup(QStringLiteral("Could not write the update to disk:\n%1\n%2")
                           .arg(zipPath, downloadFile->errorString()));
        return false;
    }
    return true;
}

void OtaUpdateController::onDownloadReadyRead()
{
    if (downloadReply == nullptr || downloadFile == nullptr)
        return;
    inactivityTimer->start(inactivityTimeoutMs);
    writeDownloadChunk(downloadReply->readAll());
}

// Updates the label and bar from the reply's counters; the bytes themselves are stored by
// onDownloadReadyRead. Having received 1536000 of 3072000 bytes shows "1500 / 3000 KB".
void OtaUpdateController::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    inactivityTimer->start(inactivityTimeoutMs);
    if (!progressDialog)
        return;
    // Qt reports a total of -1 when the server sends no length. The bar then stays a busy
    // indicator and only the received amount is shown.
    if (bytesTotal > 0) {
        progressDialog->setLabelText(QStringLiteral("Downloading update… %1 / %2 KB")
                                         .arg(bytesReceived / 1024)
                                         .arg(bytesTotal / 1024));
        progressDialog->setRange(0, int(qMin(bytesTotal, kMaxProgressValue)));
        // Last: the modal dialog's setValue runs the event loop, where the
        // download may fail and the dialog be gone when it returns.
        progressDialog->setValue(int(qMin(bytesReceived, kMaxProgressValue)));
    } else {
        progressDialog->setLabelText(QStringLiteral("Downloading update… %1 KB").arg(bytesReceived / 1024));
    }
}

// Shared by both requests. With neither reply pending there is nothing to time out, so a late
// timeout is ignored.
void OtaUpdateController::onInactivity()
{
    if (downloadReply == nullptr && signatureReply == nullptr)
        return;
    failAndCleanup(
        QStringLiteral("Download failed:\nNo data was received for %1 ms; the connection timed out.")
            .arg(inactivityTimeoutMs));
}

// Closes the archive file and, if all bytes arrived and were stored, goes on to request the
// signature.
void OtaUpdateController::onDownloadFinished()
{
    if (downloadReply == nullptr)
        return;
    QNetworkReply *reply = downloadReply;
    // Cleared before anything else, so that endUpdate, if called below, does not abort or delete
    // this reply a second time. The local pointer stays usable after deleteLater, which deletes
    // only once control is back in the event loop.
    downloadReply = nullptr;
    inactivityTimer->stop();
    if (reply->error() != QNetworkReply::NoError) {
        reply->deleteLater();
        const QString message = QStringLiteral("Download failed:\n%1").arg(reply->errorString());
        // A redirect to a less safe address is a refusal of what lies there.
        if (reply->error() == QNetworkReply::InsecureRedirectError)
            refuseAndCleanup(message);
        else if (reply->error() != QNetworkReply::OperationCanceledError)
            failAndCleanup(message);
        return;
    }
    // Takes whatever arrived since the last readyRead; an empty remainder is accepted.
    const QByteArray rest = reply->readAll();
    reply->deleteLater();
    if (!writeDownloadChunk(rest))
        return;
    // The result is kept because close does not report a flush that failed.
    const bool flushed = downloadFile->flush();
    downloadFile->close();
    if (!flushed || downloadFile->error() != QFileDevice::NoError) {
        failAndCleanup(QStringLiteral("Could not write the update to disk:\n%1\n%2")
                           .arg(zipPath, downloadFile->errorString()));
        return;
    }

    // The detached signature lies beside the archive; nothing is unpacked without it.
    if (progressDialog)
        progressDialog->setLabelText(QStringLiteral("Checking update signature…"));
    // The signature's address is the archive's with ".sig" appended, so a path ending in app.zip
    // gives app.zip.sig.
    signatureReply = networkManager->get(makeDownloadRequest(QUrl(downloadUrl + QStringLiteral(".sig"))));
    connect(signatureReply, &QNetworkReply::finished, this, &OtaUpdateController::onSignatureFinished);
    connect(signatureReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        inactivityTimer->start(inactivityTimeoutMs);
        // Checked while the data arrives, so an oversized file is cut off early instead of being
        // received in full.
        if (received > otaUpdateLimits().maxSignatureBytes)
            refuseAndCleanup(
                QStringLiteral("Update signature could not be downloaded:\nthe file is too large."));
    });
    inactivityTimer->start(inactivityTimeoutMs);
}

// Keeps the signature in memory for the worker and on disk for the installer, then starts the
// extraction. Any network error here is a refusal, so the browser is not offered even after a mere
// connection loss.
void OtaUpdateController::onSignatureFinished()
{
    if (signatureReply == nullptr)
        return;
    QNetworkReply *reply = signatureReply;
    signatureReply = nullptr;
    inactivityTimer->stop();
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        // The archive is here but cannot be verified: it is refused as one that failed its check.
        refuseAndCleanup(
            QStringLiteral("Update signature could not be downloaded:\n%1\nThe update was not installed.")
                .arg(reply->errorString()));
        return;
    }
    // The read is bounded as well, so no more than the limit is kept in memory whatever the
    // progress reports said.
    signature = reply->read(otaUpdateLimits().maxSignatureBytes);
    // Beside the archive for the installer, which checks the archive again itself.
    QFile signatureFile(zipPath + QStringLiteral(".sig"));
    if (!signatureFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        signatureFile.write(signature) != signature.size() || !signatureFile.flush()) {
        failAndCleanup(QStringLiteral("Could not write the update to disk:\n%1\n%2")
                           .arg(signatureFile.fileName(), signatureFile.errorString()));
        return;
    }
    signatureFile.close();
    if (progressDialog) {
        progressDialog->setLabelText(QStringLiteral("Extracting update…"));
        // Drops the byte-based range of the download and returns to the busy indicator until the
        // first extraction progress sets a file-based maximum.
        progressDialog->setRange(0, 0);
        progressDialog->setValue(0);
    }
    startBackgroundExtract();
}

// During extraction this only asks the worker to stop; the update ends in onExtractFinished when
// the worker's finished signal arrives. In the download steps it ends the update at once.
void OtaUpdateController::onCancel()
{
    if (extractRunning) {
        if (extractWorker != nullptr)
            extractWorker->requestCancel();
        return;
    }
    // Abort emits finished before it returns, so onDownloadFinished has already cleared
    // downloadReply when the next call runs. A pending signature request is aborted by endUpdate.
    if (downloadReply != nullptr)
        downloadReply->abort();
    failAndCleanup(QStringLiteral("Update download canceled."));
}

// Builds a fresh thread and worker for each extraction, hands over the key and signature, and
// queues the extract call. The outcome comes back through onExtractFinished.
void OtaUpdateController::startBackgroundExtract()
{
    abortBackgroundExtract();
    extractDir = stagingRoot + QStringLiteral("/extract");
    extractRunning = true;
    resetExtractProgressUiState();

    extractThread = new QThread(this);
    // Created without a parent, since an object with a parent cannot be moved to another thread.
    extractWorker = new OtaZipExtractWorker;
    // Set before the thread starts, so the worker has its key and signature before extract can
    // run.
    extractWorker->requireSignature(updateSigningPublicKey(), signature);
    extractWorker->moveToThread(extractThread);
    // The worker belongs to its thread and is deleted when that thread finishes; the code here
    // only drops its pointer.
    connect(extractThread, &QThread::finished, extractWorker, &QObject::deleteLater);
    extractRefused = false;
    connect(extractWorker, &OtaZipExtractWorker::progress, this, &OtaUpdateController::onExtractProgress);
    // Having this object as context makes the lambda run in the controller's thread. Queued
    // signals from one sender arrive in the order sent, so a refusal emitted before finished is
    // known by the time onExtractFinished reads the flag.
    connect(extractWorker, &OtaZipExtractWorker::refused, this, [this] { extractRefused = true; });
    connect(extractWorker, &OtaZipExtractWorker::finished, this, &OtaUpdateController::onExtractFinished);
    extractThread->start(QThread::InheritPriority);
    // Queued, so extract runs in the worker's thread once its event loop is up. The method is
    // found by name at run time, and a name or argument types that do not match give false.
    const bool invoked = QMetaObject::invokeMethod(extractWorker, "extract", Qt::QueuedConnection,
                                                   Q_ARG(QString, zipPath), Q_ARG(QString, extractDir));
    if (!invoked) {
        abortBackgroundExtract();
        failAndCleanup(QStringLiteral("Internal error: could not start background extraction."));
    }
}

// Keeps only the newest report and decides whether to draw it now or later. The first and the
// final report are drawn at once; those between are spaced by kRenderIntervalMs.
void OtaUpdateController::onExtractProgress(int current, int total, const QString &currentFile)
{
    if (!progressDialog || total <= 0)
        return;
    pendingExtractCurrent = current;
    pendingExtractTotal = total;
    // Both separators are accepted, so "bin\app.exe" is shown as "app.exe". Without one the index
    // is -1 and the whole name is kept.
    const int separator =
        qMax(currentFile.lastIndexOf(QLatin1Char('/')), currentFile.lastIndexOf(QLatin1Char('\\')));
    pendingExtractFile = currentFile.mid(separator + 1);
    pendingExtractDirty = true;
    // A rendering further up the call stack will see the dirty flag and pick these values up in
    // its next pass.
    if (progressRenderBusy)
        return;
    if (current < total && lastExtractRenderMs != 0) {
        const qint64 since = nowMs() - lastExtractRenderMs;
        // A report 30 ms after the last rendering arms the timer for the remaining 45 ms. An
        // already active timer is left alone, or steady reports would keep postponing it.
        if (since < kRenderIntervalMs) {
            if (!extractFlushTimer->isActive())
                extractFlushTimer->start(int(qMax<qint64>(1, kRenderIntervalMs - since)));
            return;
        }
    }
    renderPendingExtractProgress(current >= total);
}

void OtaUpdateController::onExtractProgressFlushTimer()
{
    renderPendingExtractProgress(false);
}

// Draws the stored progress and repeats while newer values came in during the drawing. With force,
// or once the final value is pending, further passes follow immediately; otherwise the newer
// values wait for the timer. The busy flag keeps nested calls out.
void OtaUpdateController::renderPendingExtractProgress(bool force)
{
    if (!progressDialog || progressRenderBusy || !pendingExtractDirty)
        return;
    progressRenderBusy = true;
    // This rendering supersedes one the timer was waiting to make.
    extractFlushTimer->stop();
    bool forced = force;
    for (int pass = 0;; ++pass) {
        // After eight passes the rest is left to the timer, which gives the event loop a turn.
        if (pass == kMaxRenderPasses || !progressDialog) {
            if (!extractFlushTimer->isActive())
                extractFlushTimer->start(1);
            break;
        }
        const int total = pendingExtractTotal;
        const int value = qMax(0, qMin(pendingExtractCurrent, total));
        const QString file = pendingExtractFile;
        // Cleared before drawing, so a report delivered inside setValue sets it again and is
        // noticed below.
        pendingExtractDirty = false;
        const QString label = QStringLiteral("Extracting update… %1 / %2%3")
                                  .arg(value)
                                  .arg(total)
                                  .arg(file.isEmpty() ? QString() : QStringLiteral("  (%1)").arg(file));
        // Updating a modal progress dialog lets the event loop deliver more progress.
        progressDialog->setMaximum(total);
        progressDialog->setValue(value);
        // Checked again because the dialog may have been closed while setValue ran the event loop.
        if (progressDialog)
            progressDialog->setLabelText(label);
        lastExtractRenderMs = nowMs();
        emit progressRendered(value, total, label);
        if (!pendingExtractDirty)
            break;
        const bool final = pendingExtractTotal > 0 && pendingExtractCurrent >= pendingExtractTotal;
        if (final || forced) {
            forced = true;
            continue;
        }
        if (!extractFlushTimer->isActive())
            extractFlushTimer->start(
                int(qMax<qint64>(1, kRenderIntervalMs - (nowMs() - lastExtractRenderMs))));
        break;
    }
    progressRenderBusy = false;
}

// Returns the progress state to that of a fresh extraction. A last rendering time of 0 lets the
// first report be drawn without delay.
void OtaUpdateController::resetExtractProgressUiState()
{
    extractFlushTimer->stop();
    pendingExtractCurrent = 0;
    pendingExtractTotal = 0;
    pendingExtractFile.clear();
    pendingExtractDirty = false;
    lastExtractRenderMs = 0;
    progressRenderBusy = false;
}

// Draws what progress is left, winds down the thread and chooses the ending: hand-off, refusal or
// plain failure.
void OtaUpdateController::onExtractFinished(bool ok, const QString &errorMessage)
{
    // Both flags are clear once endUpdate has run, so a finished signal delivered after that is
    // dropped.
    if (!extractRunning && !updateRunning)
        return;
    extractRunning = false;
    extractFlushTimer->stop();
    renderPendingExtractProgress(true);
    if (extractThread != nullptr) {
        // Quit only ends the thread's event loop after the current slot returns, hence the wait.
        extractThread->quit();
        extractThread->wait(kExtractFinishWaitMs);
        extractThread->deleteLater();
    }
    extractThread = nullptr;
    extractWorker = nullptr;
    const QString message = QStringLiteral("Could not extract update package:\n%1").arg(errorMessage);
    if (ok)
        proceedAfterSuccessfulExtract();
    else if (extractRefused)
        refuseAndCleanup(message);
    else
        failAndCleanup(message);
}

// Announces the unpacked folder, then hands over to the installer and, if it started, schedules
// the program's exit. If it did not start, the normal failure path removes the staging folder.
void OtaUpdateController::proceedAfterSuccessfulExtract()
{
    if (progressDialog)
        progressDialog->setLabelText(QStringLiteral("Preparing to install…"));
    const QString payload = extractDir;
    emit readyForHandOff(payload);

    // The installer reads the signed archive from the staging folder (and, started
    // with the student's rights, runs from there), which therefore stays.
    UpdaterHandoffRequest request;
    request.extractDir = payload;
    request.stagingRoot = stagingRoot;
    request.appDir = QCoreApplication::applicationDirPath();
    request.archivePath = zipPath;
    // The callback holds a guarded copy of the pointer, so a stage reported after the dialog is
    // gone does nothing.
    QPointer<QProgressDialog> dialog = progressDialog;
    request.onStage = [dialog](const QString &label) {
        if (dialog)
            dialog->setLabelText(label);
    };
    const auto &handOff = installerHandOffOverride();
    const UpdaterHandoffResult result = handOff ? handOff(request) : handOffToUpdater(request);
    if (!result.started) {
        failAndCleanup(result.message);
        return;
    }
    closeProgressDialog();
    updateRunning = false;
    // The installer waits for this program to end.
    QTimer::singleShot(0, qApp, [] { quitApplicationForUpdate(); });
}

// Stops the worker without showing a message or touching the download and staging state. It first
// asks politely, waits up to 8 s, then terminates the thread and waits up to 2 s more. With no
// extraction running it only resets state, so startBackgroundExtract can call it each time.
void OtaUpdateController::abortBackgroundExtract()
{
    extractFlushTimer->stop();
    pendingExtractDirty = false;
    // Called directly, not queued: a queued call would wait in the worker's event loop until
    // extract had returned.
    if (extractWorker != nullptr)
        extractWorker->requestCancel();
    if (extractThread != nullptr) {
        extractThread->quit();
        if (!extractThread->wait(kAbortWaitMs)) {
            extractThread->terminate();
            extractThread->wait(kTerminateWaitMs);
        }
        extractThread->deleteLater();
    }
    extractThread = nullptr;
    extractWorker = nullptr;
    extractRunning = false;
}

void OtaUpdateController::closeProgressDialog()
{
    if (progressDialog) {
        // Closing the dialog reports a cancel; the update is past listening to it.
        disconnect(progressDialog, nullptr, this, nullptr);
        progressDialog->close();
        // Deferred deletion, because this may run inside the dialog's own canceled signal or its
        // setValue call.
        progressDialog->deleteLater();
    }
    progressDialog = nullptr;
}

// Does nothing when no folder was made. stagingRoot keeps its text, so stagingFolder still returns
// the last path afterwards.
void OtaUpdateController::removeStagingFolder()
{
    if (staging)
        staging->remove();
    staging.reset();
}

void OtaUpdateController::failAndCleanup(const QString &message)
{
    endUpdate(message, true);
}

void OtaUpdateController::refuseAndCleanup(const QString &message)
{
    endUpdate(message, false);
}

// The one ending for failed, refused and canceled updates. It stops the worker, the requests and
// the file, in that order, then removes the folder and only then shows the box, whose event loop
// thus finds the state already reset.
void OtaUpdateController::endUpdate(const QString &message, bool offerDownloadPage)
{
    if (extractRunning) {
        pendingExtractDirty = false;
        extractFlushTimer->stop();
        if (extractWorker != nullptr)
            extractWorker->requestCancel();
        if (extractThread != nullptr) {
            extractThread->quit();
            // A thread still busy with a large entry is deleted once it ends, never while it runs.
            if (extractThread->wait(kFailWaitMs))
                extractThread->deleteLater();
            else
                connect(extractThread, &QThread::finished, extractThread, &QObject::deleteLater);
        }
        extractThread = nullptr;
        extractWorker = nullptr;
        extractRunning = false;
    }
    inactivityTimer->stop();
    // Goes through pointers to the members so that each one can be set to null. Disconnecting
    // comes first because abort emits finished at once, which would re-enter the finished
    // handlers.
    for (QNetworkReply **reply : {&downloadReply, &signatureReply}) {
        if (*reply != nullptr) {
            disconnect(*reply, nullptr, this, nullptr);
            (*reply)->abort();
            (*reply)->deleteLater();
            *reply = nullptr;
        }
    }
    // Closed before the staging folder is removed, since Windows does not delete a file that is
    // open in the usual way.
    if (downloadFile != nullptr) {
        downloadFile->close();
        downloadFile->deleteLater();
        downloadFile = nullptr;
    }
    closeProgressDialog();
    updateRunning = false;
    // A failed update leaves nothing behind that a later start could pick up.
    removeStagingFolder();

    // If the controller's parent is not a widget the cast gives null and the box has no parent.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Update"), message, QMessageBox::Ok,
                    qobject_cast<QWidget *>(parent()));
    box.setStyleSheet(otaDialogStylesheet());
    if (!offerDownloadPage) {
        // What was refused is never handed to the browser: nothing is offered.
        box.setInformativeText(QStringLiteral("The update was refused as unsafe; nothing was installed."));
        box.exec();
        return;
    }
    // Replaces the single Ok button given to the constructor, so exec answers Yes or No.
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setInformativeText(QStringLiteral("Open the download page in your browser instead?"));
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() == QMessageBox::Yes && !downloadUrl.isEmpty())
        QDesktopServices::openUrl(QUrl(downloadUrl, QUrl::TolerantMode));
}

namespace update_test_seams {

// The override is read when an update reaches its hand-off, so it must be set before the
// extraction finishes to affect that update.
void setInstallerHandOff(std::function<UpdaterHandoffResult(const UpdaterHandoffRequest &)> handOff)
{
    installerHandOffOverride() = std::move(handOff);
}

} // namespace update_test_seams
