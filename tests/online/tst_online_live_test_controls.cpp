/*
 * Drives OnlineLiveTestControls, which ties an exam combo, an exercise combo and a start button
 * together, against an HTTPS test server. Each test builds a Page, works the controls by their
 * methods or through the widgets, and reads back combo entries, emitted signals and the requests
 * the server recorded. The certificates are prepared once, the server anew for each test, so
 * request counts begin at zero. Replies arrive through the event loop, so a test waits until the
 * pending flag falls before it looks at the result.
 */
#include "online/online_live_test_controls.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/online_test_service.h"
#include "tests/support/private_home.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

// Answers every sync with a token and every exercise list with the titles
// of the exam that was asked for ("<exam> 1", "<exam> 2").
TestHttpReply service(const TestHttpRequest &request)
{
    // The path suffix alone tells the requests apart: whatever is not a sync gets an exercise
    // list.
    if (request.path.endsWith("/students/sync"))
        return TestHttpReply::json(R"({"token":"t1"})");
    // The query is still percent-encoded here. Decoded, exam_name=SSC%20CGL gives the titles "SSC
    // CGL 1" and "SSC CGL 2", which the tests compare with the combo entries.
    const QString exam = QUrlQuery(QString::fromUtf8(request.query))
                             .queryItemValue(QStringLiteral("exam_name"), QUrl::FullyDecoded);
    const QByteArray name = exam.toUtf8();
    return TestHttpReply::json(R"({"data":{"exercises":[{"title":")" + name +
                               R"( 1","id":1,"content":"One"},{"title":")" + name +
                               R"( 2","id":2,"content":"Two"}]}})");
}

struct Page
{
    // Members are initialised in the order of their declaration and those below take the address
    // of root, so root has to stay first.
    QWidget root;
    QComboBox *exam = buildOnlineExamCombo(&root);
    QComboBox *exercise = buildOnlineExerciseCombo(&root);
    QPushButton *start = buildOnlineStartButton(&root);
    bool online = true;
    // The first callback reads online each time it is called, so a test can take the page offline
    // after the controls exist.
    OnlineLiveTestControls *controls = new OnlineLiveTestControls(
        &root, exam, exercise, start, nullptr, {[this] { return online; }, [] { return true; }});

    // Returns the entries as shown, placeholders such as "Loading exercises..." included.
    QStringList titles() const
    {
        QStringList list;
        for (int i = 0; i < exercise->count(); ++i)
            list << exercise->itemText(i);
        return list;
    }
};

} // namespace

class TestOnlineLiveTestControls : public QObject
{
    Q_OBJECT

    TestCertificates m_certificates;
    std::unique_ptr<TestHttpsServer> m_server;

    int count(const QByteArray &suffix) const
    {
        int n = 0;
        for (const TestHttpRequest &request : m_server->requests())
            n += request.path.endsWith(suffix);
        return n;
    }

private slots:
    // Runs once; if it fails, Qt Test runs none of the test functions.
    void initTestCase()
    {
        m_certificates = prepareOnlineClient();
        QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.error));
    }

    void init()
    {
        // A new server also undoes a handler that the test before had replaced.
        m_server = startOnlineTestService(m_certificates);
        QVERIFY(m_server);
        m_server->setHandler(service);
    }

    void cleanup() { m_server.reset(); }

    void construction()
    {
        Page page;
        QCOMPARE(page.exam->count(), 7);
        QCOMPARE(page.exam->currentText(), QStringLiteral("RSMSSB LDC"));
        QVERIFY(!page.exercise->isEnabled());
        QCOMPARE(page.start->text(), QStringLiteral("Start Live Test"));
    }

    void lateListAfterAnExamChangeIsIgnored()
    {
        Page page;
        page.controls->refreshOnlineExerciseList();
        QCOMPARE(page.titles(), QStringList{QStringLiteral("Loading exercises...")});
        QVERIFY(!page.exercise->isEnabled());
        page.exam->setCurrentText(QStringLiteral("SSC CGL")); // abandons the first request
        // The flag falls when the second list is in. The further 300 ms give the abandoned reply
        // time to arrive; were it applied, the titles would name RSMSSB LDC instead of SSC CGL.
        QTRY_VERIFY_WITH_TIMEOUT(!page.controls->exerciseListPending(), 15000);
        QTest::qWait(300);
        QCOMPARE(page.titles(), (QStringList{QStringLiteral("SSC CGL 1"), QStringLiteral("SSC CGL 2")}));
        QVERIFY(page.exercise->isEnabled());
        // The first entry is selected after a load, so its content, "One", is what comes back.
        QCOMPARE(page.controls->selectedOnlineExerciseData().value(QStringLiteral("content")).toString(),
                 QStringLiteral("One"));
    }

    void listWithoutTitlesAndFailures()
    {
        Page page;
        // A title of blanks and a missing title both drop the entry, so nothing is left to choose
        // from.
        page.controls->applyOnlineExerciseList({QVariantMap{{"title", "  "}}, QVariantMap{{"id", 3}}});
        QVERIFY(page.titles().isEmpty());
        QVERIFY(!page.exercise->isEnabled());

        m_server->setHandler(
            [](const TestHttpRequest &) { return TestHttpReply::json("<html>down</html>", 500); });
        page.controls->refreshOnlineExerciseList();
        QTRY_VERIFY_WITH_TIMEOUT(!page.controls->exerciseListPending(), 15000);
        QCOMPARE(page.titles(), QStringList{QStringLiteral("No exercises available")});
        QVERIFY(!page.exercise->isEnabled());
    }

    void offlineMakesNoRequest()
    {
        Page page;
        page.online = false;
        page.controls->refreshOnlineExerciseList();
        // An exam change loads a list as well, so both ways to a request are tried offline; the
        // wait lets a request sent by mistake reach the server.
        page.exam->setCurrentIndex(2);
        QTest::qWait(200);
        QCOMPARE(m_server->requests().size(), 0);
    }

    // Without an exercise the test would start with no passage.
    void startNeedsAnExercise()
    {
        Page page;
        page.controls->applyOnlineExerciseList({});
        // This entry has text but no data, so a selected entry alone must not count as an
        // exercise.
        page.exercise->addItem(QStringLiteral("No exercises available"));
        QSignalSpy started(page.controls, &OnlineLiveTestControls::startTypingTestRequested);
        QString shown;
        // Set up before the click that brings up the message box; it notes the text and closes the
        // box so that the test can go on.
        whenModalShows([&shown](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                shown = box->text();
                box->accept();
            }
        });
        page.controls->onStartTypingTestClicked();
        QCOMPARE(shown, OnlineLiveTestControls::noExerciseMessage());
        QTest::qWait(100);
        QCOMPARE(started.count(), 0);
        QCOMPARE(m_server->requests().size(), 0);
    }

    void doubleClickMakesOneVerification()
    {
        Page page;
        page.controls->applyOnlineExerciseList({QVariantMap{{"title", "P1"}, {"content", "Text"}}});
        QSignalSpy started(page.controls, &OnlineLiveTestControls::startTypingTestRequested);
        page.controls->onStartTypingTestClicked();
        // The second click comes while the first check is still out, and must add neither a
        // request nor a signal.
        page.controls->onStartTypingTestClicked();
        QTRY_VERIFY_WITH_TIMEOUT(!page.controls->startCheckPending(), 15000);
        QTest::qWait(100);
        QCOMPARE(started.count(), 1);
        QCOMPARE(count("/exercises"), 1);

        // A failed verification leaves the button usable, without a message.
        m_server->setHandler([](const TestHttpRequest &) { return TestHttpReply::json("{}", 500); });
        page.controls->onStartTypingTestClicked();
        QTRY_VERIFY_WITH_TIMEOUT(!page.controls->startCheckPending(), 15000);
        // Still the one signal of the double click; the failed check adds none.
        QCOMPARE(started.count(), 1);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // The private home has to be in place before the application object, so that no path is looked
    // up in the user's real folders.
    if (!use_private_home(home.path()))
        return 1;
    QApplication app(argc, argv);
    TestOnlineLiveTestControls test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_online_live_test_controls.moc"
