/*
 * Drives an ExamDetailsWidget against a local HTTPS server and checks what the online page shows.
 * init() starts a fresh server for each test, and its handler reads the m_ fields as a request
 * arrives, so a test steers the rival's name, the delays and the status codes by assigning them,
 * even halfway through. Setting exam mode on the page starts the fetches. The tests then wait
 * until the leaderboard has no request pending before they read labels, since a label read earlier
 * may still show its former text.
 */
#include "online/exam_details_widget.h"
#include "online/online_leaderboard.h"
#include "online/online_live_test_controls.h"
#include "online/online_profile_avatar.h"
#include "online/online_profile_store.h"
#include "tests/support/online_test_service.h"
#include "tests/support/private_home.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A label left to detect its own format would take this for rich text and show a bold x and a
// link. It has to come out character for character instead.
const QString kHostile = QStringLiteral("<b>x</b><a href=\"https://evil.invalid\">y</a>");

// Derives the figures from the rank so that rows can be told apart: rank 1 gives 41 and R1, rank 2
// gives 42 and R2. The accuracy is the same for both.
QVariantMap entry(int rank, const QString &name)
{
    return {{QStringLiteral("rank"), rank},
            {QStringLiteral("name"), name},
            {QStringLiteral("net_speed"), 40 + rank},
            {QStringLiteral("accuracy"), 95.5},
            {QStringLiteral("roll_number"), QStringLiteral("R%1").arg(rank)}};
}

// A daily ranking reply: the student ranked 2 behind a rival of the given name.
QByteArray rankingReply(const QString &rivalName)
{
    QVariantMap student = entry(2, QStringLiteral("Asha"));
    // The mark has to be set before the lists below are built, because they hold copies of the
    // map; a later insert would reach neither of them.
    student.insert(QStringLiteral("is_you"), true);
    const QVariantMap data = {
        {QStringLiteral("exam_name"), QStringLiteral("RSMSSB LDC")},
        {QStringLiteral("student"), student},
        {QStringLiteral("neighboring_ranks"), QVariantList{entry(1, rivalName), student}},
        {QStringLiteral("top_performers"), QVariantList{entry(1, rivalName), student}}};
    // The ranking travels inside a "data" object, as the exercise list does in init().
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), QJsonObject::fromVariantMap(data)}}).toJson();
}

// Climbs from the widget itself, so a widget counts as inside itself. A null widget or a null
// ancestor gives false, so a failed findChild() makes the caller's check fail.
bool isInside(const QWidget *widget, const QWidget *ancestor)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

} // namespace

// One object serves every test: the certificates are made once, the server is replaced for each
// test, and the fields below are put back in init().
class TestExamDetailsOnlinePage : public QObject
{
    Q_OBJECT

    TestCertificates m_certificates;
    // The handler captures this object, and cleanup() ends the server after each test, so no
    // request of one test is answered during the next.
    std::unique_ptr<TestHttpsServer> m_server;
    QString m_rivalName = QStringLiteral("Ravi");
    // Milliseconds the server holds back a ranking reply. The value counts when the request
    // arrives, so a change has no effect on a request already received.
    int m_rankingDelayMs = 0;
    int m_rankingStatus = 200;
    int m_exercisesDelayMs = 0;
    int m_exercisesStatus = 200;

    // Counts what the server has recorded since it started or since the last clearRequests(). Each
    // comparison adds 0 or 1, and sync and exercise requests add nothing, so a test can demand an
    // exact number.
    int rankingRequests() const
    {
        int n = 0;
        for (const TestHttpRequest &request : m_server->requests())
            n += request.path == "/api/v1/rankings/daily";
        return n;
    }

    // Found by type in the page's object tree, at any depth, so the tests depend on no object name
    // for it.
    static OnlineLeaderboard *leaderboard(ExamDetailsWidget &page)
    {
        return page.findChild<OnlineLeaderboard *>();
    }

private slots:
    void initTestCase()
    {
        // Runs once before the tests, and every server start uses the result. If the check fails,
        // QtTest runs none of the tests.
        m_certificates = prepareOnlineClient();
        QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.error));
    }

    void init()
    {
        // The fields outlive a test, so each one is put back here; a status of 500 left by one
        // test would break the next.
        m_rivalName = QStringLiteral("Ravi");
        m_rankingDelayMs = 0;
        m_rankingStatus = 200;
        m_exercisesDelayMs = 0;
        m_exercisesStatus = 200;
        m_server = startOnlineTestService(m_certificates);
        QVERIFY(m_server);
        m_server->setHandler([this](const TestHttpRequest &request) {
            TestHttpReply reply;
            // The sync reply has neither a delay nor a status of its own, so a failure set by a
            // test strikes the ranking or the exercise list and not the sign-in before them.
            if (request.path.endsWith("/students/sync")) {
                reply.body = R"({"token":"t1"})";
            } else if (request.path.endsWith("/rankings/daily")) {
                reply.body = rankingReply(m_rivalName);
                reply.delayMs = m_rankingDelayMs;
                reply.status = m_rankingStatus;
            } else {
                // Any path that is neither a sync nor the daily ranking ends up here and gets a
                // list of one exercise.
                reply.body = R"({"data":{"exercises":[{"title":"Passage 1","id":1,"content":"One"}]}})";
                reply.delayMs = m_exercisesDelayMs;
                reply.status = m_exercisesStatus;
            }
            return reply;
        });
    }

    void cleanup() { m_server.reset(); }

    // A list given to the selector while a fetch is under way is the one
    // shown: the fetch's late failure does not replace it.
    void aListGivenOutlivesTheFetchUnderWay()
    {
        // Both values are set before exam mode is switched on, so that they are in place when the
        // request arrives.
        m_exercisesDelayMs = 300;
        m_exercisesStatus = 500;
        ExamDetailsWidget page;
        page.setExamMode(true);
        auto *controls = page.findChild<OnlineLiveTestControls *>();
        // Proves that the fetch is under way. Without this the list could be applied before or
        // after it, and the test would pass without the overlap it is about.
        QVERIFY(controls->exerciseListPending());
        controls->applyOnlineExerciseList({QVariantMap{{QStringLiteral("title"), QStringLiteral("Passage 9")}}});
        // Outlasts the 300 ms delay, so the 500 reply has had time to arrive. The wait is fixed
        // because success means that nothing changes, which leaves nothing to poll for.
        QTest::qWait(800);
        auto *exercise = page.findChild<QComboBox *>(QStringLiteral("examDetailsOnlineExerciseCombo"));
        QCOMPARE(exercise->currentText(), QStringLiteral("Passage 9"));
        // An enabled selector shows that the late failure did not lock the list either.
        QVERIFY(exercise->isEnabled());
    }

    // Five numbered cards: profile and ranking left, language, exam and
    // exercise right, each card inside the wrapper that carries its badge.
    void cardsWithTheirBadges()
    {
        ExamDetailsWidget page;
        const struct
        {
            const char *wrapper;
            const char *card;
            const char *badge;
        } cards[] = {{"wrapper_online_profile", "card_online_profile", "1"},
                     {"wrapper_online_ranking", "rankContainerFrame", "2"},
                     {"wrapper_online_language", "card_language", "3"},
                     {"wrapper_online_exam", "card_online_exam", "4"},
                     {"wrapper_online_exercise", "card_online_exercise", "5"}};
        auto *onlinePage = page.findChild<QWidget *>(QStringLiteral("examDetailsOnlinePage"));
        QVERIFY(onlinePage);
        for (const auto &expected : cards) {
            auto *wrapper = onlinePage->findChild<QWidget *>(QString::fromLatin1(expected.wrapper));
            QVERIFY2(wrapper, expected.wrapper);
            // The card may sit at any depth below the wrapper, but the badge has to be a direct
            // child; otherwise a badge from a nested wrapper could pass for this one.
            QVERIFY2(wrapper->findChild<QFrame *>(QString::fromLatin1(expected.card)), expected.card);
            auto *badge = wrapper->findChild<QLabel *>(QStringLiteral("examDetailsCardBadge"),
                                                       Qt::FindDirectChildrenOnly);
            QVERIFY2(badge, expected.wrapper);
            QCOMPARE(badge->text(), QString::fromLatin1(expected.badge));
            QCOMPARE(badge->size(), QSize(54, 54));
        }
        // The selectors and the start button sit in their cards and host.
        auto *exam = onlinePage->findChild<QComboBox *>(QStringLiteral("examDetailsOnlineExamCombo"));
        auto *exercise = onlinePage->findChild<QComboBox *>(QStringLiteral("examDetailsOnlineExerciseCombo"));
        auto *start = onlinePage->findChild<QPushButton *>(QStringLiteral("examDetailsStartButton"));
        // These three checks also stop the test when a selector or the button is missing, before
        // the code below uses the pointers.
        QVERIFY(isInside(exam, onlinePage->findChild<QWidget *>(QStringLiteral("card_online_exam"))));
        QVERIFY(isInside(exercise, onlinePage->findChild<QWidget *>(QStringLiteral("card_online_exercise"))));
        QVERIFY(isInside(
            start, onlinePage->findChild<QWidget *>(QStringLiteral("examDetailsOnlineStartButtonHost"))));
        QCOMPARE(start->text(), QStringLiteral("Start Live Test"));
        // The selectors' arrow is the picture the build puts beside the program.
        const QRegularExpressionMatch arrow =
            QRegularExpression(QStringLiteral("url\\(\"([^\"]+)\"\\)")).match(exam->styleSheet());
        // The pattern takes the text between the quotes of url("..."), and that text has to name
        // an existing file on disk.
        QVERIFY(arrow.hasMatch());
        QVERIFY2(QFile::exists(arrow.captured(1)), qPrintable(arrow.captured(1)));
        // The profile card shows its title without the icon, and the picture.
        auto *profileCard = onlinePage->findChild<QWidget *>(QStringLiteral("card_online_profile"));
        // The page is not shown in this test, so isVisible() would be false for every child.
        // isHidden() tells a label hidden on purpose from one that merely waits for its window.
        QVERIFY(profileCard->findChild<QLabel *>(QStringLiteral("examDetailsCardHeaderIcon"))->isHidden());
        auto *avatar = profileCard->findChild<QLabel *>(QStringLiteral("sidebarAvatar"));
        QVERIFY(avatar);
        QCOMPARE(avatar->size(), QSize(64, 64));
        QVERIFY(!avatar->pixmap(Qt::ReturnByValue).isNull());
    }

    // The online language card is the offline one's twin: one choice.
    void onlineLanguageCardSharesTheChoice()
    {
        ExamDetailsWidget page;
        // Connected before the first click so that no signal is missed.
        QSignalSpy changed(&page, &ExamDetailsWidget::languageSelectionChanged);
        auto *online = page.findChild<QWidget *>(QStringLiteral("wrapper_online_language"));
        auto *hindi = online->findChild<QPushButton *>(QStringLiteral("examDetailsLanguageHindi"));
        QTest::mouseClick(hindi, Qt::LeftButton);
        // The second click picks the language already chosen and must not signal again, so the
        // count stays at 1 after two clicks.
        QTest::mouseClick(hindi, Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(page.selectedLanguage(), QStringLiteral("hindi"));
        auto *offline = page.findChild<QWidget *>(QStringLiteral("wrapper_language"));
        // The style sheet text serves as the sign of the active button. The offline twin must
        // carry the same text, and the English button must differ; if both languages looked alike,
        // the first comparison would prove nothing.
        const QString activeLook = hindi->styleSheet();
        QCOMPARE(offline->findChild<QPushButton *>(QStringLiteral("examDetailsLanguageHindi"))->styleSheet(),
                 activeLook);
        QVERIFY(
            online->findChild<QPushButton *>(QStringLiteral("examDetailsLanguageEnglish"))->styleSheet() !=
            activeLook);
    }

    // The first row writes no file, so its picture can only come from the name. The second has
    // only the file, and the third has neither and must get the placeholder, which is known by its
    // object name.
    void avatarLookup_data()
    {
        QTest::addColumn<QString>("pictureName");
        QTest::addColumn<bool>("writeFile");
        QTest::addColumn<QString>("objectName");
        QTest::newRow("embedded picture") << "profile" << false << "sidebarAvatar";
        QTest::newRow("file beside the program") << "no_such_picture" << true << "sidebarAvatar";
        QTest::newRow("neither") << "no_such_picture" << false << "sidebarAvatarMissing";
    }

    void avatarLookup()
    {
        QFETCH(QString, pictureName);
        QFETCH(bool, writeFile);
        QFETCH(QString, objectName);
        QTemporaryDir dir;
        // Without writeFile this path points into an empty folder, so the lookup is given a file
        // that does not exist.
        const QString file = dir.filePath(QStringLiteral("profile.png"));
        if (writeFile) {
            // Larger than the label and not square, so the picture has to be scaled down before it
            // fits.
            QPixmap square(128, 96);
            square.fill(Qt::darkCyan);
            QVERIFY(square.save(file));
        }
        // Owns the label made below and deletes it at the end of the test.
        QWidget parent;
        QLabel *avatar = makeOnlineProfileAvatar(findOnlineProfileAvatarPicture(pictureName, file), &parent);
        QCOMPARE(avatar->objectName(), objectName);
        QCOMPARE(avatar->size(), QSize(64, 64));
        if (objectName == QLatin1String("sidebarAvatarMissing")) {
            QCOMPARE(avatar->text(), QStringLiteral("Photo"));
            QCOMPARE(avatar->toolTip(), QStringLiteral("Expected: icons/profile.png"));
        } else {
            QVERIFY(!avatar->pixmap(Qt::ReturnByValue).isNull());
            // boundedTo() takes the smaller of each side, so the size equals itself only if
            // neither side is over 64. A picture of 64x48 passes; an unscaled 128x96 would become
            // 64x64 and differ.
            QCOMPARE(avatar->pixmap(Qt::ReturnByValue).size().boundedTo(QSize(64, 64)),
                     avatar->pixmap(Qt::ReturnByValue).size());
        }
    }

    // Names come from other students: the page shows them, never renders them.
    void serviceTextsStayPlainText()
    {
        // Has to come before exam mode is set, because the handler puts the name into the reply
        // when the request arrives.
        m_rivalName = kHostile;
        ExamDetailsWidget page;
        page.setExamMode(true);
        OnlineLeaderboard *board = leaderboard(page);
        QVERIFY(board->rankingRequestPending());
        QTRY_VERIFY_WITH_TIMEOUT(!board->rankingRequestPending(), 15000);
        auto *table = page.findChild<QTableWidget *>(QStringLiteral("examDetailsOnlineLeaderboardTable"));
        // Row 0 is the rival, ranked 1, and column 1 holds the name.
        QCOMPARE(table->item(0, 1)->text(), kHostile);
        int shown = 0;
        for (QLabel *label : page.findChildren<QLabel *>()) {
            if (!label->text().contains(kHostile))
                continue;
            // Counted because the loop skips labels without the text; if no label showed it, the
            // format check would never run and the test would pass on nothing.
            ++shown;
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
        }
        QCOMPARE(shown, 2); // the goal line and the rival's neighbour line
    }

    // At 1366x768 the notice before a first attempt is shown whole.
    void firstAttemptNoticeFitsTheCard()
    {
        ExamDetailsWidget page;
        page.resize(1366, 740);
        page.setExamMode(true);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(!leaderboard(page)->rankingRequestPending(), 15000);
        // Applied only after the service's own reply is in. That reply ranks the student 2, and
        // arriving later it would replace the notice.
        page.applyOnlineRankingData({{QStringLiteral("exam_name"), QStringLiteral("RSMSSB LDC")},
                                     {QStringLiteral("has_completed_test"), false}});
        auto *notice = page.findChild<QLabel *>(QStringLiteral("examDetailsOnlineEmptyState"));
        QTRY_VERIFY(notice->isVisible());
        // Gives the layout a moment to reach its final sizes before they are measured.
        QTest::qWait(50);
        // heightForWidth() is the height the wrapped text needs at the label's present width; a
        // lower label would cut off lines.
        QVERIFY2(notice->height() >= notice->heightForWidth(notice->width()),
                 qPrintable(QStringLiteral("%1 < %2")
                                .arg(notice->height())
                                .arg(notice->heightForWidth(notice->width()))));
    }

    // Back on the online page with no ranking of the selected exam at hand,
    // the profile card shows the identity without a rank, not the rank of
    // the exam shown before.
    void reenteringWithoutARankingShowsNoRank()
    {
        ExamDetailsWidget page;
        page.resize(1366, 740);
        page.setExamMode(true);
        page.show();
        OnlineLeaderboard *board = leaderboard(page);
        QTRY_VERIFY_WITH_TIMEOUT(!board->rankingRequestPending(), 15000);
        // Both labels are looked up once and read again after the exam and the mode have changed,
        // so the page must update them in place.
        auto *rank = page.findChild<QLabel *>(QStringLiteral("examDetailsOnlineProfileRank"));
        auto *roll = page.findChild<QLabel *>(QStringLiteral("examDetailsOnlineProfileRoll"));
        QCOMPARE(rank->text(), QStringLiteral("Current Rank: #2"));

        // Set before the exam is switched, because the switch asks for the new ranking at once.
        // With that request failing, SSC CGL has no ranking, while the page has already shown rank
        // 2 for the other exam.
        m_rankingStatus = 500;
        page.findChild<QComboBox *>(QStringLiteral("examDetailsOnlineExamCombo"))
            ->setCurrentText(QStringLiteral("SSC CGL"));
        QTRY_VERIFY_WITH_TIMEOUT(!board->rankingRequestPending(), 15000);
        page.setExamMode(false);
        page.setExamMode(true);
        // Read straight after re-entry, before the new request can be answered, so it checks what
        // the page draws by itself.
        QCOMPARE(rank->text(), QStringLiteral("Current Rank: \u2014"));
        // The stored roll number or "Unassigned", never one derived from the device id here.
        OnlineStudentProfile stored;
        // Reads the same store as the page does. A profile that fails to load or a roll number of
        // blanks gives an empty text here, and so "Roll No: Unassigned" below.
        const QString storedRoll = onlineProfileLoad(&stored) ? stored.roll_number.trimmed() : QString();
        QCOMPARE(roll->text(), QStringLiteral("Roll No: %1")
                                   .arg(storedRoll.isEmpty() ? QStringLiteral("Unassigned") : storedRoll));
        // The request made on re-entry fails too, and the dash has to survive that failure.
        QTRY_VERIFY_WITH_TIMEOUT(!board->rankingRequestPending(), 15000);
        QCOMPARE(rank->text(), QStringLiteral("Current Rank: \u2014"));
    }

    // Coming back to the page asks for a fresh ranking once, and not while
    // one is on its way.
    void showingThePageAgainAsksForTheRanking()
    {
        ExamDetailsWidget page;
        page.resize(1200, 700);
        page.setExamMode(true);
        OnlineLeaderboard *board = leaderboard(page);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(!board->rankingRequestPending(), 15000);
        auto *rank = page.findChild<QLabel *>(QStringLiteral("examDetailsOnlineProfileRank"));
        QCOMPARE(rank->text(), QStringLiteral("Current Rank: #2"));

        // Forgets the request of the first showing, so the count further down starts at zero.
        m_server->clearRequests();
        // Long enough for the page to be hidden and shown again while the request is still open.
        m_rankingDelayMs = 1500;
        page.hide();
        // A planted text. The label already read "Current Rank: #2", so without it the next check
        // would pass even if showing the page redrew nothing.
        rank->setText(QStringLiteral("stale"));
        page.show();
        QCOMPARE(rank->text(), QStringLiteral("Current Rank: #2")); // the cache, drawn at once
        QVERIFY(board->rankingRequestPending());
        page.hide();
        page.show(); // pending: no second request
        QTRY_VERIFY_WITH_TIMEOUT(!board->rankingRequestPending(), 15000);
        QCOMPARE(rankingRequests(), 1);

        // Offline, showing the page asks for nothing.
        page.setExamMode(false);
        // Leaves a zero count for the offline check; the 300 ms wait below gives an unwanted
        // request time to reach the server.
        m_server->clearRequests();
        page.hide();
        page.show();
        QTest::qWait(300);
        QCOMPARE(rankingRequests(), 0);
    }
};

int main(int argc, char **argv)
{
    // Declared first and so destroyed last: the folder outlives the application and the test
    // object, which may still use files in it. If the private home cannot be set up, the program
    // ends before any test runs.
    QTemporaryDir home;
    if (!use_private_home(home.path()))
        return 1;
    QApplication app(argc, argv);
    TestExamDetailsOnlinePage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exam_details_online_page.moc"
