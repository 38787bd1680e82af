/*
 * Tests how a student's identity is entered and how it is saved. The dialog is driven with
 * simulated keys and clicks and judged by its Save button, its hint and its result.
 * OnlineProfileFacade::saveIdentity is called directly, and what it wrote is then read from two
 * places, the profile JSON on disk and the dashboard values in the store. The student is reset
 * before each test, and the checks that no profile file exists depend on that.
 */
#include "online/online_identity.h"
#include "online/online_profile_dialog.h"
#include "online/online_profile_entry.h"
#include "online/online_profile_facade.h"
#include "online/online_profile_file.h"
#include "online/online_profile_store.h"
#include "tests/support/online_test_student.h"
#include "tests/support/private_home.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A missing or unreadable file gives an empty object, so a check on one of its members fails
// instead of crashing.
QJsonObject readJson()
{
    QFile file(onlineProfileFilePath());
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// QVERIFY returns from this helper only: if the file cannot be opened the test is marked as
// failed, but the caller goes on.
void writeJson(const QJsonObject &object)
{
    QFile file(onlineProfileFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(object).toJson());
}

// Both fields carry the same object name, so only their order tells them apart: index 0 is the
// name and index 1 the mobile number, which saveFollowsTheName() confirms by their placeholders.
QList<QLineEdit *> inputs(OnlineProfileDialog &dialog)
{
    return dialog.findChildren<QLineEdit *>(QStringLiteral("onlineProfileInput"));
}

} // namespace

class TestOnlineProfileDialog : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetOnlineStudent(); }

    void saveFollowsTheName()
    {
        OnlineProfileDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("onlineProfileDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Online Live Tests — Student Profile"));
        QVERIFY(dialog.isModal());
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        const QList<QLineEdit *> fields = inputs(dialog);
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields[0]->placeholderText(), QStringLiteral("Full name (required)"));
        QCOMPARE(fields[1]->placeholderText(), QStringLiteral("Mobile number (optional)"));
        auto *save = dialog.findChild<QPushButton *>(QStringLiteral("onlineProfileSaveBtn"));
        QVERIFY(save != nullptr);
        QCOMPARE(save->text(), QStringLiteral("Save && Continue")); // shown as "Save & Continue"
        QVERIFY(!save->isEnabled());

        dialog.show();
        // Three blanks are text in the field but no name once trimmed, so Save has to stay
        // disabled.
        QTest::keyClicks(fields[0], QStringLiteral("   "));
        QVERIFY(!save->isEnabled());
        // The keys are added to what is there, so the field now holds "   asha " and studentName()
        // returns "asha", trimmed but in the case it was typed.
        QTest::keyClicks(fields[0], QStringLiteral("asha "));
        QVERIFY(save->isEnabled());
        // A mobile number takes its 10 digits, or none (the rule of the
        // Update Profile dialog, which opens with it).
        QTest::keyClicks(fields[1], QStringLiteral(" 98765"));
        // The getter returns the trimmed number even while the rule refuses it.
        QCOMPARE(dialog.mobileNumber(), QStringLiteral("98765"));
        QVERIFY(!save->isEnabled());
        // The field now holds " 9876543210 ", 12 characters with the blanks but 10 digits without
        // them, and the rule counts after trimming.
        QTest::keyClicks(fields[1], QStringLiteral("43210 "));
        QVERIFY(save->isEnabled());
        QCOMPARE(dialog.studentName(), QStringLiteral("asha"));
        QCOMPARE(dialog.mobileNumber(), QStringLiteral("9876543210"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The dialog object outlives its acceptance, so the button can still be seen to follow an
        // emptied name.
        fields[0]->clear();
        QVERIFY(!save->isEnabled());
    }

    // The mobile field never cuts what is typed or pasted: a number longer
    // than 10 digits stays whole in the field, and the rule refuses it with
    // its message; Save, and Enter, stay without effect.
    void overlongMobileIsRefusedWhole_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::newRow("pasted") << true;
        QTest::newRow("typed") << false;
    }

    void overlongMobileIsRefusedWhole()
    {
        QFETCH(bool, pasted);
        // Eleven digits. Cut to ten they would read 0987654321, which the rule accepts, and a
        // wrong number would be saved without a word; hence the field has to keep them all.
        const QString number = QStringLiteral("09876543210");
        OnlineProfileDialog dialog;
        dialog.show();
        const QList<QLineEdit *> fields = inputs(dialog);
        QTest::keyClicks(fields[0], QStringLiteral("Asha"));
        // Pasted text enters the field in one piece and typed text key by key, so a limit could
        // act on one way and not on the other.
        if (pasted) {
            QApplication::clipboard()->setText(number);
            QTest::keySequence(fields[1], QKeySequence::Paste);
        } else {
            QTest::keyClicks(fields[1], number);
        }
        QCOMPARE(fields[1]->text(), number);
        QCOMPARE(dialog.mobileNumber(), number);
        auto *save = dialog.findChild<QPushButton *>(QStringLiteral("onlineProfileSaveBtn"));
        QVERIFY(!save->isEnabled());
        auto *hint = dialog.findChild<QLabel *>(QStringLiteral("onlineProfileHint"));
        // Asks whether the hint shows within the dialog, whatever the state of the dialog's own
        // window.
        QVERIFY(hint->isVisibleTo(&dialog));
        // The hint must carry the very text of the shared rule, so the expected value is asked
        // from it and not repeated here.
        QCOMPARE(hint->text(), onlineProfileEntryProblem(QStringLiteral("Asha"), number));
        QVERIFY(!onlineMobileNumberAccepted(number));
        // Enter in a field can set off a dialog's default button, a way to save that does not pass
        // through a click.
        QTest::keyClick(fields[1], Qt::Key_Return);
        // Rejected is also the result of a dialog that has not been closed, so only its visibility
        // shows that Enter left it open.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected)); // never accepted
    }

    void closeAndCancelReject_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("cancel") << "onlineProfileCancelBtn";
        QTest::newRow("close") << "onlineProfileCloseBtn";
        // The empty name stands for the Escape key, which has no button to look up.
        QTest::newRow("escape") << QString();
    }

    void closeAndCancelReject()
    {
        QFETCH(QString, button);
        OnlineProfileDialog dialog;
        dialog.show();
        // With a valid name Save would be possible, so the rejection comes from the way of closing
        // and not from missing input.
        QTest::keyClicks(inputs(dialog)[0], QStringLiteral("Asha"));
        if (button.isEmpty()) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            auto *target = dialog.findChild<QPushButton *>(button);
            QVERIFY(target != nullptr);
            QTest::mouseClick(target, Qt::LeftButton);
        }
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    void saveIdentityWritesBothFiles_data()
    {
        // The first column is the number passed in, the second what the dashboard must hold
        // afterwards. The JSON file keeps the trimmed input in each row, even where the dashboard
        // is cleared.
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("dashboardMobile");
        QTest::newRow("ten digits") << " 9876543210 "
                                    << "9876543210";
        QTest::newRow("five digits clear the dashboard mobile") << "98765"
                                                                << "";
        QTest::newRow("ten characters, not all digits, clear it too") << "98765 3210"
                                                                     << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void saveIdentityWritesBothFiles()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, dashboardMobile);
        // A different number is stored first, so an empty dashboard value afterwards proves that
        // saveIdentity cleared it.
        QVERIFY(onlineSaveDashboardProfileMobile(QStringLiteral("1111111111")));
        QVERIFY(OnlineProfileFacade::saveIdentity(QStringLiteral("  asha k "), mobile));
        // One input is kept in two spellings: "asha k" as typed, without the outer blanks, for the
        // dashboard, and "ASHA K" in the JSON file.
        QCOMPARE(onlineLoadDashboardProfileName(), QStringLiteral("asha k"));
        QCOMPARE(onlineLoadDashboardProfileMobile(), dashboardMobile);
        const QJsonObject stored = readJson();
        QCOMPARE(stored.value(QStringLiteral("name")).toString(), QStringLiteral("ASHA K"));
        // Here the number is only trimmed and not checked: "98765" is in the file while the
        // dashboard value is empty.
        QCOMPARE(stored.value(QStringLiteral("mobile")).toString(), mobile.trimmed());
        QCOMPARE(stored.value(QStringLiteral("hwid")).toString(), kTestMachineHwid);
        QCOMPARE(stored.value(QStringLiteral("roll_number")).toString(),
                 onlineRollNumberDisplayFormat(kTestMachineHwid));
        // No token was saved before, so saving the identity must not create the member.
        QVERIFY(!stored.contains(QStringLiteral("auth_token_sealed")));
        QVERIFY(onlineProfileExists());
    }

    void saveIdentityKeepsTokenAndRoll()
    {
        // The stored hwid is not this machine's, the roll number still has its prefix, and one
        // more member is there that has to come through the save unchanged.
        writeJson({{"name", "OLD"}, {"hwid", "OTHER-MACHINE"}, {"roll_number", "RVX-20231111"}, {"x", true}});
        QVERIFY(onlineProfileSaveAuthToken(QStringLiteral("tok-1")));
        QVERIFY(OnlineProfileFacade::saveIdentity(QStringLiteral("New"), QString()));
        const QJsonObject stored = readJson();
        // The save replaces name and hwid but leaves a roll number that is already there as it is,
        // prefix included.
        QCOMPARE(stored.value(QStringLiteral("roll_number")).toString(), QStringLiteral("RVX-20231111"));
        QCOMPARE(stored.value(QStringLiteral("hwid")).toString(), kTestMachineHwid);
        QCOMPARE(stored.value(QStringLiteral("name")).toString(), QStringLiteral("NEW"));
        QVERIFY(stored.value(QStringLiteral("x")).toBool());
        QCOMPARE(onlineProfileLoadAuthToken(), QStringLiteral("tok-1"));
        // The next load strips the prefix and re-derives the roll number.
        OnlineStudentProfile profile;
        QVERIFY(onlineProfileLoad(&profile));
        QCOMPARE(profile.roll_number, onlineRollNumberDisplayFormat(kTestMachineHwid));
    }

    void saveIdentityRefusals()
    {
        // The number is valid, so the blank name alone causes the refusal, and neither of the two
        // places may be written.
        QVERIFY(!OnlineProfileFacade::saveIdentity(QStringLiteral("   "), QStringLiteral("9876543210")));
        QCOMPARE(onlineLoadDashboardProfileName(), QString());
        QVERIFY(!QFile::exists(onlineProfileFilePath()));

        // All three sources come back empty, so there is nothing to make a device id from.
        onlineSetMachineIdentitySource(
            {[] { return QByteArray(); }, [] { return QString(); }, [] { return QString(); }});
        // Without a device id nothing is saved, the dashboard name neither:
        // a failed save leaves the identity as it was.
        QString failure;
        QVERIFY(!OnlineProfileFacade::saveIdentity(QStringLiteral("Asha"), QString(), &failure));
        QCOMPARE(failure, QStringLiteral("This computer's device id could not be read."));
        QCOMPARE(onlineLoadDashboardProfileName(), QString());
        QVERIFY(!QFile::exists(onlineProfileFilePath()));
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // This comes before QApplication, and a failure ends the program, so the tests cannot write to
    // the real profile.
    if (!use_private_home(home.path()))
        return 1;
    QApplication app(argc, argv);
    TestOnlineProfileDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_online_profile_dialog.moc"
