#pragma once

#include "home/update_check_client.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>

class QWidget;

// Builds and runs the undismissable mandatory-update dialog. Returns only
// when the recovery rule released it; otherwise the application has been
// told to quit when it returns. While one already runs, no second one opens:
// the running one takes the version and address and the call returns at
// once.
void showMandatoryUpdateDialog(QWidget *parent, const QString &latestVersion, const QUrl &downloadUrl);

namespace mandatory_dialog_internal {

class MandatoryUpdateDialog : public QDialog
{
    Q_OBJECT

public:
    MandatoryUpdateDialog(QWidget *parent, const QString &versionText, const QUrl &downloadUrl);
    ~MandatoryUpdateDialog() override;

    // The version named in the title and the address the button opens.
    void showUpdate(const QString &versionText, const QUrl &url);

    QUrl downloadUrl;
    bool allowClose = false;
    bool recoveredByApi = false;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public slots:
    void reject() override;
};

// The mandatory dialog that is running; empty when none is.
extern QPointer<MandatoryUpdateDialog> g_activeMandatoryDialog;

// jsonOk, not mandatory, and explicitly not mandatory or usable.
bool apiIndicatesOtaRecovery(const DashboardUpdateInfo &info);

void dismissActiveMandatoryUpdateDialogForRecovery();

} // namespace mandatory_dialog_internal
