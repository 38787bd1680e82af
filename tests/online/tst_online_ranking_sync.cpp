/*
 * Runs the ranking hand-off against a local HTTPS server that plays back queued replies. A call to
 * executeOnlineRankingSync() returns before its work is done, so the tests wait until the window
 * has no child objects left, which marks the end of a run. They then compare the requests the
 * server saw, the maps the fake page received and the error boxes that were caught and closed. The
 * server is new for each test, while the certificates are prepared once.
 */
#include "online/online_profile_file.h"
#include "online/online_ranking_sync.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/online_test_service.h"
#include "tests/support/private_home.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// The exam details page as the hand-off sees it.
class FakeExamPage : public QObject
{
public:
    QString exam = QStringLiteral("SSC CGL");
    QList<QVariantMap> applied;
    // Trimmed, so a name made of spaces counts as no selection.
    QString selectedOnlineExam() const { return exam.trimmed(); }
    void applyOnlineRankingData(const QVariantMap &map) { applied << map; }
};

// Closes every error box as it opens and keeps "title|text".
struct BoxWatcher
{
    QStringList boxes;
    // The handler captures this, so a watcher has to stay where it was built. RepeatLast keeps the
    // one handler in use for later boxes too.
    ModalAnswerer answerer{{[this](QWidget *modal) {
                               if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                                   boxes << box->windowTitle() + QLatin1Char('|') + box->text();
                                   // Plain text keeps markup in a server message, like the bold
                                   // tag in the failing upload test, from being rendered.
                                   QCOMPARE(box->textFormat(), Qt::PlainText);
                                   box->reject();
                               }
                           }},
                           ModalAnswerer::RepeatLast};
};

const QString kTitle = QStringLiteral("Online Live Tests \u2014 Sync Error");

} // namespace

class TestOnlineRankingSync : public QObject
{
    Q_OBJECT

    TestCertificates m_certificates;
    std::unique_ptr<TestHttpsServer> m_server;

    // Gives each recorded request as method and path, for example "GET /api/v1/rankings/daily", in
    // the order the server lists them.
    QList<QByteArray> paths() const
    {
        QList<QByteArray> list;
        for (const TestHttpRequest &request : m_server->requests())
            list << request.method + ' ' + request.path;
        return list;
    }

private slots:
    void initTestCase()
    {
        m_certificates = prepareOnlineClient();
        QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.error));
    }

    void init()
    {
        // Removes what an earlier test may have stored, so that each one starts without a profile
        // file.
        QFile::remove(onlineProfileFilePath());
        m_server = startOnlineTestService(m_certificates);
        QVERIFY(m_server);
    }

    void cleanup() { m_server.reset(); }

    void refusals()
    {
        BoxWatcher watcher;
        QWidget window;
        FakeExamPage page;
        executeOnlineRankingSync(false, {}, &window, &page);
        // Nothing is expected to happen, so there is no condition to wait for; the pause gives a
        // wrongly opened box time to show up.
        QTest::qWait(100);
        QVERIFY(watcher.boxes.isEmpty());
        QVERIFY(window.findChildren<QObject *>().isEmpty());

        page.exam = QStringLiteral("   ");
        executeOnlineRankingSync(true, {}, &window, &page);
        QTRY_COMPARE(watcher.boxes, QStringList{kTitle + QStringLiteral("|No online exam selected.")});
        // The cast gives the null a page type, which a bare nullptr does not carry.
        executeOnlineRankingSync(true, {}, &window, static_cast<FakeExamPage *>(nullptr));
        QTRY_COMPARE(watcher.boxes.size(), 2);
        QCOMPARE(watcher.boxes.last(), kTitle + QStringLiteral("|No online exam selected."));
        // Without a window the message differs, although the page is still the one with a blank
        // exam name: the parent is checked first.
        executeOnlineRankingSync(true, {}, nullptr, &page);
        QTRY_COMPARE(watcher.boxes.size(), 3);
        QCOMPARE(watcher.boxes.last(),
                 kTitle + QStringLiteral("|Internal error: no parent window for online sync."));
        // The client of a refused hand-off goes, without a request.
        QTRY_VERIFY(window.findChildren<QObject *>().isEmpty());
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(page.applied.isEmpty());
    }

    void successAppliesTheRankingOnce()
    {
        BoxWatcher watcher;
        QWidget window;
        FakeExamPage page;
        m_server->enqueueReply("POST", "/api/v1/students/sync", TestHttpReply::json(R"({"token":"t1"})"));
        m_server->enqueueReply("POST", "/api/v1/results/upload", TestHttpReply::json("{}", 201));
        m_server->enqueueReply(
            "GET", "/api/v1/rankings/daily",
            TestHttpReply::json(R"({"data":{"student":{"rank":4,"name":"Asha"},"exam_name":"SSC CGL"}})"));
        executeOnlineRankingSync(true, {{"Net_WPM", 31.5}, {"exam_language", "English"}}, &window, &page);
        QTRY_VERIFY_WITH_TIMEOUT(window.findChildren<QObject *>().isEmpty(), 15000);
        // Leaves time for a second, unwanted delivery before the count of one is checked.
        QTest::qWait(50);
        QCOMPARE(paths(), (QList<QByteArray>{"POST /api/v1/students/sync", "POST /api/v1/results/upload",
                                             "GET /api/v1/rankings/daily"}));
        QCOMPARE(page.applied.size(), 1);
        // The rank was nested under data, so this also shows that the page gets the parsed map and
        // not the raw reply.
        QCOMPARE(page.applied.first().value("student").toMap().value("rank").toInt(), 4);
        QVERIFY(watcher.boxes.isEmpty());
    }

    void failingUploadGivesOneBox()
    {
        BoxWatcher watcher;
        QWidget window;
        FakeExamPage page;
        m_server->enqueueReply("POST", "/api/v1/students/sync", TestHttpReply::json(R"({"token":"t1"})"));
        m_server->enqueueReply("POST", "/api/v1/results/upload",
                               TestHttpReply::json(R"({"message":"<b>down</b>"})", 500));
        executeOnlineRankingSync(true, {{"Net_WPM", 31.5}}, &window, &page);
        QTRY_VERIFY_WITH_TIMEOUT(window.findChildren<QObject *>().isEmpty(), 15000);
        QTRY_COMPARE(watcher.boxes.size(), 1);
        // The first box has already arrived; the extra wait would reveal a second one for the same
        // failure.
        QTest::qWait(100);
        QCOMPARE(watcher.boxes.size(), 1);
        // Compares just the start, which names the step that failed; the rest of the text is left
        // open.
        QVERIFY2(watcher.boxes.first().startsWith(kTitle + QStringLiteral("|results/upload failed: ")),
                 qPrintable(watcher.boxes.first()));
        QVERIFY(page.applied.isEmpty());
    }

    void rankingAfterThePageIsGoneIsDropped()
    {
        BoxWatcher watcher;
        QWidget window;
        // Created on the heap so that it can be destroyed while the run is still under way.
        auto *page = new FakeExamPage;
        m_server->enqueueReply("POST", "/api/v1/students/sync", TestHttpReply::json(R"({"token":"t1"})"));
        m_server->enqueueReply("POST", "/api/v1/results/upload", TestHttpReply::json("{}", 201));
        m_server->enqueueReply("GET", "/api/v1/rankings/daily",
                               TestHttpReply::json(R"({"data":{"student":{"rank":4}}})"));
        executeOnlineRankingSync(true, {}, &window, page);
        // Deleted before the test returns to the event loop. The queued replies all succeed, so
        // the run still reaches the ranking, finds no page and has to end without a box.
        delete page;
        QTRY_VERIFY_WITH_TIMEOUT(window.findChildren<QObject *>().isEmpty(), 15000);
        QVERIFY(watcher.boxes.isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Declared before the application, so it is destroyed after it and the directory outlasts the
    // code that uses it.
    QTemporaryDir home;
    // The private home is set up before QApplication exists, so that nothing the application or
    // the tests look up afterwards starts from the user's real one.
    if (!use_private_home(home.path()))
        return 1;
    QApplication app(argc, argv);
    TestOnlineRankingSync test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_online_ranking_sync.moc"
