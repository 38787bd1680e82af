// Finishing a test: the texts the engine receives, the session meta, the
// history row's UTC day, and the worker's hand-back (also when it throws).
#include "app/evaluation_worker.h"
#include "app/result_method_views.h"
#include "app/test_finish.h"
#include "engine/scoring/scoring_metrics.h"
#include "engine/text/evaluation_language.h"
#include "engine/typing_engine_ui.h"
#include "foundation/forensic_ota_trace.h"
#include "foundation/typing_ui_preferences.h"
#include "home/history_file_lock.h"
#include "home/typing_session_store.h"
#include "online/online_result_upload.h"

#include <QLabel>
#include <QMessageBox>
#include <QUuid>
#include <QtTest>

#include <stdexcept>
#include <time.h>

// Runs the steps between the end of a typing test and its record, without opening the program's
// own window: raw texts are cleaned, the engine compares them, its rows become metrics, and from
// those come the session meta, the upload body and the history row. Expected upload figures are
// taken from the same view builders the result sheets use, so sheet and upload are held to one
// another. The notice tests fill in an outcome by hand and check the words made from it. The tests
// share one temporary data folder and a time zone, both set before the first test runs, and two of
// them write to the history in that folder. The last two run the engine on its worker thread, once
// with a result and once with an exception.
Q_DECLARE_METATYPE(TypingHistorySetAside)
Q_DECLARE_METATYPE(TypingHistoryNotStored)
Q_DECLARE_METATYPE(TypingHistoryNotKept)

class TestTestFinish : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot first and then the others in the order they are declared. A slot
    // whose name ends in _data is not a test: it fills the table for the slot of the same name,
    // which then runs once for each row.
    void initTestCase();
    void textsAreSingleSpacedCanonicalWords();
    void minutesNeverBelowAHundredth();
    void metaCarriesLanguageAndOnlineFigures();
    void uploadedFiguresAreTheSheets_data();
    void uploadedFiguresAreTheSheets();
    // Stores a row in the shared history. The next test deletes that history, so the row counted
    // here must not be expected to exist further down.
    void historyRowTakesTheUtcDay();
    void lostHistoryRowLeavesOneTraceLine();
    void historyNoticeSaysWhatBecameOfTheRow_data();
    void historyNoticeSaysWhatBecameOfTheRow();
    void historyNoticeTellsOfKeptResults();
    void busyNoticeNamesTheHolderOnlyWhereKnown_data();
    void busyNoticeNamesTheHolderOnlyWhereKnown();
    void historyNoticeSaysFirstWhatKeptTheResultFromBeingKept_data();
    void historyNoticeSaysFirstWhatKeptTheResultFromBeingKept();
    void finishedTestRowsAreOnesAKeptResultMayHold();
    void historyNoticesFitASmallScreen();
    void workerHandsTheResultBack();
    void workerTurnsAnExceptionIntoAnEmptyResult();

private:
    // Holds the data folder for the whole run and is deleted with the test object. The history
    // tests write inside it, which keeps them away from the history of whoever runs the tests.
    QTemporaryDir m_home;
};

// The folder and the zone are set here because later tests build on both: the store must find its
// private folder when the first row is written, and the UTC day test needs a local day that can
// differ from the UTC day.
void TestTestFinish::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    // Five and a half hours ahead of UTC.
    qputenv("TZ", "Asia/Kolkata");
    // Makes the C library read TZ again. Without it, a zone already read in this process could
    // stay in force after the variable changes.
    tzset();
}

void TestTestFinish::textsAreSingleSpacedCanonicalWords()
{
    // The two raw texts differ in doubled spaces, tabs, a line feed, a CR LF pair, and a blank at
    // the end or the start. Both must come out as the same four words with one space between them,
    // so that layout alone can't count as a mistake.
    const FinishedTestTexts texts =
        prepare_finished_test_texts("The  quick\nbrown\tfox ", "  The\r\nquick   brown\t\tfox", "english");
    QCOMPARE(texts.reference, QStringLiteral("The quick brown fox"));
    QCOMPARE(texts.typed, QStringLiteral("The quick brown fox"));
    QVERIFY(texts.hasTypedWords);
    // Typed text made of blanks and line breaks alone counts as having no words, although the
    // string itself is not empty.
    QVERIFY(!prepare_finished_test_texts("The fox", " \n\t ", "english").hasTypedWords);
}

void TestTestFinish::minutesNeverBelowAHundredth()
{
    // Elapsed time is the first number less the second: 600 and 600 give 0 s, 600 and 300 give 300
    // s. The minutes made from it have a floor of 0.01, so a test handed in at once still has a
    // time that speeds can be divided by; 300 s is above the floor and gives 5 minutes.
    QCOMPARE(finished_test_elapsed_seconds(600, 600), 0.0);
    QCOMPARE(scoring_minutes_for_seconds(0.0), 0.01);
    QCOMPARE(finished_test_elapsed_seconds(600, 300), 300.0);
    QCOMPARE(scoring_minutes_for_seconds(300.0), 5.0);
    QCOMPARE(typing_debug_log_exercise_label("", 0), QStringLiteral("Unknown Exercise (#1)"));
    QCOMPARE(typing_debug_log_exercise_label("Passage %1", 4), QStringLiteral("Passage %1 (#5)"));
}

void TestTestFinish::metaCarriesLanguageAndOnlineFigures()
{
    // One letter is missing from "brown", so the engine has a mistake to report and the meta is
    // built from a result that is not perfect.
    const TypingEvaluationResult r = TypingEngineUI::evaluate("The quick brown fox", "The quick brwn fox",
                                                              1.0, EvaluationLanguage::English);
    const HybridSsotMetrics metrics = finished_test_metrics(r.rows, "The quick brwn fox", "english");
    // The language goes in as HINDI and comes out as Hindi, so the meta holds a display form and
    // not the caller's spelling. With the online flag false, the DSSSB tab given here must not
    // lead to upload figures.
    const QVariantHash offline = build_result_session_meta(r.metrics, metrics, 60, "HINDI", false, "DSSSB");
    QCOMPARE(offline.value("exam_language").toString(), QStringLiteral("Hindi"));
    QCOMPARE(offline.value("elapsed_seconds").toDouble(), 60.0);
    QVERIFY(!offline.contains("upload_net_speed"));
    // The engine's own metrics must be carried over under their own keys with their values
    // unchanged. A key added to the meta that has the same name as an engine metric but another
    // value would fail here.
    for (auto it = r.metrics.constBegin(); it != r.metrics.constEnd(); ++it)
        QCOMPARE(offline.value(it.key()), it.value());

    // The same result with the online flag set: the DSSSB tab now selects method3 and the upload
    // figures appear. Marks are 0 because the method 3 view gives no marks, as the upload test
    // below also expects.
    const QVariantHash online = build_result_session_meta(r.metrics, metrics, 60, "english", true, "DSSSB");
    QCOMPARE(online.value("exam_language").toString(), QStringLiteral("English"));
    QCOMPARE(online.value("online_scoring_method").toString(), QStringLiteral("method3"));
    QCOMPARE(online.value("upload_marks").toDouble(), 0.0);
    QVERIFY(online.contains("upload_gross_speed"));
}

// Five method tabs, each with an English and a Hindi text, give ten rows. The texts are shared, so
// a difference between two rows of one language comes from the method and not from what was typed.
void TestTestFinish::uploadedFiguresAreTheSheets_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("exam");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("typed");
    const QString english =
        "The first passenger train in India ran between Bori Bunder in Bombay and Thane on "
        "the sixteenth of April, 1853, covering a distance of about thirty-four kilometres.";
    // Mixes several kinds of mistake: misspelt words (pasenger, distanse), a word left out (in,
    // before Bombay), a word moved (of, now after April), a lost hyphen and a missing last word. A
    // method that weighs these differently from another then has something to show it.
    const QString englishTyped =
        "The first pasenger train in India ran between Bori Bunder Bombay and Thane on the "
        "sixteenth April of, 1853, covering a distanse of about thirty four";
    // Kruti Dev glyphs above U+007F (ç) are one stroke on the sheets and two
    // bytes in the engine's own keystroke count.
    const QString hindi = QString::fromUtf8(
        "Hkkjr dh vkRek xk¡oksa esa clrh gS] ;g dFku vkt Hkh mruk gh lR; gS ftruk Lora=rk ds le; FkkA "
        "ns'k dh vf/kdka'k tula[;k vc Hkh xk¡oksa esa jgrh gS vkSj mldh vkthfodk [ksrh] i'kqikyu rFkk "
        "NksVs m|ksxksa ij fuHkZj gSA blfy, jk\"Vª dk fodkl rHkh laHko gS tc xk¡oksa dk fodkl gksA "
        "lHkh çR;sd laxBu çek.ki= çfro\"kZ çHkkoh ç;kl pksj");
    // Differs from the reference in two places: two neighbouring words near the middle have
    // changed places, and the last word is missing. The glyphs above U+007F are typed correctly,
    // so the way they are counted shows in the speeds without adding mistakes.
    const QString hindiTyped = QString::fromUtf8(
        "Hkkjr dh vkRek xk¡oksa esa clrh gS] ;g dFku vkt Hkh mruk gh lR; gS ftruk Lora=rk ds le; FkkA "
        "ns'k dh vf/kdka'k tula[;k Hkh vc xk¡oksa esa jgrh gS vkSj mldh vkthfodk [ksrh] i'kqikyu rFkk "
        "NksVs m|ksxksa ij fuHkZj gSA blfy, jk\"Vª dk fodkl rHkh laHko gS tc xk¡oksa dk fodkl gksA "
        "lHkh çR;sd laxBu çek.ki= çfro\"kZ çHkkoh ç;kl");
    // The tab chooses the scoring method and must match the names compared in the test below; a
    // name that matches none of them is checked against method 1, as SSC is on purpose. The exam
    // is a separate name that goes into the upload body only.
    const struct
    {
        const char *tab;
        const char *exam;
    } methods[] = {{"SSC", "SSC CGL"},
                   {"RSSB LDC", "RSMSSB LDC"},
                   {"DSSSB", "DSSSB LDC"},
                   {"RAJ HC STENO/LDC/SA", "High Court LDC"},
                   {"DP HCM", "Delhi Police"}};
    for (const auto &method : methods) {
        QTest::addRow("%s, English", method.tab)
            << method.tab << method.exam << "english" << english << englishTyped;
        QTest::addRow("%s, Hindi", method.tab) << method.tab << method.exam << "hindi" << hindi << hindiTyped;
    }
}

// An online test uploads the figures its method sheet shows: speeds,
// accuracy and marks, and the typed and right words where the sheet counts
// words (RSSB LDC and DSSSB), in English and in Kruti Dev Hindi.
void TestTestFinish::uploadedFiguresAreTheSheets()
{
    QFETCH(QString, tab);
    QFETCH(QString, exam);
    QFETCH(QString, language);
    QFETCH(QString, reference);
    QFETCH(QString, typed);
    // 75 s is 1.25 minutes. Since it is not a whole minute, a speed that used seconds for minutes,
    // or left the time out, would not match by luck.
    const double seconds = 75;
    const FinishedTestTexts texts = prepare_finished_test_texts(reference, typed, language);
    const TypingEvaluationResult r =
        TypingEngineUI::evaluate(texts.reference.toStdString(), texts.typed.toStdString(),
                                 scoring_minutes_for_seconds(seconds), evaluation_language_for(language));
    // The metrics take the typed text as it came in, while the engine was given the prepared one.
    // The session meta and the views below are then built from this one metrics value, so a
    // mismatch points to the way the upload is put together.
    const HybridSsotMetrics metrics = finished_test_metrics(r.rows, typed, language);
    const ResultSessionMeta meta =
        build_result_session_meta(r.metrics, metrics, seconds, language, true, tab);
    const QJsonObject body = buildResultUploadBody(meta, exam, "id", QDateTime::currentDateTimeUtc());

    const bool hindi = language_is_hindi(language);
    // These defaults are expectations too. SSC and DSSSB leave marks at 0, and the upload must
    // then carry 0. The word counts stay at -1 for the sheets that count no words, which skips the
    // word checks at the end.
    double net = 0, gross = 0, accuracy = 0, marks = 0;
    int typedWords = -1, rightWords = -1; // -1: the sheet counts no words
    if (tab == "RSSB LDC") {
        const Method2ResultView v = build_method2_result_view(metrics, seconds, hindi);
        net = v.net_wpm, gross = v.gross_wpm, accuracy = v.accuracy_percent, marks = v.marks;
        typedWords = qRound(v.total_typed_words), rightWords = qRound(v.right_words);
    } else if (tab == "DSSSB") {
        // Here the typed and right words are the view's gross and net words, while the RSSB LDC
        // view has fields of its own for them. Both are rounded because the upload holds whole
        // numbers.
        const Method3ResultView v = build_method3_result_view(metrics, seconds);
        net = v.net_wpm, gross = v.gross_wpm, accuracy = v.accuracy_percent;
        typedWords = qRound(v.gross_words), rightWords = qRound(v.net_words);
    } else if (tab == "RAJ HC STENO/LDC/SA") {
        const Method4ResultView v = build_method4_result_view(metrics, seconds);
        net = v.net_wpm, gross = v.gross_wpm, accuracy = v.accuracy_percent, marks = v.marks_out_of_50;
    } else if (tab == "DP HCM") {
        const Method5ResultView v = build_method5_result_view(metrics, seconds, hindi);
        net = v.net_wpm, gross = v.gross_wpm, accuracy = v.accuracy_percent, marks = v.marks_out_of_25;
    } else {
        // Reached by the SSC tab. This view uses other field names for the same figures, and has
        // neither marks nor word counts to compare.
        const Method1ResultView v = build_method1_result_view(metrics, seconds);
        net = v.net_speed_wpm, gross = v.gross_speed_wpm, accuracy = v.accuracy;
    }
    // Makes sure the sample really was scored with mistakes. On a faultless text, net and gross
    // speed could be equal, and an upload that swapped them would pass.
    QVERIFY(metrics.full + metrics.half > 0);
    QCOMPARE(body.value("net_speed").toDouble(), net);
    QCOMPARE(body.value("gross_speed").toDouble(), gross);
    QCOMPARE(body.value("accuracy").toDouble(), accuracy);
    QCOMPARE(body.value("marks").toDouble(), marks);
    if (typedWords >= 0) {
        QCOMPARE(body.value("typed_words").toInt(), typedWords);
        QCOMPARE(body.value("right_words").toInt(), rightWords);
    }
}

void TestTestFinish::historyRowTakesTheUtcDay()
{
    // 02:00 in Kolkata is 20:30 UTC of the day before.
    const QDateTime local(QDate(2026, 3, 10), QTime(2, 0), Qt::LocalTime);
    // Confirms that the zone set at the start is in force: 02:00 less 5 h 30 min is 20:30. If the
    // zone were not applied, the day checks below would prove nothing.
    QCOMPARE(local.toUTC().time(), QTime(20, 30));
    const TypingEvaluationResult r = TypingEngineUI::evaluate("The quick brown fox", "The quick brown fox",
                                                              1.0, EvaluationLanguage::English);
    // The row must take 9 March, the UTC day, from a local time on 10 March. The moment itself is
    // kept as seconds since the epoch, which are the same in every zone.
    const TypingSessionHistoryRow row = build_typing_session_history_row(
        local, finished_test_metrics(r.rows, "The quick brown fox", "english"), 60, "english", false);
    QCOMPARE(row.takenDateUtc, QDate(2026, 3, 9));
    QCOMPARE(row.takenAtUtc, local.toSecsSinceEpoch());
    QCOMPARE(row.language, QStringLiteral("English"));
    QCOMPARE(row.mode, QStringLiteral("offline"));
    QCOMPARE(row.accuracyPct, 100.0);
    // 19 characters count as 19 / 5 = 3.8 words of five characters, and the test lasted 60 s. With
    // no mistakes, nothing is taken off.
    QCOMPARE(row.netWpm, 3.8); // 19 characters in one minute

    // The append runs on the global thread pool, so the pool has to finish before the store is
    // read; otherwise the row might not be there yet.
    start_typing_session_history_append(row);
    QThreadPool::globalInstance()->waitForDone();
    // The range covers both the local and the UTC day. Exactly one day with the date of 9 March
    // shows that the row was filed once and under the UTC day; a row filed under the local day
    // would come back as 10 March.
    const auto days = TypingSessionStore::loadDailyAggregates(QDate(2026, 3, 9), QDate(2026, 3, 10));
    QCOMPARE(days.size(), 1);
    QCOMPARE(days[0].date, QDate(2026, 3, 9));
}

// A row the history could not keep is told to the caller (who says it on
// screen) and leaves one line in the diagnostic trace; what blocks the
// history is not touched.
void TestTestFinish::lostHistoryRowLeavesOneTraceLine()
{
    // Set for this test and unset at its end, so that the tests after it run without the
    // diagnostic trace.
    qputenv("KL_SECURITY_FILE_DIAG", "1");
    const QString folder = m_home.filePath(QStringLiteral("Keyloom/progress"));
    // Clears away what earlier tests stored, so that a plain file can take the folder's name.
    // Opening that file creates the file only, not the folders above it, so the Keyloom folder
    // must already exist.
    QVERIFY(QDir(folder).removeRecursively());
    {
        // The braces close the file before the append runs. What stays behind is an ordinary,
        // empty file that makes it impossible to create the history's folder.
        QFile blocker(folder); // a file where the history's folder belongs
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    const TypingEvaluationResult r = TypingEngineUI::evaluate("The quick brown fox", "The quick brown fox",
                                                              1.0, EvaluationLanguage::English);
    const TypingSessionHistoryRow row = build_typing_session_history_row(
        QDateTime::currentDateTimeUtc(), finished_test_metrics(r.rows, "The quick brown fox", "english"), 60,
        "english", false);
    // Counts the entries that carry the history's function name, not all lines, so other entries
    // in the trace do no harm. A trace that can't be opened, for instance because nothing has been
    // written yet, counts as 0.
    const auto traceLines = [] {
        QFile trace(QString::fromStdString(forensicOtaTraceFilePath()));
        if (!trace.open(QIODevice::ReadOnly))
            return 0;
        return int(trace.readAll().count("fn=typing_session_history"));
    };
    // The count is compared with this starting value, because the trace may already hold entries
    // from before.
    const int before = traceLines();
    // Asking for the result waits for the append to end, so the trace is counted only after the
    // attempt is over. The check on the blocker then shows that the failed append neither deleted
    // nor replaced it.
    QVERIFY(!start_typing_session_history_append(row).result().stored);
    QCOMPARE(traceLines(), before + 1);
    QVERIFY(QFileInfo(folder).isFile());

    // A row that is kept leaves none.
    QVERIFY(QFile::remove(folder));
    // With the blocker gone, the same row is stored, so the store makes its folder again by
    // itself. The count stays at one more than at the start: the failure wrote one line and the
    // success none.
    QVERIFY(start_typing_session_history_append(row).result().stored);
    QCOMPARE(traceLines(), before + 1);
    qunsetenv("KL_SECURITY_FILE_DIAG");
}

// Each row gives an outcome of an append and the whole title and text expected for it. The texts
// are put together from shared parts, so a change of wording in one part has to be made once here,
// but it affects many rows.
void TestTestFinish::historyNoticeSaysWhatBecameOfTheRow_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("setAsideAs");
    QTest::addColumn<TypingHistorySetAside>("because");
    QTest::addColumn<TypingHistoryNotStored>("notStored");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("historyFound");
    QTest::addColumn<QString>("failure");
    const auto none = TypingHistoryNotStored::Unknown;
    const QString lost =
        QStringLiteral("This result could not be added to your typing history, so My\u00a0Progress "
                       "will not show it.\n\nThe history could not be written at:\n/h/t.sqlite\n\n");
    const QString fresh = QStringLiteral(
        "\n\nA new history was started with this result; My\u00a0Progress shows your results from now on.");
    const QString aside = QStringLiteral("/h/t.sqlite.corrupt.bak");
    const QString unreadable =
        QStringLiteral("Your typing history could not be read, so it was kept aside as:\n") + aside;
    // The normal case has an empty title and an empty text, which is how a notice with nothing to
    // say is told apart from the others.
    QTest::newRow("stored") << true << QString() << TypingHistorySetAside::None << none << QString()
                            << QString() << true << QString();
    QTest::newRow("stored in a fresh history")
        << true << aside << TypingHistorySetAside::Unreadable << none << "History Started Afresh"
        << unreadable + fresh << true << QString();
    QTest::newRow("stored beside another program's database")
        << true << aside << TypingHistorySetAside::AnotherProgramsDatabase << none << "History Started Afresh"
        << "The file where Keyloom keeps your typing history is another program's database. Keyloom did not "
           "change it and moved it aside as:\n" +
               aside + fresh
        << true << QString();
    QTest::newRow("stored beside a history table of another layout")
        << true << aside << TypingHistorySetAside::OtherTable << none << "History Started Afresh"
        << "The file where Keyloom keeps your typing history holds a history table of another layout, one "
           "this version of Keyloom cannot write to. Keyloom did not change it and moved it aside as:\n" +
               aside + fresh
        << true << QString();
    QTest::newRow("stored in place of a link that leads nowhere")
        << true << aside << TypingHistorySetAside::BrokenLink << none << "History Started Afresh"
        << "Where Keyloom keeps your typing history stood a link that leads to no file. It was moved aside "
           "as:\n" +
               aside + fresh
        << true << QString();
    QTest::newRow("stored beside a history that refused it")
        << true << aside << TypingHistorySetAside::RefusesResults << none << "History Started Afresh"
        << "The file where Keyloom keeps your typing history refused this result: its table is not one "
           "Keyloom can write to. It was moved aside as:\n" +
               aside + fresh
        << true << QString();
    QTest::newRow("lost") << false << QString() << TypingHistorySetAside::None << none << "History Not Saved"
                          << lost + "Your earlier results were left as they are." << true << QString();
    // The result is lost and the old history was moved as well. The text then says where the
    // history went, and leaves out the sentence that earlier results were left as they are.
    QTest::newRow("lost after the history was moved aside")
        << false << aside << TypingHistorySetAside::Unreadable << none << "History Not Saved"
        << lost + unreadable << true << QString();
    // Joins a cause to its remedy in the rows where an existing history can still be read. It ends
    // in the middle of a sentence, so each row must go on with the step in lower case.
    const QString kept =
        QStringLiteral(" Your earlier results were left as they are, and My\u00a0Progress still "
                       "shows them.\n\nTo keep new results, ");
    QTest::newRow("lost to a read-only history")
        << false << QString() << TypingHistorySetAside::None << TypingHistoryNotStored::ReadOnlyFile
        << "History Not Saved"
        << lost + "The file is read-only." + kept + "allow changes to it: remove its read-only setting."
        << true << QString();
    QTest::newRow("lost to a folder that cannot be written")
        << false << QString() << TypingHistorySetAside::None << TypingHistoryNotStored::ReadOnlyFolder
        << "History Not Saved"
        << lost +
               "The folder it is kept in cannot be written: this user of the computer may read it but not "
               "make changes in it." +
               kept +
               "allow this user to make changes in that folder, or ask an administrator to:\n/h\n\n"
               "यह परिणाम आपकी टाइपिंग हिस्ट्री में नहीं जुड़ सका, क्योंकि जिस फ़ोल्डर में हिस्ट्री रखी है उसमें "
               "बदलाव नहीं किए जा सकते। आपके पिछले परिणाम जैसे थे वैसे ही हैं, और My\u00a0Progress उन्हें अब भी "
               "दिखाता है। नए परिणाम सहेजने के लिए इस फ़ोल्डर में बदलाव की अनुमति दें, या किसी एडमिनिस्ट्रेटर से "
               "यह करने को कहें।"
        << true << QString();
    QTest::newRow("lost to another user's history")
        << false << QString() << TypingHistorySetAside::None << TypingHistoryNotStored::AnotherUsersFile
        << "History Not Saved"
        << lost + "The file belongs to another user of this computer." + kept +
               "ask an administrator to make the file yours:\n/h/t.sqlite\n\nयह परिणाम आपकी टाइपिंग हिस्ट्री में "
               "नहीं जुड़ सका, क्योंकि हिस्ट्री की फ़ाइल इस कंप्यूटर के किसी और यूज़र की है। नए परिणाम सहेजने के लिए "
               "किसी एडमिनिस्ट्रेटर से कहें कि वह यह फ़ाइल आपके नाम कर दे।"
        << true << QString();
    // The plain name and the numbers 1 to 999 make 1000 names that can be taken. The step names
    // the folder, /h, because that is where backups have to be deleted.
    QTest::newRow("lost with every backup name taken")
        << false << QString() << TypingHistorySetAside::None << TypingHistoryNotStored::BackupNamesTaken
        << "History Not Saved"
        << lost + "The history cannot be used, and it could not be moved aside to start a new one: every "
                  "backup name for it is taken (the names ending in \".corrupt.bak\" and \".corrupt.1.bak\" "
                  "to \".corrupt.999.bak\").\n\nTo keep new results, delete the backups you no longer need "
                  "from this folder:\n/h"
        << true << QString();
    const QString folderHindi =
        QStringLiteral("यह परिणाम आपकी टाइपिंग हिस्ट्री में नहीं जुड़ सका, क्योंकि जिस फ़ोल्डर में हिस्ट्री रखी जाती है उसमें "
                       "बदलाव नहीं किए जा सकते। नए परिणाम सहेजने के लिए इस फ़ोल्डर में बदलाव की अनुमति दें, या किसी "
                       "एडमिनिस्ट्रेटर से यह करने को कहें।");
    // The same cause as in an earlier row, but no history was found. Both languages then drop the
    // words about earlier results, since there are none to speak of.
    QTest::newRow("lost to a folder that cannot be written, no history yet")
        << false << QString() << TypingHistorySetAside::None << TypingHistoryNotStored::ReadOnlyFolder
        << "History Not Saved"
        << lost +
               "The folder it is kept in cannot be written: this user of the computer may read it but not "
               "make changes in it.\n\nTo keep new results, allow this user to make changes in that folder, "
               "or ask an administrator to:\n/h\n\n" +
               folderHindi
        << false << QString();
    QTest::newRow("lost, with what went wrong")
        << false << QString() << TypingHistorySetAside::None << none << "History Not Saved"
        << lost + "Your earlier results were left as they are.\n\nWhat went wrong: database is locked" << true
        << "database is locked";
    // With no history found and no known cause, nothing stands between the opening and the
    // system's own words; the sentence about earlier results would be untrue here.
    QTest::newRow("lost, no history yet")
        << false << QString() << TypingHistorySetAside::None << none << "History Not Saved"
        << lost + "What went wrong: disk I/O error" << false << "disk I/O error";
    // Shared by the two rows in which a trial copy of the history was needed but could not be had.
    // It ends with "and", and each row adds its own reason.
    const QString ownRules =
        QStringLiteral("The history's table has rules of its own (made by another program, or changed by "
                       "hand), so Keyloom tries each result on a copy of it before writing it, and ");
    QTest::newRow("lost to a history too large to try the result on")
        << false << QString() << TypingHistorySetAside::None << TypingHistoryNotStored::TooLargeToTry
        << "History Not Saved"
        << lost + ownRules + "the history is too large to copy." + kept +
               "move the history out of its folder, and Keyloom starts a new one with the next result:\n"
               "/h\n\nWhat went wrong: the history takes 300 MiB"
        << true << "the history takes 300 MiB";
    QTest::newRow("lost for want of a copy to try the result on")
        << false << QString() << TypingHistorySetAside::None << TypingHistoryNotStored::NoCopyMade
        << "History Not Saved"
        << lost + ownRules + "no copy could be made." + kept +
               "free some space on the disk that holds it, or in the temporary folder.\n\nWhat went "
               "wrong: No space left on device"
        << true << "No space left on device";
    // The lost case of a busy history shows the system's words at the end. A result that was kept
    // beside a busy history does not show them, as the test of kept results checks.
    QTest::newRow("lost while another copy held the history")
        << false << QString() << TypingHistorySetAside::None << TypingHistoryNotStored::Busy
        << "History Not Saved"
        << lost + "Another copy of Keyloom kept the history busy for too long. Your earlier results were "
                  "left as they are.\n\nTo keep new results, "
                  "close the other copy of Keyloom, or let it finish what it is doing.\n\nWhat went wrong: "
                  "another copy of Keyloom held typing_sessions.sqlite.lock for 30\u00a0s: Resource "
                  "temporarily unavailable"
        << true
        << "another copy of Keyloom held typing_sessions.sqlite.lock for 30\u00a0s: Resource temporarily "
           "unavailable";
    // The path in the step is the history's path with .lock added, so the student is pointed at
    // the thing to remove and not at the history itself.
    QTest::newRow("lost to something in the lock's place")
        << false << QString() << TypingHistorySetAside::None << TypingHistoryNotStored::LockBlocked
        << "History Not Saved"
        << lost + "Something other than Keyloom's lock file stands where Keyloom keeps the lock of your "
                  "typing history, so no copy of Keyloom can use the history. Your earlier results were "
                  "left as they are.\n\nTo keep new results, remove it; Keyloom makes a new lock file by "
                  "itself:\n/h/t.sqlite.lock\n\nयह परिणाम आपकी टाइपिंग हिस्ट्री में नहीं जुड़ सका, क्योंकि "
                  "जहाँ Keyloom हिस्ट्री की लॉक फ़ाइल रखता है वहाँ कुछ और रखा है। नए परिणाम सहेजने के लिए उसे "
                  "हटा दें; Keyloom नई लॉक फ़ाइल अपने आप बना लेगा।\n\nWhat went wrong: t.sqlite.lock is not a "
                  "regular file: Is a directory"
        << true << "t.sqlite.lock is not a regular file: Is a directory";
}

// Each outcome of an append is told in its own words, and a row stored in the
// history as it was is told nothing. A row not stored is told why, and what
// the student can do.
void TestTestFinish::historyNoticeSaysWhatBecameOfTheRow()
{
    QFETCH(bool, stored);
    QFETCH(QString, setAsideAs);
    QFETCH(TypingHistorySetAside, because);
    QFETCH(TypingHistoryNotStored, notStored);
    QFETCH(bool, historyFound);
    QFETCH(QString, failure);
    // The fields for a kept result are not set here, so these rows cover results that were stored
    // or lost. Kept results have a test of their own.
    TypingHistoryWrite write;
    write.stored = stored;
    write.setAsideAs = setAsideAs;
    write.setAsideBecause = because;
    write.notStoredBecause = notStored;
    write.historyFound = historyFound;
    write.failure = failure;
    write.busyHolder.kind = HistoryFileLock::Holder::Kind::Keyloom; // when busy, another copy held it
    const TypingHistoryNotice notice = typing_history_notice(write, QStringLiteral("/h/t.sqlite"));
    // QTEST compares with the column of that name in the current row, which is why title and text
    // are not fetched above.
    QTEST(notice.title, "title");
    QTEST(notice.text, "text");
}

// A result kept beside a busy history is told that it will be added, not
// that it is lost; a kept file that held no result, when an append set it
// aside, is told with where it went.
void TestTestFinish::historyNoticeTellsOfKeptResults()
{
    TypingHistoryWrite kept;
    kept.pending = true;
    kept.historyFound = true;
    kept.notStoredBecause = TypingHistoryNotStored::Busy;
    kept.busyHolder.kind = HistoryFileLock::Holder::Kind::Keyloom;
    kept.failure = QStringLiteral("another copy of Keyloom held typing_sessions.sqlite.lock for 30\u00a0s");
    // The failure text is set, yet the expected notice does not contain it: when the result is
    // kept and the history is merely busy, there is nothing for the student to mend. The whole
    // text is compared, so an added line would show.
    TypingHistoryNotice notice = typing_history_notice(kept, QStringLiteral("/h/t.sqlite"));
    QCOMPARE(notice.title, QStringLiteral("History Busy"));
    QCOMPARE(
        notice.text,
        QStringLiteral("Another copy of Keyloom is using your typing history, so this result was kept "
                       "beside it for now. Keyloom adds it to the history as soon as the history is free, "
                       "and My\u00a0Progress shows it from then on; it is not lost if Keyloom is closed "
                       "meanwhile.\n\nKeyloom की एक और कॉपी आपकी टाइपिंग हिस्ट्री का उपयोग कर रही है, इसलिए "
                       "यह परिणाम अभी हिस्ट्री के पास अलग से रखा गया है। हिस्ट्री खाली होते ही Keyloom इसे "
                       "जोड़ देगा, और तब से My\u00a0Progress इसे दिखाएगा; इस बीच Keyloom बंद होने पर भी यह "
                       "परिणाम नहीं खोएगा।"));

    // Kept for another cause than a busy history: the cause and the step
    // that lets it in, with the system's words, in Hindi too.
    TypingHistoryWrite blocked = kept;
    // A copy of the kept outcome with only the cause and the failure changed. The holder is still
    // set from before, but it must not be mentioned, because the history was not busy. The title
    // changes as well, from busy to kept for later.
    blocked.notStoredBecause = TypingHistoryNotStored::LockBlocked;
    blocked.failure = QStringLiteral("t.sqlite.lock has other names (hard links)");
    notice = typing_history_notice(blocked, QStringLiteral("/h/t.sqlite"));
    QCOMPARE(notice.title, QStringLiteral("Result Kept for Later"));
    QCOMPARE(
        notice.text,
        QStringLiteral(
            "This result could not be added to your typing history yet, so Keyloom kept it beside the "
            "history. Keyloom adds it as soon as the history can take it, and My\u00a0Progress shows it "
            "from then on; it is not lost if Keyloom is closed meanwhile.\n\nSomething other than Keyloom's "
            "lock file stands where Keyloom keeps the lock "
            "of your typing history, so no copy of Keyloom can use the history. Your earlier results were "
            "left as they are.\n\nTo have this result added, remove it; Keyloom makes a new lock file by "
            "itself:\n/h/t.sqlite.lock\n\nयह परिणाम अभी आपकी टाइपिंग हिस्ट्री में नहीं जुड़ सका, क्योंकि "
            "जहाँ Keyloom हिस्ट्री की लॉक फ़ाइल रखता है वहाँ कुछ और रखा है; इसलिए Keyloom ने इसे हिस्ट्री के "
            "पास अलग से रख लिया है। उसे हटा दें: Keyloom नई लॉक फ़ाइल अपने आप बना लेगा और यह परिणाम जोड़ "
            "देगा।\n\nWhat went wrong: t.sqlite.lock has other names (hard links)"));
    // Kept from another user's history: the step that lets it in is an
    // administrator's, said in Hindi too.
    TypingHistoryWrite anotherUsers = kept;
    anotherUsers.notStoredBecause = TypingHistoryNotStored::AnotherUsersFile;
    anotherUsers.failure = QStringLiteral("/h/t.sqlite belongs to asha: Permission denied");
    notice = typing_history_notice(anotherUsers, QStringLiteral("/h/t.sqlite"));
    QCOMPARE(notice.title, QStringLiteral("Result Kept for Later"));
    // Only the part after the common opening is checked, from its last word on. The text is
    // printed on failure, since a failed search would not show where the two differ.
    QVERIFY2(
        notice.text.contains(
            "meanwhile.\n\nThe file belongs to another user of this computer. Your earlier results were "
            "left as they are, and My\u00a0Progress still shows them.\n\nTo have this result added, ask an "
            "administrator to make the file yours:\n/h/t.sqlite\n\nयह परिणाम अभी आपकी टाइपिंग हिस्ट्री में "
            "नहीं जुड़ सका, क्योंकि हिस्ट्री की फ़ाइल इस कंप्यूटर के किसी और यूज़र की है; इसलिए Keyloom ने इसे "
            "हिस्ट्री के पास अलग से रख लिया है। किसी एडमिनिस्ट्रेटर से कहें कि वह यह फ़ाइल आपके नाम कर दे: "
            "तब Keyloom यह परिणाम जोड़ देगा।\n\nWhat went wrong: /h/t.sqlite belongs to asha: Permission "
            "denied"),
        qPrintable(notice.text));
    // The way out is to ask an administrator for the file, so the notice must not contain the
    // words "sign in".
    QVERIFY(!notice.text.contains("sign in"));
    TypingHistoryWrite readOnly = kept;
    readOnly.notStoredBecause = TypingHistoryNotStored::ReadOnlyFile;
    readOnly.failure = QStringLiteral("Permission denied");
    notice = typing_history_notice(readOnly, QStringLiteral("/h/t.sqlite"));
    QCOMPARE(notice.title, QStringLiteral("Result Kept for Later"));
    QVERIFY2(
        notice.text.contains(
            "meanwhile.\n\nThe file is read-only. Your earlier results were left as they are, and "
            "My\u00a0Progress still shows them.\n\nTo have this result added, allow changes to it: remove "
            "its read-only setting.\n\nयह परिणाम अभी आपकी टाइपिंग हिस्ट्री में नहीं जुड़ सका, इसलिए "
            "Keyloom ने इसे हिस्ट्री के पास अलग से रख लिया है।"),
        qPrintable(notice.text));
    // Checked apart from the text above, because the Hindi paragraph may go on after the part that
    // was matched. The system's words must still come last.
    QVERIFY(notice.text.endsWith("\n\nWhat went wrong: Permission denied"));

    // Kept files that held no result: each said where it went, up to a few,
    // then how many more; the notice stays a few lines however many.
    TypingHistoryWrite stored;
    // A stored result alone gives no notice, but a waiting file that was set aside does. The path
    // is told in two parts, the folder once and then the file name.
    stored.stored = true;
    stored.pendingSetAside = QStringList{QStringLiteral("/h/t.sqlite.pending-1.corrupt.bak")};
    notice = typing_history_notice(stored, QStringLiteral("/h/t.sqlite"));
    QCOMPARE(notice.title, QStringLiteral("Waiting Result Not Added"));
    // The closing paragraphs are the same for one file and for a thousand, in both languages; only
    // the part before them changes between singular and plural.
    const QString step = QStringLiteral(
        "\n\nKeyloom does not read them again; you may delete them.\n\nKeyloom ने पिछले परिणामों के लिए हिस्ट्री के "
        "पास जो फ़ाइलें रखी थीं, उनमें से इनमें ऐसा कोई परिणाम नहीं था जिसे जोड़ा जा सके, इसलिए इन्हें जैसी थीं वैसी "
        "ही अलग रख दिया गया है। Keyloom इन्हें फिर नहीं पढ़ेगा; आप चाहें तो इन्हें मिटा सकते हैं।");
    QCOMPARE(notice.text,
             QStringLiteral("This result was added to your typing history. A file Keyloom kept "
                            "beside your typing history for an earlier result held no result it "
                            "could add, so it was kept aside as it was, in the folder:\n/h\nas:\n"
                            "t.sqlite.pending-1.corrupt.bak") +
                 step);
    // Emptied first, so that the list holds exactly 1000 entries. The notice names the first
    // three, numbers 0 to 2, and counts the rest: 1000 - 3 = 997.
    stored.pendingSetAside.clear();
    for (int i = 0; i < 1000; ++i)
        stored.pendingSetAside << QStringLiteral("/h/t.sqlite.pending-%1.corrupt.bak").arg(i);
    notice = typing_history_notice(stored, QStringLiteral("/h/t.sqlite"));
    QCOMPARE(notice.text,
             QStringLiteral("This result was added to your typing history. 1000 files Keyloom kept "
                            "beside your typing history for earlier results held no result it "
                            "could add, so they were kept aside as they were, in the folder:\n/h\n"
                            "among them:\nt.sqlite.pending-0.corrupt.bak\nt.sqlite.pending-1."
                            "corrupt.bak\nt.sqlite.pending-2.corrupt.bak\nand 997 more.") +
                 step);
}

void TestTestFinish::busyNoticeNamesTheHolderOnlyWhereKnown_data()
{
    // The kind travels as an int and is turned back into the enum in the test, because no metatype
    // is declared for it here as there is for the three enums at the top.
    QTest::addColumn<int>("kind"); // HistoryFileLock::Holder::Kind
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("hindi"); // empty: none said
    QTest::addColumn<QString>("step");
    const QString keptHere =
        QStringLiteral(" is using your typing history, so this result was kept beside it for now.");
    // There are two Hindi endings because the verb agrees with its subject: "program" is masculine
    // and "copy" is feminine. The row that names both takes the form of the copy, which stands
    // last.
    const QString keptHindi = QStringLiteral(
        " आपकी टाइपिंग हिस्ट्री का उपयोग कर रहा है, इसलिए यह परिणाम अभी हिस्ट्री के पास अलग से रखा गया है।");
    const QString keptHindiCopy = QStringLiteral(
        " आपकी टाइपिंग हिस्ट्री का उपयोग कर रही है, इसलिए यह परिणाम अभी हिस्ट्री के पास अलग से रखा गया है।");
    const QString lost = QStringLiteral(" kept the history busy for too long.");
    const QString thenStep = QStringLiteral(", or let it finish what it is doing.");
    const int keyloom = int(HistoryFileLock::Holder::Kind::Keyloom);
    const int other = int(HistoryFileLock::Holder::Kind::OtherProgram);
    const int unknown = int(HistoryFileLock::Holder::Kind::Unknown);
    QTest::newRow("kept, another copy of Keyloom") << keyloom << true << "Another copy of Keyloom" + keptHere
                                                   << "Keyloom की एक और कॉपी" + keptHindiCopy << QString();
    QTest::newRow("kept, another program") << other << true << "Another program (/usr/bin/flock)" + keptHere
                                           << "एक और प्रोग्राम (/usr/bin/flock)" + keptHindi << QString();
    QTest::newRow("kept, no one told")
        << unknown << true << "Another program or another copy of Keyloom" + keptHere
        << "कोई और प्रोग्राम या Keyloom की एक और कॉपी" + keptHindiCopy << QString();
    // Rows for a lost result leave the Hindi empty and give a step; rows for a kept result do the
    // opposite. An empty column means that nothing is checked, not that the notice must lack it.
    QTest::newRow("lost, another copy of Keyloom")
        << keyloom << false << "Another copy of Keyloom" + lost << QString()
        << "close the other copy of Keyloom" + thenStep;
    QTest::newRow("lost, another program") << other << false << "Another program (/usr/bin/flock)" + lost
                                           << QString() << "close that program" + thenStep;
    QTest::newRow("lost, no one told")
        << unknown << false << "Another program or another copy of Keyloom" + lost << QString()
        << "close the program that uses it" + thenStep;
}

// A busy history's notice names what held it only where that was told: a
// copy of Keyloom only when one held it, another program by its path, and
// where neither could be told, both as what it may be.
void TestTestFinish::busyNoticeNamesTheHolderOnlyWhereKnown()
{
    QFETCH(int, kind);
    QFETCH(bool, kept);
    QFETCH(QString, english);
    QFETCH(QString, hindi);
    QFETCH(QString, step);
    TypingHistoryWrite write;
    write.pending = kept;
    write.historyFound = true;
    write.notStoredBecause = TypingHistoryNotStored::Busy;
    write.busyHolder.kind = HistoryFileLock::Holder::Kind(kind);
    // The path is filled in only for another program, the one kind whose wording quotes it.
    if (write.busyHolder.kind == HistoryFileLock::Holder::Kind::OtherProgram)
        write.busyHolder.program = QStringLiteral("/usr/bin/flock");
    const TypingHistoryNotice notice = typing_history_notice(write, QStringLiteral("/h/t.sqlite"));
    QCOMPARE(notice.title, kept ? QStringLiteral("History Busy") : QStringLiteral("History Not Saved"));
    QVERIFY2(notice.text.contains(english), qPrintable(notice.text));
    // The blank line in front makes sure that the Hindi starts a paragraph of its own and does not
    // run on from the English.
    QVERIFY2(hindi.isEmpty() || notice.text.contains("\n\n" + hindi), qPrintable(notice.text));
    QVERIFY2(step.isEmpty() || notice.text.contains(step), qPrintable(notice.text));
    // The search minds capitals on purpose. When the holder is unknown, the notice says "Another
    // program or another copy of Keyloom is", with a small a, which is allowed; only a sentence
    // that begins by blaming another copy must not appear.
    if (write.busyHolder.kind != HistoryFileLock::Holder::Kind::Keyloom)
        QVERIFY2(!notice.text.contains("Another copy of Keyloom is") &&
                     !notice.text.contains("Another copy of Keyloom kept"),
                 qPrintable(notice.text));
}

void TestTestFinish::historyNoticeSaysFirstWhatKeptTheResultFromBeingKept_data()
{
    QTest::addColumn<TypingHistoryNotStored>("notStored");
    QTest::addColumn<TypingHistoryNotKept>("notKept");
    QTest::addColumn<QString>("first"); // what the notice says first, after where the history is
    QTest::addColumn<QString>("then");  // and after that
    // Used both when the missing folder is why the append failed and when it is why the result
    // could not be kept. It stops partway through the Hindi paragraph, which is enough because the
    // test matches only the start of the text.
    const QString gone = QStringLiteral(
        "The folder it is kept in is not there any more: it was moved, renamed or deleted, or something else "
        "stands in its place. So this result could not be kept beside the history to be added later "
        "either.\n\nTo keep your results, put the folder back where it was:\n/h\n\nजिस फ़ोल्डर में आपकी "
        "टाइपिंग हिस्ट्री रखी जाती है, वह अब वहाँ नहीं है");
    const QString busy = QStringLiteral("Another copy of Keyloom kept the history busy for too long.");
    // Nothing is given as the reason for not keeping the result, yet the folder is told first all
    // the same: one cause explains both failures, so no second part is expected.
    QTest::newRow("the folder gone while it waited")
        << TypingHistoryNotStored::FolderMissing << TypingHistoryNotKept::None << gone << QString();
    QTest::newRow("busy, and the disk full")
        << TypingHistoryNotStored::Busy << TypingHistoryNotKept::DiskFull
        << "The disk that holds your typing history is full. So this result could not be kept beside the "
           "history to be added later either.\n\nTo keep new results, free some space on that disk; the "
           "history's folder is:\n/h\n\nडिस्क भरी होने के कारण यह परिणाम बाद के लिए अलग से भी नहीं रखा जा सका।"
        << busy;
    QTest::newRow("busy, and the folder gone")
        << TypingHistoryNotStored::Busy << TypingHistoryNotKept::FolderMissing << gone << busy;
    QTest::newRow("busy, and the folder read-only")
        << TypingHistoryNotStored::Busy << TypingHistoryNotKept::FolderReadOnly
        << "The folder it is kept in cannot be written: this user of the computer may read it but not make "
           "changes in it."
        << busy;
    QTest::newRow("something at the lock's name, and the keep failed")
        << TypingHistoryNotStored::LockBlocked << TypingHistoryNotKept::Failed
        << "This result could not be kept beside the history to be added later either.\n\nयह परिणाम बाद के "
           "लिए "
           "अलग से भी नहीं रखा जा सका।"
        << "Something other than Keyloom's lock file stands where Keyloom keeps the lock";
}

// A result neither stored nor kept is told what kept it from being kept
// first (that is what the student can mend), then why the history did not
// take it; a folder that is gone is said gone, not read-only.
void TestTestFinish::historyNoticeSaysFirstWhatKeptTheResultFromBeingKept()
{
    QFETCH(TypingHistoryNotStored, notStored);
    QFETCH(TypingHistoryNotKept, notKept);
    QFETCH(QString, first);
    QFETCH(QString, then);
    TypingHistoryWrite write;
    // A missing folder means that no history was found. In the row where the history was busy and
    // the folder then went, the history had been found, so this stays true.
    write.historyFound = notStored != TypingHistoryNotStored::FolderMissing;
    write.notStoredBecause = notStored;
    write.notKeptBecause = notKept;
    write.busyHolder.kind = HistoryFileLock::Holder::Kind::Keyloom; // when busy, another copy held it
    write.failure = QStringLiteral("what the system said");
    const TypingHistoryNotice notice = typing_history_notice(write, QStringLiteral("/h/t.sqlite"));
    QCOMPARE(notice.title, QStringLiteral("History Not Saved"));
    const QString lead = QStringLiteral("This result could not be added to your typing history, so "
                                        "My\u00a0Progress will not show it.\n\nThe history could not be "
                                        "written at:\n/h/t.sqlite\n\n");
    QVERIFY2(notice.text.startsWith(lead + first), qPrintable(notice.text));
    // The search starts behind the first part, so the second reason can't be found in front of it.
    // Where no second part is expected, an empty string is found right at the starting point,
    // which is above 0, and the check passes.
    QVERIFY2(notice.text.indexOf(then, lead.size() + first.size()) > 0, qPrintable(notice.text));
    // Words about a read-only place belong to one cause only. In the other rows they would send
    // the student to change permissions that are not the trouble.
    QVERIFY(!notice.text.contains("read-only") || notKept == TypingHistoryNotKept::FolderReadOnly);
    QVERIFY(!notice.text.contains("may read it but not make changes") ||
            notKept == TypingHistoryNotKept::FolderReadOnly);
    QVERIFY(notice.text.endsWith("\n\nWhat went wrong: what the system said"));
}

// Every row a finished test gives is one a kept result may hold, however
// the test went: all right, more mistakes than strokes (speed and accuracy
// below 0), submitted in its first second.
void TestTestFinish::finishedTestRowsAreOnesAKeptResultMayHold()
{
    const QString reference =
        QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank");
    // Three texts and three lengths give nine rows. A length of 0 s is scored as 0.01 minutes,
    // which makes the speeds very high, and the longest test gives the largest elapsed time; both
    // ends must still be accepted.
    for (const QString &typed : {reference, QStringLiteral("Teh dog"), QStringLiteral("xq")}) {
        for (double elapsed : {0.0, 60.0, kLongestTestMinutes * 60.0}) {
            const TypingEvaluationResult r =
                TypingEngineUI::evaluate(reference.toStdString(), typed.toStdString(),
                                         scoring_minutes_for_seconds(elapsed), EvaluationLanguage::English);
            const TypingSessionHistoryRow row = build_typing_session_history_row(
                QDateTime::currentDateTimeUtc(), finished_test_metrics(r.rows, typed, "english"), elapsed,
                "english", false);
            // An empty answer means that no value was found impossible; otherwise the answer names
            // it and is printed with the typed text.
            QVERIFY2(TypingSessionStore::impossibleValue(row).isEmpty(),
                     qPrintable(typed + ": " + TypingSessionStore::impossibleValue(row)));
            // Proves that this sample really does go below zero at one minute. Without it, a
            // change in scoring could make the figures positive, and the loop would no longer
            // cover negative ones.
            if (typed == QLatin1String("Teh dog") && elapsed == 60.0)
                QVERIFY2(row.netWpm < 0 && row.accuracyPct < 0, qPrintable(QString::number(row.accuracyPct)));
        }
    }
}

// Every notice of a result kept, or neither stored nor kept, shows whole in
// its message box on a 1024 x 768 screen, with its title bar, icon and OK
// button: a thousand kept files that held no result among them. A message
// box wraps its text at half such a screen's width (500 px), or at its
// widest word.
void TestTestFinish::historyNoticesFitASmallScreen()
{
    // A long path, because the notices quote it and a path without spaces can't be wrapped at a
    // blank. It decides how wide the box has to be.
    const QString history = QStringLiteral(
        "/home/a-student-with-a-long-name/.local/share/Keyloom/progress/typing_sessions.sqlite");
    QVector<TypingHistoryWrite> writes(5);
    writes[0].stored = true;
    // Random names of full length, so that the file names shown are as wide as long ones can be
    // expected to be. Only a few are listed, so a thousand entries must not make the notice taller
    // than a few would.
    for (int i = 0; i < 1000; ++i)
        writes[0].pendingSetAside << history + QStringLiteral(".pending-%1.corrupt.bak")
                                                   .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    writes[1].pending = true;
    writes[1].historyFound = true;
    writes[1].notStoredBecause = TypingHistoryNotStored::LockBlocked;
    writes[1].failure = QStringLiteral(
        "typing_sessions.sqlite.lock has other names (hard links), so it is not Keyloom's alone");
    // Neither stored nor pending, and without a history found: this gives the notice about a
    // folder that is gone, which quotes the path in its step and again in the system's words.
    writes[2].notStoredBecause = TypingHistoryNotStored::FolderMissing;
    writes[2].failure =
        QFileInfo(history).path() + QStringLiteral(" cannot be written: No such file or directory");
    writes[3].historyFound = true;
    writes[3].notStoredBecause = TypingHistoryNotStored::Busy;
    writes[3].notKeptBecause = TypingHistoryNotKept::DiskFull;
    writes[3].failure =
        QStringLiteral("another copy of Keyloom held typing_sessions.sqlite.lock for 30\u00a0s: "
                       "Resource temporarily unavailable; ") +
        QFileInfo(history).path() +
        QStringLiteral("/.typing_sessions.sqlite.pending-x.part could not be made: No space left on "
                       "device");
    // The result is kept although the history is too large for a trial copy, so the long
    // explanation of the table's own rules comes on top of the opening for kept results.
    writes[4].historyFound = true;
    writes[4].pending = true;
    writes[4].notStoredBecause = TypingHistoryNotStored::TooLargeToTry;
    writes[4].failure = QStringLiteral("the history takes 300 MiB");
    // This box is never shown. It only supplies the font that message boxes use here, so that the
    // label below is measured with the same letters.
    QMessageBox box(QMessageBox::Warning, QString(), QString());
    const QFontMetrics metrics(box.font());
    for (const TypingHistoryWrite &write : writes) {
        const TypingHistoryNotice notice = typing_history_notice(write, history);
        QVERIFY(!notice.title.isEmpty());
        // A word that can't be broken sets the least width of the text. If the widest one takes
        // 620 px, the label is measured at 620 and not at 500.
        int widest = 0;
        for (const QString &word : notice.text.split(QRegularExpression("\\s+")))
            widest = qMax(widest, metrics.horizontalAdvance(word));
        QLabel label(notice.text);
        label.setFont(box.font());
        label.setWordWrap(true);
        const int width = qMax(500, widest);
        const int height = label.heightForWidth(width);
        // Leaves 100 px of width for the icon and margins and 150 px of height for the title bar
        // and the button, so the text may take up to 924 x 618. The message gives the title and
        // the size, to show which notice has grown too large.
        QVERIFY2(width <= 1024 - 100 && height <= 768 - 150,
                 qPrintable(QStringLiteral("%1: %2 x %3").arg(notice.title).arg(width).arg(height)));
    }
}

void TestTestFinish::workerHandsTheResultBack()
{
    QWidget parent;
    // Half a minute and 30 s are the same length, given separately: the first goes to the engine,
    // and the second is handed back with the result.
    auto *worker = new EvaluationWorker("The quick brown fox", "The quick brwn fox", 0.5, 30, &parent,
                                        EvaluationLanguage::English);
    QSignalSpy spy(worker, &EvaluationWorker::finished_signal);
    QThread *gui = QThread::currentThread();
    QThread *receivedOn = nullptr;
    // A queued connection runs the function on the thread that this test object lives on, once its
    // event loop gets to it. The waits below keep that loop turning; blocking here instead would
    // mean that the result never arrives.
    connect(
        worker, &EvaluationWorker::finished_signal, this, [&] { receivedOn = QThread::currentThread(); },
        Qt::QueuedConnection);
    // The worker is deleted once its thread has ended and the event loop turns, so from here on
    // the test reads only what the spy recorded and does not use the pointer after the start.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    QTRY_COMPARE(spy.count(), 1);
    QTRY_VERIFY(receivedOn != nullptr);
    QCOMPARE(receivedOn, gui);
    const QVariantHash result = spy.at(0).at(0).value<QVariantHash>();
    // The same texts and minutes given straight to the engine must yield the same metrics and
    // rows, so the thread changes nothing about the result.
    const TypingEvaluationResult expected = TypingEngineUI::evaluate(
        "The quick brown fox", "The quick brwn fox", 0.5, EvaluationLanguage::English);
    QCOMPARE(result, QVariantHash(expected.metrics));
    QCOMPARE(spy.at(0).at(1).value<QVariantList>(), QVariantList(expected.rows));
    QCOMPARE(spy.at(0).at(2).toDouble(), 30.0);
}

void TestTestFinish::workerTurnsAnExceptionIntoAnEmptyResult()
{
    // Replaces the evaluator for the workers of the whole process, not for one object, so it has
    // to be put back before another test starts a worker.
    EvaluationWorker::setEvaluatorForTesting(
        [](const std::string &, const std::string &, double, QVariantHash *, QVariantList *) {
            throw std::runtime_error("engine failure");
        });
    QWidget parent;
    auto *worker = new EvaluationWorker("a", "a", 1, 12, &parent, EvaluationLanguage::English);
    QSignalSpy spy(worker, &EvaluationWorker::finished_signal);
    worker->start();
    QTRY_COMPARE(spy.count(), 1);
    // The thread must be over before the evaluator is changed back and before the parent widget
    // goes out of scope with the worker as its child.
    worker->wait();
    // An empty function takes the throwing evaluator away again.
    EvaluationWorker::setEvaluatorForTesting({});
    // The signal must come even though the evaluator threw, as whoever waits for it would
    // otherwise wait for ever. The metrics and rows are empty, but the seconds are still the 12
    // that were given, not the 60 that one minute would make.
    QVERIFY(spy.at(0).at(0).value<QVariantHash>().isEmpty());
    QVERIFY(spy.at(0).at(1).value<QVariantList>().isEmpty());
    QCOMPARE(spy.at(0).at(2).toDouble(), 12.0);
}

// Makes the application object before the tests run; the widgets, fonts and queued signals used
// above need it.
QTEST_MAIN(TestTestFinish)
#include "tst_test_finish.moc"
