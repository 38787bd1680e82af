#include "online/online_ui_alerts.h"

#include <QApplication>
#include <QMessageBox>

void onlineShowSyncError(QWidget *parent, const QString &title, const QString &text)
{
    if (!parent)
        parent = QApplication::activeWindow();
    const QString shownTitle = title.isEmpty() ? QStringLiteral("Online Live Tests \u2014 Error") : title;
    // The text may carry a reply of the service: never interpret it.
    QMessageBox box(QMessageBox::Critical, shownTitle, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(static_cast<QPushButton *>(nullptr));
    box.exec();
}
