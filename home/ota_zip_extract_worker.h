#pragma once

#include "home/ota_update_limits.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>

// Unpacks the downloaded update archive in a thread of its own. Every entry
// is checked before anything is written: its name must stay inside the
// destination, it must be a plain file or folder, and the entry count, each
// entry's size and the total stay under the caps (from the archive's
// directory, and again while each entry is streamed to disk). When a
// signature is required, the archive's bytes are verified first.
class OtaZipExtractWorker : public QObject
{
    Q_OBJECT

public:
    explicit OtaZipExtractWorker(QObject *parent = nullptr);

    // The archive must carry this Ed25519 signature by this key; set before
    // extract runs. The update controller always sets it.
    void requireSignature(const QByteArray &publicKey, const QByteArray &signature);
    void setLimits(const OtaUpdateLimits &limits);

public slots:
    void extract(const QString &zipPath, const QString &destDir);
    // Safe from any thread; the extraction stops before its next entry.
    void requestCancel();

signals:
    void progress(int current, int total, const QString &currentFile);
    // The archive was judged unsafe (its signature, an entry's name or kind,
    // a size or count past the caps); emitted just before finished(false, …).
    void refused();
    void finished(bool ok, const QString &errorMessage);

private:
    QString run(const QString &zipPath, const QString &destDir);
    // Marks the failure as a refusal of the archive; returns the message.
    QString refuse(const QString &message);

    std::atomic_bool cancelRequested{false};
    bool m_refused = false; // set and read in the extraction's thread only
    bool m_signatureRequired = false;
    QByteArray m_publicKey;
    QByteArray m_signature;
    OtaUpdateLimits m_limits = otaUpdateLimits();
};
