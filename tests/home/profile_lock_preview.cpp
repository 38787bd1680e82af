// Shows the screens that the mobile number's rule and the update answer's
// bounds change, for looking at them on a real display, in a private home:
//   profile_lock_preview registration [hindi]  the registration dialog, a
//       name typed and an 11-digit number pasted into the mobile field
//   profile_lock_preview edit [hindi]          Update Profile over a stored
//       number that breaks the rule (a settings file edited by hand)
//   profile_lock_preview lock [huge]           the lock window with a
//       version of 64 characters, or of a megabyte
//   profile_lock_preview store-lock            stores a lock of a
//       64-character version in the home of $HOME, for the program's start
// "hindi" types the name in Devanagari.
#include "home/dashboard_profile_edit_dialog.h"
#include "home/mandatory_update_dialog.h"
#include "home/update_kill_switch.h"
#include "online/online_profile_dialog.h"
#include "online/online_profile_facade.h"
#include "tests/support/online_test_student.h"
#include "tests/support/private_home.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString option = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir home;
    if (mode != QLatin1String("store-lock") && !use_private_home(home.path()))
        return 1;
    QApplication app(argc, argv);
    useTestMachineIdentity();
    const QString version = QStringLiteral("6.") + QString(62, QLatin1Char('0'));
    if (mode == QLatin1String("store-lock"))
        return setUpdateKillSwitchActive(true, version,
                                         QStringLiteral("https://downloads.example/update.zip"))
                   ? 0
                   : 1;
    if (mode == QLatin1String("lock")) {
        const QString shown = option == QLatin1String("huge")
                                  ? QStringLiteral("6.") + QStringLiteral("1.").repeated(512 * 1024)
                                  : version;
        QWidget window;
        if (option == QLatin1String("over-window"))
            window.showMaximized();
        showMandatoryUpdateDialog(window.isVisible() ? &window : nullptr, shown,
                                  QUrl(QStringLiteral("https://downloads.example/update.zip")));
        return 0;
    }
    const QString name =
        option == QLatin1String("hindi") ? QString::fromUtf8("आशा राव") : QStringLiteral("Asha Rao");
    if (mode == QLatin1String("registration")) {
        OnlineProfileDialog dialog;
        dialog.show();
        const QList<QLineEdit *> fields =
            dialog.findChildren<QLineEdit *>(QStringLiteral("onlineProfileInput"));
        fields.value(0)->setText(name);
        QApplication::clipboard()->setText(QStringLiteral("09876543210"));
        fields.value(1)->setFocus();
        QTest::keySequence(fields.value(1), QKeySequence::Paste);
        return dialog.exec();
    }
    if (mode == QLatin1String("edit")) {
        if (!OnlineProfileFacade::saveIdentity(name, QString()))
            return 1;
        editDashboardMobileByHand(QStringLiteral("098765432101"));
        DashboardProfileEditDialog dialog(nullptr);
        return dialog.exec();
    }
    return 2;
}
