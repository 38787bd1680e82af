// A notice that comes while a test is typed, through the real main window:
// the last test's result kept because another copy held the history too
// long, or a kept file set aside once the other copy let the history go,
// said while the next test is typed. No key of the test is taken by a box;
// the notice is shown once, after the test.
#include "app/main_window.h"
#include "engine/text/typing_token_utils.h"
#include "home/history_file_lock.h"
#include "home/typing_session_store.h"
#include "tests/home/history_sharing.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/private_home.h"
#include "tests/support/started_main_window.h"
#include "tests/support/test_files.h"
#include "tests/support/widget_lookup.h"

#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace {

// Set in the process that runs one row (see noticeWaitsForTheTestsEnd).
const char kRowProcess[] = "KEYLOOM_TEST_NOTICE_ROW";

// Types keys as the keyboard sends them: each to the widget with the focus
// (in the active window, a box when one has opened), each key an event of
// its own, so that whatever the event loop delivers comes between two keys,
// as it does while a student types. Before the key at waitEndsAt, what
// waits for the history is let go (endWait) and runs to its end on the
// pool: its answer is delivered before that key.
class Typist : public QObject
{
public:
    Typist(MainWindow &window, QString keys, int waitEndsAt, std::function<void()> endWait)
        : m_window(window), m_keys(std::move(keys)), m_waitEndsAt(waitEndsAt), m_endWait(std::move(endWait))
    {
        typeNext();
    }

    bool done = false;
    QStringList boxesOpenDuringTest; // titles, each once

private:
    void typeNext()
    {
        QMetaObject::invokeMethod(
            this, [this] { typeOne(); }, Qt::QueuedConnection);
    }

    void typeOne()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(window) && window->isVisible() && m_window.testRunning() &&
                !boxesOpenDuringTest.contains(window->windowTitle()))
                boxesOpenDuringTest << window->windowTitle();
        }
        if (m_typed == m_keys.size()) {
            done = true;
            return;
        }
        if (m_typed == m_waitEndsAt) {
            m_endWait();
            // Each answer is posted as its call ends, so before the next key.
            QThreadPool::globalInstance()->waitForDone();
        }
        // A window closed, the window manager makes the main window active again.
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(&m_window);
        if (QWidget *focus = QApplication::focusWidget())
            QTest::keyClicks(focus, m_keys.mid(m_typed, 1));
        ++m_typed;
        typeNext();
    }

    MainWindow &m_window;
    const QString m_keys;
    const int m_waitEndsAt;
    const std::function<void()> m_endWait;
    int m_typed = 0;
};

} // namespace

class TestNoticeDuringTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(use_private_home(m_home.path()));
    }
    void cleanup() { QVERIFY(QThreadPool::globalInstance()->waitForDone(10000)); }
    void noticeWaitsForTheTestsEnd_data();
    void noticeWaitsForTheTestsEnd();
};

void TestNoticeDuringTest::noticeWaitsForTheTestsEnd_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("notice");  // its title
    QTest::addColumn<QString>("endedBy"); // the button that ends the test
    const QString busy = QStringLiteral("History Busy");
    const QString setAside = QStringLiteral("Waiting Result Not Added");
    const QString submit = QStringLiteral("submitButton");
    QTest::newRow("English, the last result kept, submitted") << "english" << busy << submit;
    QTest::newRow("Hindi in Kruti Dev, the last result kept, submitted") << "hindi" << busy << submit;
    QTest::newRow("English, the last result kept, left for the exam settings")
        << "english" << busy << "settingPanelNavButton";
    QTest::newRow("English, a kept file set aside, submitted") << "english" << setAside << submit;
}

// Each row in a process of its own: a wait ended for the test ends every
// later wait of its process too (HistoryFileLock::endWaits).
void TestNoticeDuringTest::noticeWaitsForTheTestsEnd()
{
    if (!qEnvironmentVariableIsSet(kRowProcess)) {
        QProcess row;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kRowProcess), QStringLiteral("1"));
        row.setProcessEnvironment(environment);
        row.setProcessChannelMode(QProcess::MergedChannels);
        row.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("%1:%2").arg(QTest::currentTestFunction(), QTest::currentDataTag())});
        QVERIFY(row.waitForFinished(-1));
        // What failed there, and where.
        const QStringList output = QString::fromLocal8Bit(row.readAll()).split(QLatin1Char('\n'));
        QVERIFY2(
            row.exitStatus() == QProcess::NormalExit && row.exitCode() == 0,
            qPrintable(output.filter(QRegularExpression(QStringLiteral("^(FAIL|   |QFATAL)"))).join('\n')));
        return;
    }
    QFETCH(QString, language);
    QFETCH(QString, notice);
    QFETCH(QString, endedBy);
    // What asks the history waits for the other copy until the test ends
    // its wait; the pool keeps room beside those waits for Qt's own work (an
    // image converted in parts).
    HistoryFileLock::setLongestWait(std::chrono::minutes(10));
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(qMax(pool->maxThreadCount(), 8));
    const QString history = TypingSessionStore::historyFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(history).path()));
    auto other = std::make_unique<HeldLock>(history);
    QVERIFY(other->held);
    const bool busy = notice == QLatin1String("History Busy");
    if (!busy) {
        // Found at the start; the first try to add what is kept waits for
        // the history, then sets it aside.
        QVERIFY(writeFile(history + QStringLiteral(".pending-junk"), "junk"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("pending-junk holds no result Keyloom can add"));
    }

    auto w = startedOnTypingPage(language);
    // Long enough that the countdown never ends a test here.
    child<QComboBox>(*w, "timeSelector")->setCurrentIndex(14);
    QTRY_VERIFY(!w->referenceText().isEmpty());
    const QString keys =
        typing_words_split(w->referenceText()).mid(0, 12).join(QLatin1Char(' ')) + QLatin1Char(' ');
    if (busy) {
        // A test submitted, its result closed; its save waits.
        typeIntoTypingPane(*w, keys);
        bool closed = false;
        whenModalShows([&](QWidget *modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("TypingTestResultDashboard"));
            closed = true;
        });
        child<QPushButton>(*w, "submitButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(closed, 30000);
        QTRY_VERIFY(w->typedText().isEmpty());
        QVERIFY(!w->testRunning());
    }
    // The window is active, as a window manager makes it again once the
    // result it opened is closed; the keys go to the typing pane.
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(*w, "typingInputPane"));

    // The next test: halfway through it, the save's wait for the other copy
    // ends (it held the history too long), or the other copy lets the
    // history go and the kept file is set aside.
    const Typist typist(*w, keys, keys.size() / 2, [&] {
        if (busy)
            HistoryFileLock::endWaits();
        else
            other.reset();
    });
    QTRY_VERIFY_WITH_TIMEOUT(typist.done, 30000);
    QCOMPARE(w->typedText(), keys);
    QCOMPARE(typist.boxesOpenDuringTest, QStringList());
    QVERIFY(w->testRunning());

    // Ended, the notice is shown, once. A result of this test goes into the
    // free history and says nothing: the history let go, and every wait
    // given up has taken the lock and let it go again.
    other.reset();
    QTRY_COMPARE(waitersForLock(history), 0);
    const bool submitted = endedBy == QLatin1String("submitButton");
    QStringList said;
    bool dashboardClosed = false;
    ModalAnswerer answer(
        {[&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                said << box->windowTitle() +
                            (w->testRunning() ? QStringLiteral(" during the test") : QString());
            else
                dashboardClosed = modal->objectName() == QLatin1String("TypingTestResultDashboard");
            closeModal(modal);
        }},
        ModalAnswerer::RepeatLast);
    QTest::mouseClick(child<QPushButton>(*w, endedBy), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
        !said.isEmpty() && dashboardClosed == submitted && !QApplication::activeModalWidget(), 30000);
    QVERIFY(!w->testRunning());
    QVERIFY(pool->waitForDone(10000));
    QTest::qWait(50);
    QCOMPARE(said, QStringList{notice});
}

QTEST_MAIN(TestNoticeDuringTest)
#include "tst_notice_during_test.moc"
