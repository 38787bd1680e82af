#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class OtaZipExtractWorker;
struct UpdaterHandoffRequest;
struct UpdaterHandoffResult;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressDialog;
class QTemporaryDir;
class QThread;
class QTimer;
class QWidget;

// Runs one in-app update: downloads the archive and its detached signature
// into a private staging folder, verifies and unpacks the archive on a
// worker thread, and ends where the installer hand-off takes over
// (readyForHandOff). Every failure stops all work, removes the staging
// folder and shows one warning box that offers the download page, except a
// refusal: an archive judged unsafe (its signature, its entries, its size,
// an insecure redirect) is never offered to be opened in the browser.
class OtaUpdateController : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultInactivityTimeoutMs = 30000;

    explicit OtaUpdateController(QObject *parent);
    ~OtaUpdateController() override;

    // Ignored while an update runs. Only an https address is used.
    void startUpdate(const QString &downloadUrl, QWidget *dialogParent);
    void failAndCleanup(const QString &message);
    // The same end for an update refused as unsafe: the box offers nothing.
    void refuseAndCleanup(const QString &message);
    void abortBackgroundExtract();
    void resetExtractProgressUiState();
    void renderPendingExtractProgress(bool force);

    bool isUpdateRunning() const { return updateRunning; }
    QString stagingFolder() const { return stagingRoot; }

    // A download that receives nothing for this long fails (tests shorten it).
    void setInactivityTimeoutMs(int milliseconds);

signals:
    // The archive was verified and unpacked into extractDir; the installer
    // hand-off (payload search, elevated start) continues from here.
    void readyForHandOff(const QString &extractDir);
    // Each rendering of the extraction progress, as the dialog shows it.
    void progressRendered(int value, int maximum, const QString &label);

private slots:
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void onDownloadFinished();
    void onExtractProgress(int current, int total, const QString &currentFile);
    void onExtractFinished(bool ok, const QString &errorMessage);
    void onExtractProgressFlushTimer();

private:
    void onDownloadReadyRead();
    void onSignatureFinished();
    void onCancel();
    void onInactivity();
    void startBackgroundExtract();
    void proceedAfterSuccessfulExtract();
    bool writeDownloadChunk(const QByteArray &bytes);
    void endUpdate(const QString &message, bool offerDownloadPage);
    void closeProgressDialog();
    void removeStagingFolder();

    QString downloadUrl;
    QString stagingRoot;
    QString zipPath;
    QString extractDir;
    std::unique_ptr<QTemporaryDir> staging;
    QNetworkAccessManager *networkManager = nullptr;
    QNetworkReply *downloadReply = nullptr;
    QNetworkReply *signatureReply = nullptr;
    QByteArray signature;
    QPointer<QProgressDialog> progressDialog;
    QFile *downloadFile = nullptr;
    qint64 downloadedBytes = 0;
    QThread *extractThread = nullptr;
    OtaZipExtractWorker *extractWorker = nullptr;
    bool updateRunning = false;
    bool extractRunning = false;
    bool extractRefused = false; // the worker refused the archive
    bool progressRenderBusy = false;
    int pendingExtractCurrent = 0;
    int pendingExtractTotal = 0;
    QString pendingExtractFile;
    bool pendingExtractDirty = false;
    qint64 lastExtractRenderMs = 0;
    QTimer *extractFlushTimer = nullptr;
    QTimer *inactivityTimer = nullptr;
    int inactivityTimeoutMs = kDefaultInactivityTimeoutMs;
};

// The style sheet of the update's progress dialog and message boxes.
QString otaDialogStylesheet();

namespace update_test_seams {

// Replaces the installer hand-off that ends a verified, unpacked update
// (tests record it instead of starting an installer over their own build);
// an empty function restores it.
void setInstallerHandOff(std::function<UpdaterHandoffResult(const UpdaterHandoffRequest &)> handOff);

} // namespace update_test_seams
