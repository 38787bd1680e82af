/*
 * Drives the profile edit dialog through its own widgets and checks what it shows, when Save is
 * enabled and what ends up stored, together with the sidebar lines and the profile prompt for
 * online live tests. Expected messages come from onlineProfileEntryProblem(), the rule itself, so
 * most wording is not repeated here. Calls that open a modal dialog block until it closes, so
 * whenModalShows() has to be given its callback before such a call. Every test and data row begins
 * with the student reset by init(), and main() sets up a private home before the application
 * object exists.
 */
#include "home/dashboard_profile_edit_dialog.h"
#include "online/online_profile_dialog.h"
#include "online/online_profile_entry.h"
#include "online/online_profile_facade.h"
#include "online/online_profile_file.h"
#include "online/online_profile_store.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/online_test_student.h"
#include "tests/support/private_home.h"
#include "tests/support/test_files.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Relies on both inputs sharing one object name and on findChildren() order: 0 is the name, 1 the
// mobile number. An index past the end yields a null pointer through value(), which callers use
// unchecked. It takes a plain QWidget so that the modal callbacks can pass the dialog they are
// given.
QLineEdit *field(QWidget *dialog, int index)
{
    return dialog->findChildren<QLineEdit *>(QStringLiteral("dashboardProfileEditInput")).value(index);
}

} // namespace

class TestDashboardProfileEditDialog : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before every data row as well as every test, so a profile saved by one row
    // is gone when the next one starts.
    void init() { resetOnlineStudent(); }

    void saveFollowsTheRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("hint"); // what the dialog says the field needs
        QTest::newRow("name only") << "Asha"
                                   << "" << true << "";
        QTest::newRow("ten digits") << "Asha"
                                    << "9876543210" << true << "";
        QTest::newRow("five digits") << "Asha"
                                     << "98765" << false << "10 digits";
        QTest::newRow("spaces for a name") << "   "
                                           << "" << false << "name";
    }

    void saveFollowsTheRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, mobile);
        QFETCH(bool, enabled);
        QFETCH(QString, hint);
        DashboardProfileEditDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Update Profile"));
        field(&dialog, 0)->setText(name);
        field(&dialog, 1)->setText(mobile);
        auto *save = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save);
        QCOMPARE(save->isEnabled(), enabled);
        // A disabled Save says why.
        auto *said = dialog.findChild<QLabel *>(QStringLiteral("dashboardProfileEditHint"));
        QVERIFY(said);
        // The dialog is never shown in this test, so isVisible() would be false for every row.
        // isVisibleTo() tells whether the label would appear once its dialog does.
        QCOMPARE(said->isVisibleTo(&dialog), !enabled);
        QVERIFY2(said->text().contains(hint), qPrintable(said->text()));
        field(&dialog, 1)->clear();
        // With the number cleared only the name decides. The "five digits" row therefore turns
        // from disabled to enabled, while "spaces for a name" stays disabled because its trimmed
        // name is empty.
        QCOMPARE(save->isEnabled(), !name.trimmed().isEmpty());
        // What is typed stays as typed; the rule refuses letters with its message.
        QTest::keyClicks(field(&dialog, 1), "12ab");
        // Key events pass through a validator if the field has one, which setText() bypasses, so
        // this would catch a field that silently drops the letters.
        QCOMPARE(dialog.mobileNumber(), QStringLiteral("12ab"));
        QVERIFY(!save->isEnabled());
        QCOMPARE(said->text(), onlineProfileEntryProblem(name, QStringLiteral("12ab")));
    }

    // The registration dialog of the online live tests and this one take a
    // mobile number by one rule: what is typed into either field reads the
    // same and enables Save alike, and a number the first saved opens here
    // ready to be saved again (a name changed, say).
    void bothProfileDialogsShareOneRule_data()
    {
        // "keys" is what gets typed, "mobile" is what both dialogs must report for it, and "saves"
        // is the state both Save buttons must share.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("saves");
        QTest::newRow("none") << ""
                              << "" << true;
        QTest::newRow("five digits") << "12345"
                                     << "12345" << false;
        QTest::newRow("ten digits") << "9876543210"
                                    << "9876543210" << true;
        QTest::newRow("eleven digits, kept whole") << "98765432101"
                                                   << "98765432101" << false;
        // Only the leading space disappears from the reported number; the inner space, the letter
        // and the hyphen stay, and they keep Save disabled.
        QTest::newRow("letters and spaces") << " 98 7a6-5"
                                            << "98 7a6-5" << false;
    }

    void bothProfileDialogsShareOneRule()
    {
        QFETCH(QString, keys);
        QFETCH(QString, mobile);
        QFETCH(bool, saves);
        OnlineProfileDialog registration;
        registration.show();
        const QList<QLineEdit *> registrationFields =
            registration.findChildren<QLineEdit *>(QStringLiteral("onlineProfileInput"));
        DashboardProfileEditDialog edit(nullptr);
        edit.show();
        // keyClicks() types into whatever the field already holds, so a name filled in on opening
        // must be cleared first. The number fields below are not cleared: they have to open empty
        // after the reset.
        for (QLineEdit *name : {registrationFields.value(0), field(&edit, 0)}) {
            name->clear();
            QTest::keyClicks(name, QStringLiteral("Asha"));
        }
        for (QLineEdit *number : {registrationFields.value(1), field(&edit, 1)})
            QTest::keyClicks(number, keys);
        QCOMPARE(registration.mobileNumber(), mobile);
        QCOMPARE(edit.mobileNumber(), mobile);
        QCOMPARE(registration.findChild<QPushButton *>(QStringLiteral("onlineProfileSaveBtn"))->isEnabled(),
                 saves);
        QCOMPARE(edit.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->isEnabled(), saves);
        if (!saves)
            return;
        // Stores what the registration dialog reports directly through the facade, without
        // clicking its Save button, so the next dialog can open on that profile.
        QVERIFY(OnlineProfileFacade::saveIdentity(registration.studentName(), registration.mobileNumber()));
        DashboardProfileEditDialog reopened(nullptr);
        QCOMPARE(reopened.mobileNumber(), mobile);
        // Only the name changes here. The stored number is left as it was loaded and must satisfy
        // the rule by itself.
        field(&reopened, 0)->setText(QStringLiteral("Asha Rao"));
        QVERIFY(reopened.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->isEnabled());
    }

    // A pasted number longer than 10 digits is kept whole and refused with
    // the rule's message, never cut to 10 that Save would take.
    void pastedOverlongNumberIsRefusedWhole()
    {
        // Eleven digits. Cut to ten it would read 0987654321, a different number of the right
        // length, and the student would not be told.
        const QString number = QStringLiteral("09876543210");
        DashboardProfileEditDialog dialog(nullptr);
        dialog.show();
        field(&dialog, 0)->setText(QStringLiteral("Asha"));
        QApplication::clipboard()->setText(number);
        // Pasting by key sequence goes through the field's own paste handling, where a length
        // limit would shorten the text.
        QTest::keySequence(field(&dialog, 1), QKeySequence::Paste);
        QCOMPARE(dialog.mobileNumber(), number);
        QVERIFY(!dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->isEnabled());
        auto *said = dialog.findChild<QLabel *>(QStringLiteral("dashboardProfileEditHint"));
        QVERIFY(said->isVisibleTo(&dialog));
        QCOMPARE(said->text(), onlineProfileEntryProblem(QStringLiteral("Asha"), number));
    }

    // A stored number that breaks the rule (a settings file edited by hand,
    // a profile file of an older version) opens whole, with the rule's
    // message, for the student to correct; once corrected it saves.
    void storedRuleBreakingNumberIsShownForCorrection_data()
    {
        QTest::addColumn<QString>("settingsMobile");
        QTest::addColumn<QString>("fileMobile");
        QTest::addColumn<QString>("shown");
        QTest::newRow("settings: eleven digits") << "09876543210"
                                                 << ""
                                                 << "09876543210";
        QTest::newRow("settings: letters") << "98765abcde"
                                           << ""
                                           << "98765abcde";
        // The break must survive in text() even though a single-line field cannot display it as a
        // second line.
        QTest::newRow("settings: a line break") << "98765\n43210"
                                                << ""
                                                << "98765\n43210";
        QTest::newRow("profile file: five digits") << ""
                                                   << "12345"
                                                   << "12345";
    }

    void storedRuleBreakingNumberIsShownForCorrection()
    {
        QFETCH(QString, settingsMobile);
        QFETCH(QString, fileMobile);
        QFETCH(QString, shown);
        // The facade accepts "12345" and reports success, so the ten-digit rule is enforced by the
        // dialogs and not at this level. The hand edit comes afterwards because saving also writes
        // the settings and could replace the edited number.
        QVERIFY(OnlineProfileFacade::saveIdentity(QStringLiteral("Asha"), fileMobile));
        editDashboardMobileByHand(settingsMobile);
        DashboardProfileEditDialog dialog(nullptr);
        dialog.show();
        QCOMPARE(field(&dialog, 1)->text(), shown);
        QPushButton *save = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save);
        QVERIFY(!save->isEnabled());
        auto *said = dialog.findChild<QLabel *>(QStringLiteral("dashboardProfileEditHint"));
        QVERIFY(said->isVisibleTo(&dialog));
        QCOMPARE(said->text(), onlineProfileEntryProblem(QStringLiteral("Asha"), shown));
        // The correction is made in the dialog that is already open, so the button and the hint
        // must follow each change of text and not just the state at opening.
        field(&dialog, 1)->setText(QStringLiteral("9876543210"));
        QVERIFY(save->isEnabled());
        QVERIFY(!said->isVisibleTo(&dialog));
    }

    // Follows one student from guest to saved name to a cancelled second edit; each step builds on
    // what the step before it stored.
    void sidebarLinesAndSavedEdit()
    {
        QCOMPARE(dashboardSidebarNameLine(), QStringLiteral("Name: Student (Guest)"));
        QVERIFY(dashboardSidebarRollLine().startsWith(QStringLiteral("Roll No: ")));
        // A new student already has a roll number. Its value is not fixed, so only the prefix and
        // the absence of the placeholder are checked.
        QVERIFY(dashboardSidebarRollLine() != QStringLiteral("Roll No: Unassigned"));

        bool seen = false;
        whenModalShows([&seen](QWidget *dialog) {
            seen = true;
            // The outer blanks are deliberate: " Asha Rao " has to come back in the sidebar as
            // "Name: Asha Rao".
            field(dialog, 0)->setText(QStringLiteral(" Asha Rao "));
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        });
        QVERIFY(runDashboardProfileEdit(nullptr));
        QVERIFY(seen);
        QCOMPARE(dashboardSidebarNameLine(), QStringLiteral("Name: Asha Rao"));
        QVERIFY(onlineProfileExists());

        // The dialog opens with what was saved; Cancel saves nothing.
        seen = false;
        QString shownName;
        // This callback only reads the field and accepts nothing, so the run below must return
        // false.
        whenModalShows([&](QWidget *dialog) {
            seen = true;
            shownName = field(dialog, 0)->text();
        });
        QVERIFY(!runDashboardProfileEdit(nullptr));
        QCOMPARE(shownName, QStringLiteral("Asha Rao"));
    }

    // A save that cannot be written is said on screen and changes nothing:
    // the sidebar and the stored name agree on the name saved before.
    void failedSaveIsSaidAndChangesNothing_data()
    {
        QTest::addColumn<bool>("settingsFail");
        QTest::newRow("profile file cannot be written") << false;
        QTest::newRow("profile settings cannot be written") << true;
    }

    void failedSaveIsSaidAndChangesNothing()
    {
        QFETCH(bool, settingsFail);
        QVERIFY(OnlineProfileFacade::saveIdentity(QStringLiteral("Asha Rao"), QString()));
        const QString folder = QFileInfo(onlineProfileFilePath()).absolutePath();
        const QString lock = onlineDashboardProfileSettingsPath() + QStringLiteral(".lock");
        const QByteArray profileBefore = readFile(onlineProfileFilePath());
        // Set up before anything is damaged, and run even when a failed check returns early.
        // Removing "folder" as a file clears the blocker of the first row; in the settings row it
        // is a real directory, so that removal fails harmlessly and mkpath() finds it in place.
        const auto restore = qScopeGuard([&] {
            QFile::remove(folder);
            QDir().mkpath(folder);
            QDir(lock).removeRecursively();
        });
        // Both obstacles work by putting the wrong kind of entry at a path, not by permission
        // bits, which would not stop a test run as root.
        if (settingsFail) {
            QVERIFY(QDir().mkpath(lock)); // a lock that can never be had
        } else {
            QVERIFY(QDir(folder).removeRecursively());
            // Opening creates the file, and it stays on disk after the QFile closes at the end of
            // this block, so the folder cannot be created again under that name.
            QFile blocker(folder); // a file where the profile's folder belongs
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }

        QString title;
        QString text;
        bool edited = false;
        bool told = false;
        whenModalShows([&](QWidget *dialog) {
            edited = true;
            field(dialog, 0)->setText(QStringLiteral("Meera"));
            field(dialog, 1)->setText(QStringLiteral("9876543210"));
            // Registered before the click, because a message box raised while Save is handled
            // would block inside click() with nothing left to answer it.
            whenModalShows(
                [&](QWidget *box) {
                    told = true;
                    title = box->windowTitle();
                    text = qobject_cast<QMessageBox *>(box)->text();
                },
                dialog);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        });
        QVERIFY(!runDashboardProfileEdit(nullptr));
        QVERIFY(edited);
        // The box may be answered only after the edit call has returned, so this keeps the event
        // loop running until it is.
        QTRY_VERIFY(told);
        QCOMPARE(title, QStringLiteral("Profile Not Saved"));
        QVERIFY2(text.startsWith(QStringLiteral("Your profile could not be saved")), qPrintable(text));
        // Read back from storage: neither "Meera" nor her number may remain, even though Save was
        // clicked with both valid.
        QCOMPARE(onlineLoadDashboardProfileName(), QStringLiteral("Asha Rao"));
        QCOMPARE(onlineLoadDashboardProfileMobile(), QString());
        QCOMPARE(dashboardSidebarNameLine(), QStringLiteral("Name: Asha Rao"));
        if (settingsFail) // written first, then put back
            QCOMPARE(readFile(onlineProfileFilePath()), profileBefore);
    }

    // Goes through the three outcomes in order: dismissed, saved, already there. The last needs
    // the profile stored by the second.
    void onlineLiveTestsButton()
    {
        bool seen = false;
        whenModalShows([&seen](QWidget *) { seen = true; });
        QCOMPARE(ensureOnlineLiveTestsProfile(nullptr), OnlineLiveTestsProfile::None);
        QVERIFY(seen);
        QVERIFY(!onlineProfileExists());

        seen = false;
        whenModalShows([&seen](QWidget *dialog) {
            seen = true;
            // Found by type alone, so the name must stay the first line edit in that dialog. The
            // mobile number is left as it opened.
            dialog->findChildren<QLineEdit *>().first()->setText(QStringLiteral("Asha"));
            // accept() is called directly, so whether the Save button is enabled plays no part
            // here.
            qobject_cast<QDialog *>(dialog)->accept();
        });
        QCOMPARE(ensureOnlineLiveTestsProfile(nullptr), OnlineLiveTestsProfile::Saved);
        QVERIFY(onlineProfileExists());

        // With a profile no dialog opens: one would block this call.
        QCOMPARE(ensureOnlineLiveTestsProfile(nullptr), OnlineLiveTestsProfile::Existing);
    }
};

// Written out instead of using QTEST_MAIN because the private home must be in place before
// QApplication is constructed. The temporary folder is declared first so that it is destroyed
// last, after the test object and the application.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!use_private_home(home.path()))
        return 1;
    QApplication app(argc, argv);
    TestDashboardProfileEditDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dashboard_profile_edit_dialog.moc"
