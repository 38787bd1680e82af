// The way in, headless through the real window: home screen card, exam
// details, Start, typing page and back; the settings panel and its saved
// preferences; exam-settings mode; fullscreen; the add-exercise dialog.
#include "app/add_exercise_dialog.h"
#include "app/main_window.h"
#include "foundation/exercise_catalog.h"
#include "foundation/typing_ui_preferences.h"
#include "home/dashboard_widget.h"
#include "online/exam_details_widget.h"
#include "online/online_live_test_controls.h"
#include "online/online_profile_facade.h"
#include "online/online_service_config.h"
#include "tests/support/main_window_test_access.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/private_home.h"
#include "tests/support/started_main_window.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_https_server.h"
#include "tests/support/widget_lookup.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

// Drives a started main window through simulated clicks, keys and direct slot calls, then checks
// the page shown, the window's state and what was saved. Most tests build a fresh window, act on
// it and compare. Modal boxes run their own event loop, so an answerer or a polling timer has to
// be in place before the call that opens one. The tests share one temporary home folder and
// process-wide service settings. The preferences file is deleted before each test, while a saved
// profile and stored exercises stay for later ones.
Q_DECLARE_METATYPE(TestHttpReply)

namespace {

// Finds a card by its title among the dashboard's children. isHidden() is true for a widget that
// was hidden or not yet shown itself, whatever its parents do, so leftover cards of an earlier
// grid are passed over. Returns nullptr when no card matches, so the caller has to check.
ExamCard *card(MainWindow &w, const QString &title)
{
    QTest::qWait(10); // the rebuilt grid shows through the event loop
    for (ExamCard *c : w.dashboardPage()->findChildren<ExamCard *>()) {
        if (c->title() == title && !c->isHidden())
            return c;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as tests, apart from initTestCase(), init() and the _data()
// functions, which it calls at their own moments. A _data() function fills the table for the test
// of the same name, and that test runs once for each row.
class TestNavigation : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // Opens an exam as a student would, by a real click on the card's title button, so the
    // dashboard must be the current page. A failed check returns from this helper only; the
    // failure is recorded, but the calling test goes on to its next line.
    void openExam(MainWindow &w, const QString &title)
    {
        ExamCard *c = card(w, title);
        QVERIFY(c);
        QTest::mouseClick(c->titleButton(), Qt::LeftButton);
        QCOMPARE(w.pageStack()->currentWidget(), static_cast<QWidget *>(w.examDetailsPage()));
    }

    // Answers every message box from now on, keeping "title|text" of each.
    static std::unique_ptr<ModalAnswerer> answerMessageBoxes(QStringList *boxes)
    {
        // The answerer works for as long as the returned pointer is held, so callers keep it in a
        // local variable, declared after the string list it writes to. done(0) ends the box's own
        // event loop, which lets the code that opened the box go on.
        return std::make_unique<ModalAnswerer>(QList<ModalAnswerer::Handler>{[boxes](QWidget *modal) {
                                                   if (auto *b = qobject_cast<QMessageBox *>(modal)) {
                                                       *boxes
                                                           << b->windowTitle() + QLatin1Char('|') + b->text();
                                                       b->done(0);
                                                   }
                                               }},
                                               ModalAnswerer::RepeatLast);
    }

private slots:
    // The private home is set before a window exists, so the preferences, profiles and exercises
    // of these tests land in the temporary folder and not in the user's own. The folder is a
    // member because it must outlive all the tests; its destructor removes it.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(use_private_home(m_home.path()));
    }

    // Qt Test calls this before each test and each data row. Without the preferences file the next
    // window behaves as on a first start, so a test that needs saved preferences must write them
    // itself.
    void init() { QFile::remove(typing_ui_preferences_settings_path()); }

    void opensOnTheHomeScreenInExamSettingsMode()
    {
        auto w = startedMainWindow();
        QCOMPARE(w->pageStack()->currentIndex(), 0);
        QCOMPARE(w->pageStack()->currentWidget(), static_cast<QWidget *>(w->dashboardPage()));
        // First start: exam-settings mode with its rules.
        QVERIFY(w->examSettingsModeEnabled());
        QVERIFY(w->examDetailsPage()->examSettingsMode());
        QVERIFY(childWithText<QRadioButton>(*w, QStringLiteral("One Word"))->isChecked());
        QVERIFY(childWithText<QRadioButton>(*w, QStringLiteral("No Highlight"))->isChecked());
        QVERIFY(childWithText<QCheckBox>(*w, QStringLiteral("Show Scrollbar"))->isChecked());
        QVERIFY(!childWithText<QCheckBox>(*w, QStringLiteral("Apply Word Limit"))->isChecked());
        // The box already holds the English limit although Apply Word Limit is off: the value
        // follows the exam rules, and the check box alone says whether it applies.
        QCOMPARE(
            w->findChild<QWidget *>(QStringLiteral("leftSidebarWordLimit"))->findChild<QSpinBox *>()->value(),
            500);
        // The four option groups stand in the exam details page's settings card.
        auto *row = child<QWidget>(*w->examDetailsPage(), QStringLiteral("examDetailsSettingsRow"));
        QCOMPARE(row->findChildren<QGroupBox *>().size(), 4);
    }

    void examRulesTables()
    {
        // Padding and letter case do not matter to the lookup: " Hindi " gives 400. An empty
        // language falls back to the English limit of 500.
        QCOMPARE(MainWindow::exam_word_limit_for_language(QStringLiteral(" Hindi ")), 400);
        QCOMPARE(MainWindow::exam_word_limit_for_language(QStringLiteral("english")), 500);
        QCOMPARE(MainWindow::exam_word_limit_for_language(QString()), 500);
        // The function answers in minutes, so the test multiplies by 60: SSC CGL gives 15 minutes,
        // which is 900 seconds, and the padded name is still recognised. The unknown "Bank PO"
        // gets 10 minutes, as Delhi Police does.
        QCOMPARE(MainWindow::online_live_exam_duration_minutes(QStringLiteral("  SSC CGL ")) * 60, 900);
        QCOMPARE(MainWindow::online_live_exam_duration_minutes(QStringLiteral("Delhi Police")) * 60, 600);
        QCOMPARE(MainWindow::online_live_exam_duration_minutes(QStringLiteral("Bank PO")) * 60, 600);
        // The fallback here differs from the one for the duration: the unknown "Bank PO" goes to
        // the SSC tab, although its 10 minutes are those of Delhi Police.
        QCOMPARE(MainWindow::online_live_exam_name_to_result_tab(QStringLiteral("SSC CGL")),
                 QStringLiteral("SSC"));
        QCOMPARE(MainWindow::online_live_exam_name_to_result_tab(QStringLiteral("Delhi Police")),
                 QStringLiteral("DP HCM"));
        QCOMPARE(MainWindow::online_live_exam_name_to_result_tab(QStringLiteral("Bank PO")),
                 QStringLiteral("SSC"));
    }

    void cardToDetailsToTypingAndBack()
    {
        auto w = startedMainWindow();
        openExam(*w, QStringLiteral("Delhi Police"));
        ExamDetailsWidget *details = w->examDetailsPage();
        QCOMPARE(child<QLabel>(*details, QStringLiteral("examDetailsTitle"))->text(),
                 QStringLiteral("Delhi Police"));
        QCOMPARE(w->resultMethodTab(), QStringLiteral("DP HCM"));
        // The pass mark is looked for in the last label found in the Hindi frame, so a label added
        // after it in that frame breaks this check without the rule having changed.
        QVERIFY(child<QFrame>(*details, QStringLiteral("frame_hindi_details"))
                    ->findChildren<QLabel *>()
                    .last()
                    ->text()
                    .contains(QLatin1String("Min. Pass Marks: 10")));

        // Hindi on the page: the word limit follows at once, the mode stays.
        QTest::mouseClick(child<QPushButton>(*details, QStringLiteral("examDetailsLanguageHindi")),
                          Qt::LeftButton);
        // Compared straight after the click, before Start is pressed: choosing the language alone
        // moves the limit from 500 to 400. The change comes from the program and must not count as
        // a student's own setting, which would leave exam-settings mode.
        QCOMPARE(
            w->findChild<QWidget *>(QStringLiteral("leftSidebarWordLimit"))->findChild<QSpinBox *>()->value(),
            400);
        QVERIFY(w->examSettingsModeEnabled());

        QTest::mouseClick(child<QPushButton>(*details, QStringLiteral("examDetailsStartButton")),
                          Qt::LeftButton);
        QCOMPARE(w->pageStack()->currentWidget(), w->typingPage());
        QCOMPARE(w->language(), QStringLiteral("hindi"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Vantrel")); // the one title, whatever the language
        // Start opens the typing page but does not begin the test. The passage may arrive later
        // through the event loop, so the next check keeps trying for a while instead of comparing
        // once.
        QVERIFY(!w->testRunning());
        QTRY_VERIFY(!w->referenceText().isEmpty());

        // The way back has two steps: the typing page returns to the exam's details, and from
        // there the ribbon tab leads home.
        QTest::mouseClick(child<QPushButton>(*w, QStringLiteral("settingPanelNavButton")), Qt::LeftButton);
        QCOMPARE(w->pageStack()->currentWidget(), static_cast<QWidget *>(details));
        QTest::mouseClick(child<QPushButton>(*details, QStringLiteral("ribbonTab")), Qt::LeftButton);
        QCOMPARE(w->pageStack()->currentWidget(), static_cast<QWidget *>(w->dashboardPage()));
    }

    void emptyTabBecomesSscAndBlankTitleKeepsThePage()
    {
        auto w = startedMainWindow();
        openExam(*w, QStringLiteral("SSC CGL"));
        // Calls the slot directly, because a click on a card brings a real title and tab. Both
        // arguments hold blanks only: the tab then becomes SSC, while the blank title is ignored
        // and the page keeps SSC CGL.
        w->on_dashboard_start_typing_test_requested(QStringLiteral("   "), QStringLiteral("   "));
        QCOMPARE(w->resultMethodTab(), QStringLiteral("SSC"));
        QCOMPARE(w->examDetailsPage()->offlineTitle(), QStringLiteral("SSC CGL"));
        QCOMPARE(w->pageStack()->currentWidget(), static_cast<QWidget *>(w->examDetailsPage()));
    }

    void everyAvailableExamStarts()
    {
        auto w = startedMainWindow();
        // Walks the same card list the program offers by default, so a new unlocked exam is
        // covered without a change here. Locked cards are skipped, as this test is about those
        // that can be started.
        for (const ExamCardSpec &spec : defaultExamCards()) {
            if (spec.locked())
                continue;
            // The round before ended on the typing page. The dashboard is put back directly, since
            // openExam() clicks a card there.
            w->pageStack()->setCurrentWidget(w->dashboardPage());
            openExam(*w, spec.title);
            QCOMPARE(w->examDetailsPage()->offlineTitle(), spec.title);
            QTest::mouseClick(
                child<QPushButton>(*w->examDetailsPage(), QStringLiteral("examDetailsStartButton")),
                Qt::LeftButton);
            QCOMPARE(w->pageStack()->currentWidget(), w->typingPage());
            QCOMPARE(w->resultMethodTab(), spec.targetResultMethodTab);
        }
    }

    void onlineItemNamesTheLocalExercise()
    {
        // The outer reference_id is blank and counts as missing. The nested " en_003 " is then
        // taken, trimmed, ahead of both the plain id 7 and the nested client_exercise_id. A blank
        // value must not end the search early.
        const QVariantMap viaRaw{
            {"reference_id", " "},
            {"id", 7.0},
            {"raw", QVariantMap{{"reference_id", " en_003 "}, {"client_exercise_id", "x"}}}};
        QCOMPARE(MainWindow::resolve_online_exercise_catalog_id(viaRaw), QStringLiteral("en_003"));
        // A usable name on the item itself wins over one in its nested raw map: en_002 is taken
        // and "y" is left alone.
        QCOMPARE(MainWindow::resolve_online_exercise_catalog_id(
                     {{"client_exercise_id", "en_002"}, {"raw", QVariantMap{{"client_exercise_id", "y"}}}}),
                 QStringLiteral("en_002"));
        // Numbers in JSON reach Qt as doubles, so 7.0 has to become "7", without a decimal part. A
        // title does not identify an exercise, and an item with nothing else resolves to an empty
        // string.
        QCOMPARE(MainWindow::resolve_online_exercise_catalog_id({{"id", 7.0}}), QStringLiteral("7"));
        QCOMPARE(MainWindow::resolve_online_exercise_catalog_id({{"title", "t"}}), QString());
    }

    // Start on the online page loads the passage of the catalog exercise the
    // selected item names; an item naming nothing, or an unknown exercise,
    // keeps the student on the page with one warning.
    void onlineStartLoadsTheNamedExercise()
    {
        // Nothing listens there: the page's own list request fails at once.
        QVERIFY(onlineSetApiBaseUrlForTesting("https://127.0.0.1:1/api/v1"));
        auto w = startedMainWindow();
        // Goes into the online module through the test access class, without the connection check
        // that the dashboard button runs and that would fail at this address.
        MainWindowTestAccess::enterOnlineModule(*w);
        QVERIFY(w->onlineLiveModuleActive());
        auto *controls = w->findChild<OnlineLiveTestControls *>();
        QVERIFY(controls);
        // The page's own list request has to be over before the test puts its items in; otherwise
        // its late outcome could arrive between two of the steps below.
        QTRY_VERIFY_WITH_TIMEOUT(!controls->exerciseListPending(), 10000);
        // The expected title and text are read from the catalog itself, so the test holds when the
        // shipped exercise is reworded. Four words, with runs of white space made single, are
        // enough to recognise the passage.
        ExerciseCatalog catalog;
        QVERIFY(catalog.load(MainWindow::resource_path(QStringLiteral("exercises")), m_home.path()));
        const QString title = catalog.metaById(QStringLiteral("en_003"))->title;
        QString firstWords = catalog.loadContent(QStringLiteral("en_003"))->simplified().section(' ', 0, 3);

        QStringList boxes;
        ModalAnswerer answerer({[&](QWidget *modal) {
                                   if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                                       boxes << box->windowTitle() + QLatin1Char('|') + box->text();
                                       // Plain text matters here because the exercise's name comes
                                       // from the service: "<b>en_999</b>" has to appear letter by
                                       // letter and not as bold type.
                                       QCOMPARE(box->textFormat(), Qt::PlainText);
                                       box->done(0);
                                   }
                               }},
                               ModalAnswerer::RepeatLast);
        // Puts in a list of exactly one item, forgets earlier boxes and runs the start slot by its
        // name, which works for a private slot too. The call is direct, since the window lives in
        // this thread, so warnings shown in it have been answered and recorded when it returns.
        const auto start = [&](const QVariantMap &item) {
            controls->applyOnlineExerciseList({item});
            boxes.clear();
            QVERIFY(QMetaObject::invokeMethod(w.get(), "on_exam_details_start_requested"));
        };

        start({{"title", "Only a title"}});
        QCOMPARE(boxes, QStringList{QStringLiteral(
                            "Online Live Tests|Select an exercise before starting the test.")});
        QCOMPARE(w->pageStack()->currentWidget(), static_cast<QWidget *>(w->examDetailsPage()));

        start({{"title", "Gone"}, {"reference_id", "<b>en_999</b>"}});
        QCOMPARE(boxes,
                 QStringList{QStringLiteral("Online Live Tests|The selected online exercise (<b>en_999</b>) "
                                            "is not available in the local catalog.")});
        QCOMPARE(w->pageStack()->currentWidget(), static_cast<QWidget *>(w->examDetailsPage()));

        // The item has a plain id 5 and a nested reference. The nested en_003 must win here as
        // well; with "5" the window would warn about an unknown exercise and stay on the page.
        start({{"title", "Day 1"}, {"id", 5.0}, {"raw", QVariantMap{{"reference_id", "en_003"}}}});
        QVERIFY(boxes.isEmpty());
        QCOMPARE(w->pageStack()->currentWidget(), static_cast<QWidget *>(w->typingPage()));
        QCOMPARE(w->exerciseId(), QStringLiteral("en_003"));
        QCOMPARE(w->exerciseTitle(), title);
        QTRY_VERIFY(w->referenceText().startsWith(firstWords));
        QVERIFY(w->typedText().isEmpty());
        QVERIFY(boxes.isEmpty());
        onlineSetApiBaseUrlForTesting(QByteArray());
    }

    void onlineChecksOnceAndFailsWithItsMessage()
    {
        // A stored profile, so that the check goes to the service, which
        // nothing answers (a closed port).
        QVERIFY(OnlineProfileFacade::saveIdentity(QStringLiteral("Test Student"), QString()));
        // Three seconds for a transfer keeps a hanging request well inside the 20 seconds this
        // test waits for the box.
        QVERIFY(onlineSetTransferTimeoutForTesting(3000));
        QVERIFY(onlineSetApiBaseUrlForTesting("https://127.0.0.1:1/api/v1"));
        // The address and the timeout hold for the whole process, not for one window. The guard
        // puts them back even when a failed check leaves the test early, so later tests do not
        // inherit the closed port.
        const auto restore = qScopeGuard([] {
            onlineSetTransferTimeoutForTesting(0);
            onlineSetApiBaseUrlForTesting(QByteArray());
        });
        auto w = startedMainWindow();
        QStringList boxes;
        // Looks every 10 ms for a visible message box, records it and closes it. The timer also
        // fires inside the box's own event loop, so it can answer a box that is holding up the
        // code which opened it.
        QTimer poller;
        poller.setInterval(10);
        connect(&poller, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(top);
                if (box && box->isVisible()) {
                    boxes << box->windowTitle() + QLatin1Char('|') + box->text();
                    box->done(0);
                }
            }
        });
        poller.start();
        // Asked twice in a row, as by an impatient double click. The second request must join the
        // check under way: one progress dialog now, and one box at the end.
        QVERIFY(QMetaObject::invokeMethod(w.get(), "on_dashboard_online_live_tests_requested"));
        QVERIFY(QMetaObject::invokeMethod(w.get(), "on_dashboard_online_live_tests_requested"));
        QCOMPARE(w->findChildren<QProgressDialog *>().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 1, 20000);
        // A second box could come slightly later than the first, so the test waits another 100 ms
        // and counts again.
        QTest::qWait(100);
        QCOMPARE(boxes.size(), 1);
        // The fixed advice and what failed, in the student's words: no
        // request name or network error text.
        QCOMPARE(boxes.first(), QStringLiteral("Online Live Tests|Please check your internet connection\n\n"
                                               "Keyloom could not reach the online service."));
        QVERIFY(!w->onlineLiveModuleActive());
        QCOMPARE(w->pageStack()->currentWidget(), static_cast<QWidget *>(w->dashboardPage()));
    }

    // With no service set (the build's default address under the reserved
    // .invalid domain) nothing is asked: the student is told so at once, and
    // not to check the connection.
    void noServiceIsSaidAtOnce()
    {
        QVERIFY(OnlineProfileFacade::saveIdentity(QStringLiteral("Test Student"), QString()));
        QVERIFY(onlineSetApiBaseUrlForTesting("https://keyloom-service.invalid/api/v1"));
        const auto restore = qScopeGuard([] { onlineSetApiBaseUrlForTesting(QByteArray()); });
        auto w = startedMainWindow();
        QStringList boxes;
        const auto answerer = answerMessageBoxes(&boxes);
        QVERIFY(QMetaObject::invokeMethod(w.get(), "on_dashboard_online_live_tests_requested"));
        QTRY_COMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first(), QStringLiteral("Online Live Tests|No online service is set for this copy of "
                                               "Keyloom, so online live tests cannot be used."));
        QVERIFY(!w->onlineLiveModuleActive());
        // The progress dialog may have been created and put away, so both states pass: none
        // exists, or the one found is not on the screen.
        QVERIFY(w->findChildren<QProgressDialog *>().isEmpty() ||
                !w->findChild<QProgressDialog *>()->isVisible());
    }

    // Over real TLS to a scripted service: each failure of the check says
    // what failed, after the fixed advice, and no more (the request that
    // failed and its error text are the developer's); a refusal of the
    // account shows the service's message as text, never its raw JSON.
    // Every box is plain text.
    void onlineFailuresSayWhatFailed_data()
    {
        // Chooses the certificate the server shows: "stranger" is signed by another authority, any
        // other word uses the trusted set.
        QTest::addColumn<QString>("service");
        // A type of the tests' own can be a data column only when Qt's meta-type system knows it,
        // hence the declaration at the top.
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<QString>("box");
        const QString advice = QStringLiteral("Online Live Tests|Please check your internet connection\n\n");
        const QString unusable = advice + QStringLiteral("The online service sent an answer Keyloom cannot use.");
        // One reply object serves all rows. Each row stores a copy as it stands at that moment, so
        // a field set for one row stays set for the rows below it: the status is the default until
        // 403 is assigned, and the body changes each time.
        TestHttpReply reply;
        // The reply plays no part in this row, because the connection has to be given up during
        // the TLS handshake, before a request is sent.
        QTest::newRow("untrusted certificate")
            << "stranger" << reply
            << advice + QStringLiteral("The online service's certificate is not trusted, so Keyloom did not "
                                       "connect: the connection may be intercepted. Try another network.");
        reply.body = "<html><body>Sign in to the hotel network</body></html>";
        QTest::newRow("an answer that is not JSON") << "scripted" << reply << unusable;
        reply.body = R"({"token": 5, "student": {"name": ["A"]}})";
        QTest::newRow("a token of the wrong type") << "scripted" << reply << unusable;
        // The body is valid JSON with a token of the right type; only its size, 16 * 1024 * 1024
        // letters plus the frame around them, makes it unusable.
        reply.body = "{\"token\":\"" + QByteArray(16 * 1024 * 1024, 'x') + "\"}";
        QTest::newRow("an answer of 16 MB") << "scripted" << reply << unusable;
        // A refusal of the account is not a connection problem, so the box leaves out the advice.
        // It shows the status and the message, with the tags as plain letters, and drops the code
        // 17.
        reply.body = R"({"message":"Your account is disabled. <b>Contact us</b>","code":17})";
        reply.status = 403;
        QTest::newRow("403 with its message")
            << "scripted" << reply
            << QStringLiteral("Online Live Tests|HTTP 403: Your account is disabled. <b>Contact us</b>");
        // A 503 carries a message too, but "Server busy" is not passed on: the student gets the
        // advice and a general sentence. This row and the one before fix the difference between
        // the two kinds of refusal.
        reply.body = R"({"error":"Server busy"})";
        reply.status = 503;
        QTest::newRow("503 with its message")
            << "scripted" << reply << advice + QStringLiteral("The online service refused the request.");
    }

    void onlineFailuresSayWhatFailed()
    {
        QFETCH(QString, service);
        QFETCH(TestHttpReply, reply);
        QFETCH(QString, box);
        const TestCertificates trusted = keyloom_trusted_test_certificates();
        QVERIFY2(trusted.isValid(), qPrintable(trusted.error));
        QTemporaryDir otherFolder;
        const TestCertificates certificates =
            service == QLatin1String("stranger")
                ? keyloom_make_test_certificates(otherFolder.path(), QStringLiteral("Keyloom Other CA"))
                : trusted;
        QVERIFY2(certificates.isValid(), qPrintable(certificates.error));
        TestHttpsServer server(certificates);
        QVERIFY(server.listenLocally());
        // The answer must be queued before the window asks. The address is taken from the server
        // after it has begun to listen, as its port belongs in the URL.
        server.enqueueReply("POST", "/api/v1/students/sync", reply);
        QVERIFY(onlineSetApiBaseUrlForTesting(server.url(QStringLiteral("/api/v1")).toEncoded()));
        const auto restore = qScopeGuard([] { onlineSetApiBaseUrlForTesting(QByteArray()); });
        // With a stored identity the check has something to send to the service, so it reaches the
        // scripted reply.
        QVERIFY(OnlineProfileFacade::saveIdentity(QStringLiteral("Test Student"), QString()));

        auto w = startedMainWindow();
        QStringList boxes;
        ModalAnswerer answerer({[&](QWidget *modal) {
                                   if (auto *b = qobject_cast<QMessageBox *>(modal)) {
                                       boxes << b->windowTitle() + QLatin1Char('|') + b->text();
                                       QCOMPARE(b->textFormat(), Qt::PlainText);
                                       b->done(0);
                                   }
                               }},
                               ModalAnswerer::RepeatLast);
        QVERIFY(QMetaObject::invokeMethod(w.get(), "on_dashboard_online_live_tests_requested"));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 1, 20000);
        QCOMPARE(boxes.first(), box);
        QVERIFY(!w->onlineLiveModuleActive());
    }

    // A name saved on the home screen reaches the online page's profile card.
    void savedProfileRefreshesTheOnlineCard()
    {
        auto w = startedMainWindow();
        auto *name = child<QLabel>(*w->examDetailsPage(), QStringLiteral("examDetailsOnlineProfileName"));
        QVERIFY(OnlineProfileFacade::saveIdentity(QStringLiteral("Meera Devi"), QString()));
        // Saving alone does not touch the card. This check proves that the signal in the next line
        // causes the change, and not the save or an older label. The label is compared right after
        // the signal, so the refresh has to happen within it.
        QVERIFY(name->text() != QLatin1String("Name: Meera Devi"));
        emit w->dashboardPage()->profileIdentityUpdated();
        QCOMPARE(name->text(), QStringLiteral("Name: Meera Devi"));
    }

    void userChangeSwitchesToCustomAndBack()
    {
        auto w = startedMainWindow();
        ExamDetailsWidget *details = w->examDetailsPage();
        // The option groups stand on the exam details page, so that page has to be open for the
        // clicks on them to land.
        openExam(*w, QStringLiteral("SSC CHSL"));
        // Clicking the already checked No Highlight radio still leaves exam settings.
        QTest::mouseClick(childWithText<QRadioButton>(*w, QStringLiteral("No Highlight")), Qt::LeftButton);
        QVERIFY(!w->examSettingsModeEnabled());
        QVERIFY(!details->examSettingsMode());
        QTest::mouseClick(childWithText<QRadioButton>(*w, QStringLiteral("Full")), Qt::LeftButton);
        // The choice is saved at the click, not when the window closes, and the saved record has
        // left exam-settings mode as well.
        QVERIFY(typing_ui_preferences_load().backspace_mode == QLatin1String("full"));
        QVERIFY(!typing_ui_preferences_load().exam_settings_mode);
        // Exam settings again: the rules; custom again: the saved custom values.
        QTest::mouseClick(child<QPushButton>(*details, QStringLiteral("examDetailsSegmentExam")),
                          Qt::LeftButton);
        // Exam settings put their rules on the controls without writing them over the student's
        // choice: the radio shows One Word while the file still holds "full". That stored value is
        // what the Custom button brings back at the end.
        QVERIFY(w->examSettingsModeEnabled());
        QVERIFY(childWithText<QRadioButton>(*w, QStringLiteral("One Word"))->isChecked());
        QVERIFY(typing_ui_preferences_load().exam_settings_mode);
        QCOMPARE(typing_ui_preferences_load().backspace_mode, QStringLiteral("full"));
        QTest::mouseClick(child<QPushButton>(*details, QStringLiteral("examDetailsSegmentCustom")),
                          Qt::LeftButton);
        QVERIFY(childWithText<QRadioButton>(*w, QStringLiteral("Full"))->isChecked());
    }

    void timeSelectorParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds"); // 0: unchanged
        // Minutes are typed and seconds are kept: 25 becomes 25 * 60 = 1500. The word after the
        // number may be singular or plural, in any letter case.
        QTest::newRow("digits") << "25" << 1500;
        QTest::newRow("label") << "7 minutes" << 420;
        QTest::newRow("singular any case") << "7 MINUTE" << 420;
        QTest::newRow("item text") << "7 Minutes" << 420;
        QTest::newRow("zero") << "0" << 0;
        // Refused input leaves the duration alone instead of being cut to a limit. "07x" shows
        // that a good number at the start is not enough; the whole text has to make sense.
        QTest::newRow("too large") << "100000" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("trailing letters") << "07x" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void timeSelectorParsing()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        auto w = startedMainWindow();
        auto *selector = child<QComboBox>(*w, QStringLiteral("timeSelector"));
        // Starts from 3 minutes, a value no accepted row gives. A refused text must therefore
        // leave 180, and an accepted one must visibly move it.
        selector->setCurrentIndex(2); // 3 minutes
        QCOMPARE(w->testDurationSeconds(), 180);
        selector->setEditText(text);
        QCOMPARE(w->testDurationSeconds(), seconds ? seconds : 180);
    }

    void customRecordsAndRoundTrip_data()
    {
        QTest::addColumn<int>("customSeconds");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("inForce");
        // Stored seconds are rounded to whole minutes: 89 / 60 is about 1.48 and becomes 1 minute,
        // 60 seconds; 150 / 60 is 2.5 and goes up to 3 minutes, 180 seconds. The box and the
        // duration in force have to agree after rounding.
        QTest::newRow("89 s") << 89 << "1" << 60;
        QTest::newRow("150 s") << 150 << "3" << 180;
    }

    void customRecordsAndRoundTrip()
    {
        QFETCH(int, customSeconds);
        QFETCH(QString, shown);
        QFETCH(int, inForce);
        // The record is saved before the window is built, because the window takes its settings
        // from it at the start. Exam-settings mode is switched off so that the custom values are
        // the ones applied.
        TypingUiPreferences prefs = typing_ui_preferences_defaults();
        prefs.time_preset = QStringLiteral("custom");
        prefs.time_custom_seconds = customSeconds;
        prefs.exam_settings_mode = false;
        typing_ui_preferences_save(prefs);
        auto w = startedMainWindow();
        QCOMPARE(child<QComboBox>(*w, QStringLiteral("timeSelector"))->currentText(), shown);
        QCOMPARE(w->testDurationSeconds(), inForce);
    }

    void customTwentyFiveMinutesSurvivesARestart()
    {
        {
            // The inner block destroys the first window before the second is built, so what the
            // second one shows can come only from the saved file.
            auto w = startedMainWindow();
            openExam(*w, QStringLiteral("SSC CGL"));
            QTest::mouseClick(childWithText<QRadioButton>(*w, QStringLiteral("Word")),
                              Qt::LeftButton); // custom settings
            auto *selector = child<QComboBox>(*w, QStringLiteral("timeSelector"));
            selector->setEditText(QStringLiteral("25"));
            QCOMPARE(w->testDurationSeconds(), 1500);
            const TypingUiPreferences saved = typing_ui_preferences_load();
            QCOMPARE(saved.time_preset, QStringLiteral("custom"));
            QCOMPARE(saved.time_custom_seconds, 1500);
        }
        auto again = startedMainWindow();
        QCOMPARE(child<QComboBox>(*again, QStringLiteral("timeSelector"))->currentText(),
                 QStringLiteral("25"));
        QCOMPARE(again->testDurationSeconds(), 1500);
        QVERIFY(childWithText<QRadioButton>(*again, QStringLiteral("Word"))->isChecked());
        QVERIFY(!again->examSettingsModeEnabled());
    }

    void damagedPreferencesFallBackToDefaults()
    {
        const QString path = typing_ui_preferences_settings_path();
        // On a clean home the folder for the settings file may not exist yet, and open() does not
        // create folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three kinds of damage at once: a value outside the known modes, a font size that is no
        // number, and control bytes that belong to no entry. The window still has to start, with
        // exam settings, One Word and 60 seconds.
        file.write("[TypingUi]\nbackspace_mode=@@@\nfont_size=zzz\n\x01\x02\x03");
        file.close();
        auto w = startedMainWindow();
        QVERIFY(w->examSettingsModeEnabled());
        QVERIFY(childWithText<QRadioButton>(*w, QStringLiteral("One Word"))->isChecked());
        QCOMPARE(w->testDurationSeconds(), 60);
    }

    void fullscreenMarginsByDpi()
    {
        // The sides and the bottom are 47 and the top is 6 at 96 dpi, and they grow with the dpi.
        // At 144 they are 47 * 1.5 = 70.5, rounded to 71, and 6 * 1.5 = 9.
        QCOMPARE(MainWindow::fullscreen_root_margins_for_dpi(96), QMargins(47, 6, 47, 47));
        QCOMPARE(MainWindow::fullscreen_root_margins_for_dpi(144), QMargins(71, 9, 71, 71));
        // A dpi that is not positive counts as 96. At 10 dpi scaling would give about 5 and 1, so
        // the lower bounds of 12 and 6 apply instead.
        QCOMPARE(MainWindow::fullscreen_root_margins_for_dpi(-1), QMargins(47, 6, 47, 47));
        QCOMPARE(MainWindow::fullscreen_root_margins_for_dpi(10), QMargins(12, 6, 12, 12));
    }

    void fullscreenRestoresTheExactLayout()
    {
        auto w = startedMainWindow();
        w->pageStack()->setCurrentWidget(w->typingPage());
        // The layout settles through the event loop. The sizes recorded below are what the end of
        // the test compares with, so they must be final before they are read.
        QTest::qWait(50);
        auto *toggle = child<QPushButton>(*w, QStringLiteral("fullscreenToggleButton"));
        auto *panel = child<QWidget>(*w, QStringLiteral("rightSidePanel"));
        auto *midRow = child<QWidget>(*w, QStringLiteral("midTypingControlsRow"));
        const QMargins margins = MainWindowTestAccess::rootMargins(*w);
        const int spacing = MainWindowTestAccess::rootSpacing(*w);
        const QList<int> splitter = w->findChild<QSplitter *>(QStringLiteral("mainWorkSplitter"))->sizes();
        QVERIFY(panel->isVisible() && midRow->isVisible());

        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(w->fullscreenModeActive());
        QCOMPARE(toggle->text(), QStringLiteral("Exit Full Screen"));
        QVERIFY(!panel->isVisible() && !midRow->isVisible());
        QVERIFY(child<QWidget>(*w, QStringLiteral("fullscreenTopBar"))->isVisible());
        // Submit has to stay within reach although the rows around it are hidden.
        QVERIFY(child<QPushButton>(*w, QStringLiteral("submitButton"))->isVisible());

        // Escape leaves it.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!w->fullscreenModeActive());
        QCOMPARE(toggle->text(), QStringLiteral("Full Screen"));
        QCOMPARE(MainWindowTestAccess::rootMargins(*w), margins);
        QCOMPARE(MainWindowTestAccess::rootSpacing(*w), spacing);
        // Margins and spacing are back at once, but the splitter shares out its width only when
        // the layout runs again, so its sizes are compared after a short wait.
        QTest::qWait(50);
        QCOMPARE(w->findChild<QSplitter *>(QStringLiteral("mainWorkSplitter"))->sizes(), splitter);
        QVERIFY(panel->isVisible() && midRow->isVisible());
        QVERIFY(!child<QWidget>(*w, QStringLiteral("fullscreenTopBar"))->isVisible());

        // Submit runs once after the moves: one finish, not two.
        QSignalSpy finishing(w.get(), &MainWindow::testFinishing);
        QTest::qWait(20);
        QTest::mouseClick(child<QPushButton>(*w, QStringLiteral("submitButton")), Qt::LeftButton);
        QVERIFY(finishing.count() <= 1);
    }

    // A paste that would make a passage the dialog refuses (past its length,
    // or holding a word the engine could never score) is refused before the
    // text box takes any of it: a 20 MB word once held the window for minutes
    // and a gigabyte, and a 199,000-letter word for most of a minute. The
    // student is told once, what the box held stays, and a paste that makes
    // a passage the dialog takes is taken.
    void addExerciseRefusesAPasteItWouldRefuse()
    {
        AddExerciseDialog dialog;
        auto *content = child<QTextEdit>(dialog, QStringLiteral("addExerciseContent"));
        const QString kept = QStringLiteral("Kept words. ");
        // The kept text is 12 characters long and ends in a space, so a pasted word stands alone
        // instead of growing out of the last one. The cursor goes to the end so that the accepted
        // paste is added after it.
        content->setPlainText(kept);
        content->moveCursor(QTextCursor::End);
        QStringList boxes;
        const auto answerer = answerMessageBoxes(&boxes);
        const QString tooLong =
            QStringLiteral(
                "Content Too Long|Nothing was pasted.\n\nThe exercise matter is too long: at most %1 "
                "characters are taken.")
                .arg(AddExerciseDialog::kMaxContentChars);
        // The engine names the word's length as its reading cut it.
        const QString unscorable = QStringLiteral(
            "Passage Cannot Be Scored|Nothing was pasted.\n\nThe passage holds a word of %1 bytes; words "
            "longer than 4096 bytes cannot be evaluated.");
        // The first paste is kMaxContentChars - 12 + 1 letters; with the 12 kept ones the passage
        // is exactly one over the limit, which shows that the whole passage counts and not the
        // paste alone. The 20 MB word is also too long to score, but the length is judged first.
        // The 199,000 letters pass the length and fail on the word.
        const QList<QPair<int, QString>> refused{
            {AddExerciseDialog::kMaxContentChars - int(kept.size()) + 1, tooLong},
            {20 * 1024 * 1024, tooLong},
            {199000, unscorable.arg(16384)}};
        for (const auto &paste : refused) {
            QApplication::clipboard()->setText(QString(paste.first, QLatin1Char('w')));
            content->paste();
            QTRY_COMPARE(boxes.size(), 1);
            // Taking the entry out empties the list, so the next round again waits for exactly one
            // box.
            QCOMPARE(boxes.takeFirst(), paste.second);
            QCOMPARE(content->toPlainText(), kept);
        }
        QApplication::clipboard()->setText(QStringLiteral("and more words"));
        content->paste();
        // Gives a late box time to show up before the test states that there was none.
        QTest::qWait(50);
        QVERIFY(boxes.isEmpty());
        QCOMPARE(content->toPlainText(), kept + QStringLiteral("and more words"));
        QApplication::clipboard()->clear();
    }

    void addExerciseRefusesBlanksAndStores()
    {
        auto w = startedMainWindow();
        w->pageStack()->setCurrentWidget(w->typingPage());
        QStringList boxes;
        QStringList texts;
        const QString passage = QStringLiteral("Our own passage for the test of the dialog.");
        QString language, name, content;
        // Shared with the timer below: false means the next dialog seen still has to be filled in,
        // true means it has been. fill() sets it back for each attempt.
        bool submitted = false;
        QTimer poller;
        poller.setInterval(10);
        connect(&poller, &QTimer::timeout, [&] {
            // Message boxes come first, since one opened by the dialog lies over it and blocks it.
            // Each tick deals with one window and returns, because closing it may change the list
            // of windows.
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible()) {
                    boxes << box->windowTitle();
                    texts << box->text();
                    box->done(0);
                    return;
                }
            }
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<AddExerciseDialog *>(top);
                if (!dialog || !dialog->isVisible())
                    continue;
                // An accepted exercise closes the dialog by itself. One still visible after
                // submitting was refused, and rejecting it ends the wait of the button click that
                // opened it.
                if (submitted) { // refused: the dialog stayed open with its input
                    dialog->reject();
                    return;
                }
                submitted = true;
                child<QComboBox>(*dialog, QStringLiteral("addExerciseLanguage"))->setCurrentText(language);
                child<QLineEdit>(*dialog, QStringLiteral("addExerciseName"))->setText(name);
                child<QTextEdit>(*dialog, QStringLiteral("addExerciseContent"))->setPlainText(content);
                // Queued, so that this timer slot returns before submit() runs. The dialog may
                // then open a message box with its own event loop, and later ticks can answer it.
                QMetaObject::invokeMethod(dialog, "submit", Qt::QueuedConnection);
                return;
            }
        });
        poller.start();
        // Must run before the click on the button: the click returns only when the dialog has
        // closed, and by then the timer has used these values.
        auto fill = [&](const QString &l, const QString &n, const QString &c) {
            language = l;
            name = n;
            content = c;
            submitted = false;
        };
        fill(QStringLiteral("English"), QStringLiteral("   "), passage);
        child<QPushButton>(*w, QStringLiteral("addExerciseButton"))->click();
        fill(QStringLiteral("English"), QStringLiteral("Mine"), QStringLiteral("  "));
        child<QPushButton>(*w, QStringLiteral("addExerciseButton"))->click();
        fill(QStringLiteral("English"), QStringLiteral("Mine"),
             QString(AddExerciseDialog::kMaxContentChars + 1, 'a'));
        child<QPushButton>(*w, QStringLiteral("addExerciseButton"))->click();
        // A passage the engine could never score (a word of 4,200 letters) is
        // refused with the engine's own reason, before anything is stored.
        fill(QStringLiteral("English"), QStringLiteral("Mine"),
             QStringLiteral("A word ") + QString(4200, 'w') + QStringLiteral(" too long."));
        child<QPushButton>(*w, QStringLiteral("addExerciseButton"))->click();
        // Four attempts give four titles in this order, with no "Saved" among them. The third
        // passage is also one endless word, so this again shows that the length is checked before
        // the words.
        QCOMPARE(boxes, (QStringList{"Missing Title", "Missing Content", "Content Too Long",
                                     "Passage Cannot Be Scored"}));
        // Each of the 4,200 letters is one byte in UTF-8, so the reason names 4200, just above the
        // limit of 4096.
        QCOMPARE(texts.last(),
                 QStringLiteral("The passage holds a word of 4200 bytes; words longer than 4096 "
                                "bytes cannot be evaluated."));

        const int englishBefore = child<QComboBox>(*w, QStringLiteral("exerciseSelector"))->count();
        // The title is the student's free text, so path parts, both kinds of slash and outer
        // blanks must not stop it from being stored. The passage begins with two spaces that are
        // gone from the loaded text: it is trimmed on the way.
        fill(QStringLiteral("English"), QStringLiteral("  ../My/Own\\Passage  "),
             QStringLiteral("  ") + passage);
        child<QPushButton>(*w, QStringLiteral("addExerciseButton"))->click();
        QCOMPARE(boxes.last(), QStringLiteral("Saved"));
        auto *selector = child<QComboBox>(*w, QStringLiteral("exerciseSelector"));
        // Exactly one entry more: none of the four refused attempts left anything in the list.
        QCOMPARE(selector->count(), englishBefore + 1);
        QTRY_COMPARE(w->referenceText(), passage);
        const QString englishId = w->exerciseId();

        const QString hindi = QStringLiteral("कमल का फूल");
        fill(QStringLiteral("Hindi"), QStringLiteral("Apna"), hindi);
        child<QPushButton>(*w, QStringLiteral("addExerciseButton"))->click();
        // Saving a Hindi passage while English is selected switches the window to Hindi, and the
        // new exercise becomes the current one under an id of its own.
        QCOMPARE(w->language(), QStringLiteral("hindi"));
        QVERIFY(w->exerciseId() != englishId);

        // Stored encrypted: the passage is nowhere in clear under the user folder.
        const QString root = MainWindowTestAccess::userExercisesRoot(*w);
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(!f.readAll().contains(passage.toUtf8()));
            ++files;
        }
        // Without a lower bound the loop would also pass on an empty or wrong folder. Two passages
        // were stored, and at least three files are expected.
        QVERIFY(files >= 3);

        // After a restart both are listed and the shipped ones are still there.
        auto again = startedMainWindow();
        // The number of shipped exercises is taken from the manifest, so adding some does not
        // break the test. The new window lists English, where one was added; the Hindi one does
        // not count here.
        ExerciseCatalog catalog;
        QVERIFY(catalog.loadManifestFile(MainWindow::resource_path(QStringLiteral("exercises/manifest.json")),
                                         false));
        const int shippedEnglish = catalog.entriesForLanguage(QStringLiteral("english")).size();
        QCOMPARE(child<QComboBox>(*again, QStringLiteral("exerciseSelector"))->count(), shippedEnglish + 1);
    }
};

// Supplies main() with a QApplication, which the widgets need. The test class is declared in a
// .cpp file, so the code moc generates for it has to be included at the end.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
