// The real main window, headless: the exercise on the typing page, as the
// student picks it, and what the window says when one cannot be read.
#include "app/main_window.h"
#include "app/typing_pane_text_edit.h"
#include "engine/text/typing_text_sanitize.h"
#include "engine/text/typing_token_utils.h"
#include "foundation/exercise_catalog.h"
#include "foundation/typing_ui_preferences.h"
#include "tests/support/main_window_test_access.h"
#include "tests/support/message_box_catcher.h"
#include "tests/support/message_capture.h"
#include "tests/support/private_home.h"
#include "tests/support/started_main_window.h"
#include "tests/support/widget_lookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives a real main window through its exercise selector, buttons and typing pane, then compares
// the exercise id, title and reference text it ends up with. The tests share one temporary home
// directory, so user exercises and preferences written by one test would still be on disk for the
// next; scope guards remove the exercise files. Windows are released before files or preferences
// are changed under them, and a new window is made to see the result. Since a load may finish in a
// later turn of the event loop, many checks poll with QTRY_ macros instead of comparing once.
class TestMainWindowExercises : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    std::unique_ptr<MainWindow> makeWindow(const QString &language) { return startedOnTypingPage(language); }

    void typeText(MainWindow &w, const QString &text) { typeIntoTypingPane(w, text); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // This has to come before any window is made, because later tests write exercises and
        // preferences below the home directory. If it fails here, Qt Test runs none of the test
        // functions.
        QVERIFY(use_private_home(m_home.path()));
        QVERIFY2(QFile::exists(MainWindow::resource_path(QStringLiteral("exercises/manifest.json"))),
                 "the built exercises lie beside the test");
    }

    void threeSelectionsInOneTurnLoadOnce()
    {
        auto w = makeWindow(QStringLiteral("english"));
        auto *selector = child<QComboBox>(*w, "exerciseSelector");
        // Row 3 is the highest one picked below, so four rows are needed.
        QVERIFY(selector->count() >= 4);
        qputenv("KL_EXERCISE_LOAD_PERF", "1");
        QStringList messages;
        {
            MessageCapture capture;
            // The three changes follow each other without a return to the event loop, so a load
            // that waits for the next turn sees only row 3. A load done inside each change would
            // log three times.
            selector->setCurrentIndex(1);
            selector->setCurrentIndex(2);
            selector->setCurrentIndex(3);
            // A fixed wait rather than a QTRY_ macro: the count must still be one after a second
            // load has had time to show up, and polling would stop at the first.
            QTest::qWait(50);
            messages = capture.lines();
        }
        // Unset before the first check on the messages, since a failing QVERIFY returns from the
        // test at once and would leave the variable set for the tests after it.
        qunsetenv("KL_EXERCISE_LOAD_PERF");
        // The window's own timing lines (the catalog adds one of its own with its cache state).
        QStringList loads;
        for (const QString &line : messages.filter(QStringLiteral("stage=loadContent"))) {
            if (!line.contains(QStringLiteral("cache=")))
                loads.append(line);
        }
        QVERIFY2(loads.size() == 1, qPrintable(loads.join(QLatin1Char('|'))));
        QCOMPARE(messages.filter(QStringLiteral("stage=setPlainText")).size(), 1);
        const QString id = selector->itemData(3).toString();
        // The load line ends with the id, so this shows that the single load was for the last pick
        // and not for row 1 or 2.
        QVERIFY2(loads.first().endsWith(QStringLiteral("id=") + id), qPrintable(loads.first()));
        QCOMPARE(w->exerciseId(), id);
        QCOMPARE(w->exerciseTitle(), selector->itemText(3));

        // A separate catalog reads the same built exercise, so the expected text does not come
        // from the window under test. The body is canonicalized, split into words and joined
        // again, which is the form the window has to show.
        ExerciseCatalog catalog;
        QVERIFY(catalog.load(MainWindow::resource_path(QStringLiteral("exercises")), QString()));
        const QString body = catalog.loadContent(id).value();
        QString canonical = typing_text_canonicalize(body, TypingTextPolicy::Default);
        QCOMPARE(w->referenceText(), typing_join_words(typing_words_split(canonical)));
        // The session holds its own std::string of the passage; it must match the text on show, or
        // typing would be judged against something else.
        QCOMPARE(QString::fromStdString(w->liveSession().reference_text), w->referenceText());

        // Previous and Next move one row.
        child<QPushButton>(*w, "midRowPrevExercise")->click();
        QTRY_COMPARE(w->exerciseId(), selector->itemData(2).toString());
        QTRY_COMPARE(w->exerciseTitle(), selector->itemText(2));
        child<QPushButton>(*w, "midRowNextExercise")->click();
        QTRY_COMPARE(w->exerciseTitle(), selector->itemText(3));
    }

    void staleIdFallsBackToTheFirstExercise()
    {
        auto w = makeWindow(QStringLiteral("english"));
        auto *selector = child<QComboBox>(*w, "exerciseSelector");
        MainWindowTestAccess::setExerciseId(*w, QStringLiteral("en_gone_999"));
        w->display_current_exercise();
        QTRY_COMPARE(w->exerciseId(), selector->itemData(0).toString());
        QCOMPARE(w->exerciseTitle(), selector->itemText(0));

        // In the online module the same id is an error the student is told.
        MainWindowTestAccess::setOnlineModule(*w, true);
        // Set again because the fallback above has replaced the unknown id with that of row 0.
        MainWindowTestAccess::setExerciseId(*w, QStringLiteral("en_gone_999"));
        MessageBoxCatcher catcher;
        catcher.arm();
        w->display_current_exercise();
        QTRY_COMPARE(catcher.title, QStringLiteral("Exercise Load Error"));
        QCOMPARE(catcher.text, QStringLiteral("Online exercise is not available locally: en_gone_999"));
        QVERIFY(w->referenceText().isEmpty());
    }

    // A list of the student's exercises that cannot be read (a folder in its
    // place here; no access does the same) is not taken for "no exercises":
    // the student is told, and the exercise he last used stays the one saved
    // until he picks another.
    void unreadableUserExerciseListIsSaid()
    {
        // This window only serves to learn where the user's exercises are kept.
        auto probe = makeWindow(QStringLiteral("english"));
        const QString userDir = MainWindowTestAccess::userExercisesRoot(*probe);
        probe.reset();
        ExerciseCatalog catalog;
        QVERIFY(catalog.load(MainWindow::resource_path(QStringLiteral("exercises")), userDir));
        const std::optional<QString> id = catalog.appendUserExercise(
            userDir, QStringLiteral("english"), QStringLiteral("My own"), QStringLiteral("Some words here."));
        QVERIFY(id.has_value());
        const QString manifest = QDir(userDir).filePath(QStringLiteral("manifest.json"));
        // Covers whichever state the test stops in: a folder at the manifest's path, the file set
        // aside, or the file back in place. The folder goes first because QFile::remove does not
        // delete directories.
        const auto cleanUp = qScopeGuard([&] {
            QDir(manifest).removeRecursively();
            QFile::remove(manifest + QStringLiteral(".kept"));
            QFile::remove(manifest);
            QFile::remove(catalog.datPathForExerciseId(*id).value());
        });
        const TypingUiPreferences before = typing_ui_preferences_load();
        // Locals are destroyed in reverse order, so on an early return the window made below is
        // gone before the old preferences are written back, and the files are removed last.
        const auto restorePreferences = qScopeGuard([&] { typing_ui_preferences_save(before); });
        TypingUiPreferences saved = before;
        saved.exercise_id = *id;
        saved.exam_settings_mode = false; // the student's own settings are saved from the page
        QVERIFY(typing_ui_preferences_save(saved));
        // The real manifest is only set aside, so it can be put back unchanged later. A folder
        // under its name cannot be read as a file, even by an account that ignores file
        // permissions.
        QVERIFY(QFile::rename(manifest, manifest + QStringLiteral(".kept")));
        QVERIFY(QDir().mkpath(manifest));

        MessageBoxCatcher atStart;
        atStart.arm();
        auto w = makeWindow(QStringLiteral("english"));
        QTRY_COMPARE(atStart.title, QStringLiteral("Your Exercises"));
        QVERIFY2(atStart.text.startsWith(QStringLiteral("Your own exercises could not be read")) &&
                     atStart.text.contains(manifest),
                 qPrintable(atStart.text));
        auto *selector = child<QComboBox>(*w, "exerciseSelector");
        // The saved exercise has no row in the selector, so the save that follows cannot take its
        // id from there and has to keep the earlier one.
        QCOMPARE(selector->findData(*id), -1);
        MainWindowTestAccess::savePreferences(*w);
        QCOMPARE(typing_ui_preferences_load().exercise_id, *id);
        // His own pick is saved as usual.
        selector->setCurrentIndex(1);
        // Read back at once, without polling: the pick must be stored while the index change is
        // being handled.
        QCOMPARE(typing_ui_preferences_load().exercise_id, selector->itemData(1).toString());
        // A further save must not bring back the id that was held on to before the pick.
        MainWindowTestAccess::savePreferences(*w);
        QCOMPARE(typing_ui_preferences_load().exercise_id, selector->itemData(1).toString());
        w.reset();

        // Readable again: listed, and nothing of it was changed meanwhile.
        QVERIFY(QDir(manifest).removeRecursively());
        QVERIFY(QFile::rename(manifest + QStringLiteral(".kept"), manifest));
        // The pick above replaced the saved id, so it is put back. The new window can only open on
        // it if the manifest still lists the exercise.
        saved.exercise_id = *id;
        QVERIFY(typing_ui_preferences_save(saved));
        w = makeWindow(QStringLiteral("english"));
        QTRY_COMPARE(w->exerciseId(), *id);
    }

    // A damaged exercise of the student's is reported, and no test can start
    // against a passage the selector does not name: the selection goes back
    // to the passage on show, or, with none on show, there is nothing to type.
    void undecryptableExerciseIsReportedAndNothingIsOverwritten()
    {
        // A user exercise whose file is overwritten after its header.
        auto probe = makeWindow(QStringLiteral("english"));
        const QString userDir = MainWindowTestAccess::userExercisesRoot(*probe);
        // Checked before anything is damaged, so the overwriting below stays inside the temporary
        // home.
        QVERIFY2(userDir.startsWith(m_home.path()), qPrintable(userDir));
        probe.reset();
        ExerciseCatalog catalog;
        QVERIFY(catalog.load(MainWindow::resource_path(QStringLiteral("exercises")), userDir));
        const std::optional<QString> id =
            catalog.appendUserExercise(userDir, QStringLiteral("english"), QStringLiteral("Damaged one"),
                                       QStringLiteral("Some words here."));
        QVERIFY(id.has_value());
        const auto cleanUp = qScopeGuard([&] {
            QFile::remove(catalog.datPathForExerciseId(*id).value());
            QFile::remove(QDir(userDir).filePath(QStringLiteral("manifest.json")));
        });
        const QString dat = catalog.datPathForExerciseId(*id).value();
        QFile file(dat);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Keeps the first 22 bytes and the file's length, and replaces the rest with letters: i =
        // 22 gives 'W', i = 25 gives 'Z' and i = 26 starts again at 'A'.
        for (int i = 22; i < bytes.size(); ++i)
            bytes[i] = char(0x41 + i % 26);
        // Reading left the position at the end of the file; without the seek the bytes would be
        // appended instead of replacing the old ones.
        file.seek(0);
        file.write(bytes);
        file.close();

        auto w = makeWindow(QStringLiteral("english"));
        auto *selector = child<QComboBox>(*w, "exerciseSelector");
        selector->setCurrentIndex(1);
        QTRY_COMPARE(w->exerciseTitle(), selector->itemText(1)); // loaded
        QVERIFY(!w->referenceText().isEmpty());
        const QString shownId = w->exerciseId();
        const QString shownText = w->referenceText();
        const int row = selector->findData(*id);
        // The damaged exercise is still listed; the failure comes only when its content is loaded.
        QVERIFY(row >= 0);
        MessageBoxCatcher catcher;
        catcher.arm();
        selector->setCurrentIndex(row);
        QTRY_COMPARE(catcher.title, QStringLiteral("Exercise Load Error"));
        QCOMPARE(catcher.text, QStringLiteral("Could not decrypt exercise: ") + *id);
        QCOMPARE(selector->currentIndex(), 1);
        QCOMPARE(w->exerciseId(), shownId);
        QCOMPARE(w->exerciseTitle(), selector->currentText());
        QCOMPARE(w->referenceText(), shownText);
        typeText(*w, QStringLiteral("x"));
        QVERIFY(w->testRunning());
        QCOMPARE(QString::fromStdString(w->liveSession().reference_text), shownText);
        // Compared with the damaged bytes written above, to show that the failed load wrote
        // nothing back to the file.
        QFile again(dat);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), bytes);

        // Opened on the damaged exercise, the page has no passage and takes no typing.
        w.reset();
        TypingUiPreferences saved = typing_ui_preferences_load();
        saved.exercise_id = *id;
        QVERIFY(typing_ui_preferences_save(saved));
        MessageBoxCatcher atStart;
        atStart.arm();
        w = makeWindow(QStringLiteral("english"));
        // No polling here: the message must already have come by the time the window is handed
        // over.
        QCOMPARE(atStart.text, QStringLiteral("Could not decrypt exercise: ") + *id);
        QVERIFY(w->referenceText().isEmpty());
        typeText(*w, QStringLiteral("Some words "));
        QVERIFY(!w->testRunning());
        // The typed text is checked as well as the running state, since the pane could otherwise
        // take the keys without starting a test.
        QVERIFY(w->typedText().isEmpty());
        child<QPushButton>(*w, "resetButton")->click(); // Reset does not open the pane either
        typeText(*w, QStringLiteral("Some words "));
        QVERIFY(!w->testRunning());
        QVERIFY(w->typedText().isEmpty());

        // The page stays usable: another exercise loads and can be typed.
        child<QComboBox>(*w, "exerciseSelector")->setCurrentIndex(0);
        QTRY_VERIFY(!w->referenceText().isEmpty());
        typeText(*w, QStringLiteral("x"));
        QVERIFY(w->testRunning());
    }

    void wordLimitCutsTheReference()
    {
        auto w = makeWindow(QStringLiteral("english"));
        auto *spin = child<QWidget>(*w, "leftSidebarWordLimit")->findChild<QSpinBox *>();
        auto *check = child<QWidget>(*w, "leftSidebarWordLimit")->findChild<QCheckBox *>();
        const QStringList full = typing_words_split(w->referenceText());
        // Strictly more than 50 words, or the limit would cut nothing and the checks below would
        // pass without it.
        QVERIFY(full.size() > 50);
        spin->setValue(50);
        check->setChecked(true);
        QTRY_COMPARE(typing_words_split(w->referenceText()).size(), 50);
        // The count alone would not show which words were kept; they must be the first 50, in
        // order.
        QCOMPARE(w->referenceText(), typing_join_words(full.mid(0, 50)));
        check->setChecked(false);
        QTRY_COMPARE(w->referenceText(), typing_join_words(full));
        QVERIFY(!w->referenceText().contains(QLatin1Char('\n')));
    }
};

QTEST_MAIN(TestMainWindowExercises)
#include "tst_main_window_exercises.moc"
