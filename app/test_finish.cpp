/*
 * Turns a finished typing test into comparable texts, metrics, a session meta hash and a history
 * row, and then into the notice the student reads. Both panes pass through one text preparation,
 * and the metrics use the typed words after the overlong ones are cut. The row is written on a
 * worker thread, and the TypingHistoryWrite that comes back decides the notice: stored, kept for
 * later or lost. The notice is pieced together from sentence helpers, some of which return an
 * empty string when they have nothing to say.
 */
#include "app/test_finish.h"

#include "app/result_method_views.h"
#include "engine/alignment/alignment_limits.h"
#include "engine/text/evaluation_language.h"
#include "engine/text/evaluation_text.h"
#include "foundation/forensic_ota_trace.h"
#include "home/history_file_lock.h"
#include "home/typing_session_store.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

// Reference and typing both come through here with the Passage role, so one policy splits the two
// into words. hasWords may be null; when given, it is written on every call and is false if the
// prepared text came out empty.
QString finished_test_canonical_words(const QString &paneText, const QString &sessionLanguage, bool *hasWords)
{
    // A line break in either pane separates words, as it does in a passage.
    const QString words = prepare_text_for_evaluation(
        paneText, typing_text_policy_for_language(sessionLanguage), EvaluationTextRole::Passage);
    if (hasWords)
        *hasWords = !words.isEmpty();
    return words;
}

// hasWords reports on the text before the cut, since the inner call sets it. The cut works on a
// std::string, hence the trip through UTF-8 and back.
QString finished_test_typed_words(const QString &typingPaneText, const QString &sessionLanguage,
                                  bool *hasWords)
{
    return QString::fromStdString(cut_overlong_typed_words(
        finished_test_canonical_words(typingPaneText, sessionLanguage, hasWords).toStdString()));
}

// Only the typed side reports whether it has words; an empty reference shows up just as an empty
// texts.reference.
FinishedTestTexts prepare_finished_test_texts(const QString &referencePaneText, const QString &typingPaneText,
                                              const QString &sessionLanguage)
{
    FinishedTestTexts texts;
    texts.reference = finished_test_canonical_words(referencePaneText, sessionLanguage);
    texts.typed = finished_test_typed_words(typingPaneText, sessionLanguage, &texts.hasTypedWords);
    return texts;
}

// Works the typed words out again from the pane's own text, with the same preparation and cut as
// prepare_finished_test_texts. Pass the raw pane text here, so that both paths start from the same
// input.
HybridSsotMetrics finished_test_metrics(const QList<QVariant> &rows, const QString &typingPaneText,
                                        const QString &sessionLanguage)
{
    return extract_hybrid_ssot(rows, finished_test_typed_words(typingPaneText, sessionLanguage));
}

// Counts the time used, not the time allowed: a 600 second test ended with 45 seconds left gives
// 555.0. Both inputs are whole seconds, so the result has no fraction.
double finished_test_elapsed_seconds(int testDurationSeconds, int remainingSeconds)
{
    return static_cast<double>(testDurationSeconds - remainingSeconds);
}

// Only two values come out: whatever language_is_hindi does not accept is recorded as English. The
// history row and the session meta both use this, so they agree on the language.
QString result_exam_language(const QString &sessionLanguage)
{
    return language_is_hindi(sessionLanguage) ? QStringLiteral("Hindi") : QStringLiteral("English");
}

// Picks the scoring method by the exact tab text, case included; an empty or unknown tab is scored
// by method 1. All eight keys are inserted whichever branch runs. Marks stay 0 for DSSSB and for
// the method 1 fallback, which set none.
void populateOnlineUploadMetrics(QVariantHash &meta, const QString &tab, const HybridSsotMetrics &metrics,
                                 double elapsed_seconds, bool hindi)
{
    double net = 0, gross = 0, accuracy = 0, marks = 0;
    QString method;
    // The words of the sheet that counts them.
    const Method2ResultView words = build_method2_result_view(metrics, elapsed_seconds, hindi);
    // These counts come from the method 2 view even when the speeds do not: DP HCM takes its
    // speeds from method 5 but keeps these words. Only the DSSSB branch replaces them, with its
    // own gross and net words.
    double typedWords = words.total_typed_words;
    double rightWords = words.right_words;
    if (tab == QLatin1String("RSSB LDC")) {
        const Method2ResultView &v = words;
        net = v.net_wpm, gross = v.gross_wpm, accuracy = v.accuracy_percent, marks = v.marks;
        method = QStringLiteral("method2");
    } else if (tab == QLatin1String("DSSSB")) {
        const Method3ResultView v = build_method3_result_view(metrics, elapsed_seconds);
        net = v.net_wpm, gross = v.gross_wpm, accuracy = v.accuracy_percent;
        typedWords = v.gross_words, rightWords = v.net_words;
        method = QStringLiteral("method3");
    } else if (tab == QLatin1String("RAJ HC STENO/LDC/SA")) {
        const Method4ResultView v = build_method4_result_view(metrics, elapsed_seconds);
        net = v.net_wpm, gross = v.gross_wpm, accuracy = v.accuracy_percent, marks = v.marks_out_of_50;
        method = QStringLiteral("method4");
    } else if (tab == QLatin1String("DP HCM")) {
        const Method5ResultView v = build_method5_result_view(metrics, elapsed_seconds, hindi);
        net = v.net_wpm, gross = v.gross_wpm, accuracy = v.accuracy_percent, marks = v.marks_out_of_25;
        method = QStringLiteral("method5");
    } else {
        const Method1ResultView v = build_method1_result_view(metrics, elapsed_seconds);
        net = v.net_speed_wpm, gross = v.gross_speed_wpm, accuracy = v.accuracy;
        method = QStringLiteral("method1");
    }
    meta.insert(QStringLiteral("upload_net_speed"), net);
    meta.insert(QStringLiteral("upload_gross_speed"), gross);
    meta.insert(QStringLiteral("upload_accuracy"), accuracy);
    meta.insert(QStringLiteral("upload_marks"), marks);
    meta.insert(QStringLiteral("upload_typed_words"), typedWords);
    meta.insert(QStringLiteral("upload_right_words"), rightWords);
    // The tab is stored as it was passed, even when no branch matched it, so an unknown tab
    // appears here beside "method1". The scoring method key tells which formula was really used.
    meta.insert(QStringLiteral("online_result_method_tab"), tab);
    meta.insert(QStringLiteral("online_scoring_method"), method);
}

QVariantHash build_result_session_meta(const QVariantHash &result, const HybridSsotMetrics &metrics,
                                       double elapsedSeconds, const QString &sessionLanguage,
                                       bool onlineModule, const QString &preferredResultMethodTab)
{
    // Works on a copy, so the caller's hash is left unchanged; a key already in it is overwritten
    // by the inserts below. For an offline test no upload figures are added.
    QVariantHash meta = result;
    meta.insert(QStringLiteral("elapsed_seconds"), elapsedSeconds);
    meta.insert(QStringLiteral("exam_language"), result_exam_language(sessionLanguage));
    if (onlineModule) {
        populateOnlineUploadMetrics(meta, preferredResultMethodTab, metrics, elapsedSeconds,
                                    language_is_hindi(sessionLanguage));
    }
    return meta;
}

TypingSessionHistoryRow build_typing_session_history_row(const QDateTime &finishedAt,
                                                         const HybridSsotMetrics &metrics,
                                                         double elapsedSeconds,
                                                         const QString &sessionLanguage, bool onlineModule)
{
    // The history uses method 1 for every test, whichever tab scored the upload, so results stay
    // comparable with each other. The net speed here can therefore differ from upload_net_speed
    // for the same test.
    const Method1ResultView view = build_method1_result_view(metrics, elapsedSeconds);
    // The timestamp and the date are both taken from this one UTC value so that they cannot
    // disagree. A test finished at 01:00 in India (UTC+5:30) is thus filed under the previous day.
    const QDateTime utc = finishedAt.toUTC();
    TypingSessionHistoryRow row;
    row.takenAtUtc = utc.toSecsSinceEpoch();
    row.takenDateUtc = utc.date();
    row.durationSec = elapsedSeconds;
    row.netWpm = view.net_speed_wpm;
    row.accuracyPct = view.accuracy;
    row.language = result_exam_language(sessionLanguage);
    row.mode = onlineModule ? QStringLiteral("online_live") : QStringLiteral("offline");
    return row;
}

namespace {

// Runs on the worker thread that start_typing_session_history_append uses, so it must not touch
// widgets. The outcome travels back as the return value, and typing_history_notice puts it into
// words later.
TypingHistoryWrite append_history_row(const TypingSessionHistoryRow &row)
{
    const TypingHistoryWrite write =
        TypingSessionStore::writeSession(row.takenAtUtc, row.takenDateUtc, row.durationSec, row.netWpm,
                                         row.accuracyPct, row.language, row.mode);
    // The store says nothing of a row it could not keep; the trace does, once.
    if (!write.stored)
        forensicOtaLog("typing_session_history", "append_failed", "the result was not added to the history",
                       -1, 0, 0, nullptr, nullptr);
    return write;
}

// What was found in the history's place, and where it went.
QString set_aside_sentence(const TypingHistoryWrite &write)
{
    const QString aside = QDir::toNativeSeparators(write.setAsideAs);
    switch (write.setAsideBecause) {
    case TypingHistorySetAside::AnotherProgramsDatabase:
        return QStringLiteral(
                   "The file where Keyloom keeps your typing history is another program's database. "
                   "Keyloom did not change it and moved it aside as:\n%1")
            .arg(aside);
    case TypingHistorySetAside::OtherTable:
        return QStringLiteral(
                   "The file where Keyloom keeps your typing history holds a history table of another "
                   "layout, one this version of Keyloom cannot write to. Keyloom did not change it and "
                   "moved it aside as:\n%1")
            .arg(aside);
    case TypingHistorySetAside::BrokenLink:
        return QStringLiteral(
                   "Where Keyloom keeps your typing history stood a link that leads to no file. It "
                   "was moved aside as:\n%1")
            .arg(aside);
    case TypingHistorySetAside::RefusesResults:
        return QStringLiteral("The file where Keyloom keeps your typing history refused this result: its "
                              "table is not one Keyloom can write to. It was moved aside as:\n%1")
            .arg(aside);
    // These two share the general sentence after the switch. The switch has no default, which lets
    // a compiler warn when a new reason is added without a sentence of its own.
    case TypingHistorySetAside::None:
    case TypingHistorySetAside::Unreadable:
        break;
    }
    return QStringLiteral("Your typing history could not be read, so it was kept aside as:\n%1").arg(aside);
}

// The page's name on one line, in either language.
const QString kMyProgress = QStringLiteral("My\u00a0Progress");

// Words that begin a sentence.
QString sentence_start(QString words)
{
    // An empty string has no first character to replace. Only the first character changes, so
    // names further on keep their spelling.
    if (!words.isEmpty())
        words[0] = words.at(0).toUpper();
    return words;
}

// What became of a row the history did not take: lost, or kept beside it
// to be added later.
enum class RowFate { Lost, Kept };

// Why a row was not stored, and what the student can do, where the store
// could tell; empty where it could not. Earlier results are spoken of only
// where there was a history to hold them. The cause and the step are said in
// Hindi too where the student may have to ask someone (an administrator) or
// act on the files.
QString not_stored_sentence(const TypingHistoryWrite &write, const QString &historyPath, RowFate fate)
{
    // My Progress shows the earlier results unless the history cannot be
    // read either: while it is busy, or while its lock is blocked.
    const bool shownMeanwhile = write.notStoredBecause != TypingHistoryNotStored::Busy &&
                                write.notStoredBecause != TypingHistoryNotStored::LockBlocked;
    // Deliberately an unfinished sentence: it ends in a comma, and each case completes it with a
    // lower-case instruction such as "allow changes to it". Whatever is appended straight after
    // toKeep or kept has to read on from there.
    const QString toKeep = fate == RowFate::Kept ? QStringLiteral("\n\nTo have this result added, ")
                                                 : QStringLiteral("\n\nTo keep new results, ");
    // Starts with a space because it follows a finished sentence. With a readable history and a
    // lost row it gives " Your earlier results were left as they are, and My Progress still shows
    // them.", a blank line, and "To keep new results, ". Without a history only the blank line and
    // the opening words remain.
    const QString kept =
        (!write.historyFound ? QString()
         : shownMeanwhile    ? QStringLiteral(" Your earlier results were left as they are, and %1 "
                                                 "still shows them.")
                                .arg(kMyProgress)
                          : QStringLiteral(" Your earlier results were left as they are.")) +
        toKeep;
    // Shown to the student, so it is the folder alone and in the platform's own form, with
    // backslashes on Windows.
    const QString folder = QDir::toNativeSeparators(QFileInfo(historyPath).path());
    // Also left open, ending in "and ": the cases for a history too large to copy and for a copy
    // that failed supply the rest of the sentence.
    const QString ownRules =
        QStringLiteral("The history's table has rules of its own (made by another program, or changed by "
                       "hand), so Keyloom tries each result on a copy of it before writing it, and ");
    // In the sums below, a trailing arg call fills only the literal it is attached to, because a
    // member call binds tighter than +. A placeholder must therefore be filled on its own literal,
    // before the pieces are joined.
    switch (write.notStoredBecause) {
    case TypingHistoryNotStored::ReadOnlyFile:
        return QStringLiteral("The file is read-only.") + kept +
               QStringLiteral("allow changes to it: remove its read-only setting.");
    // The Hindi half makes the same choice as kept does: earlier results are mentioned only if a
    // history was found. The path is given once, between the two languages, and serves both.
    case TypingHistoryNotStored::ReadOnlyFolder:
        return QStringLiteral("The folder it is kept in cannot be written: this user of the computer may "
                              "read it but not make changes in it.") +
               kept +
               QStringLiteral("allow this user to make changes in that folder, or ask an administrator "
                              "to:\n%1\n\n")
                   .arg(folder) +
               (write.historyFound
                    ? QStringLiteral("यह परिणाम आपकी टाइपिंग हिस्ट्री में नहीं जुड़ सका, क्योंकि जिस फ़ोल्डर में "
                                     "हिस्ट्री रखी है उसमें बदलाव नहीं किए जा सकते। आपके पिछले परिणाम जैसे थे वैसे "
                                     "ही हैं, और %1 उन्हें अब भी दिखाता है। ")
                          .arg(kMyProgress)
                    : QStringLiteral("यह परिणाम आपकी टाइपिंग हिस्ट्री में नहीं जुड़ सका, क्योंकि जिस फ़ोल्डर में "
                                     "हिस्ट्री रखी जाती है उसमें बदलाव नहीं किए जा सकते। ")) +
               QStringLiteral("नए परिणाम सहेजने के लिए इस फ़ोल्डर में बदलाव की अनुमति दें, या किसी "
                              "एडमिनिस्ट्रेटर से यह करने को कहें।");
    // Complete in itself, using neither kept nor toKeep. It does not look at fate and says in both
    // languages that the row was not kept, so the wording holds only for a lost row.
    case TypingHistoryNotStored::FolderMissing:
        // Not read-only: nothing stands there to be written, so nothing was kept either.
        return QStringLiteral("The folder it is kept in is not there any more: it was moved, renamed or "
                              "deleted, or something else stands in its place. So this result could not be "
                              "kept beside the history to be added later either.\n\nTo keep your results, "
                              "put the folder back where it was:\n%1\n\n")
                   .arg(folder) +
               QStringLiteral("जिस फ़ोल्डर में आपकी टाइपिंग हिस्ट्री रखी जाती है, वह अब वहाँ नहीं है: उसे हटाया "
                              "गया, उसका नाम बदला गया या उसे मिटाया गया, या उसकी जगह कुछ और रखा है। इसलिए यह "
                              "परिणाम न हिस्ट्री में जुड़ सका, न बाद के लिए अलग से रखा जा सका। अपने परिणाम "
                              "सहेजने के लिए फ़ोल्डर को उसकी जगह वापस रखें।");
    // Names the file rather than its folder, since it is the file that has to change owner. In
    // Hindi the fate chooses the promise: a kept row will be added once the file is the student's,
    // while for a lost one only new results are spoken of.
    case TypingHistoryNotStored::AnotherUsersFile:
        // Only an administrator can give the file to this user.
        return QStringLiteral("The file belongs to another user of this computer.") + kept +
               QStringLiteral("ask an administrator to make the file yours:\n%1\n\n")
                   .arg(QDir::toNativeSeparators(historyPath)) +
               (fate == RowFate::Kept
                    ? QStringLiteral("यह परिणाम अभी आपकी टाइपिंग हिस्ट्री में नहीं जुड़ सका, क्योंकि हिस्ट्री की फ़ाइल इस "
                                     "कंप्यूटर के किसी और यूज़र की है; इसलिए Keyloom ने इसे हिस्ट्री के पास अलग से रख "
                                     "लिया है। किसी एडमिनिस्ट्रेटर से कहें कि वह यह फ़ाइल आपके नाम कर दे: तब Keyloom "
                                     "यह परिणाम जोड़ देगा।")
                    : QStringLiteral("यह परिणाम आपकी टाइपिंग हिस्ट्री में नहीं जुड़ सका, क्योंकि हिस्ट्री की फ़ाइल इस "
                                     "कंप्यूटर के किसी और यूज़र की है। नए परिणाम सहेजने के लिए किसी एडमिनिस्ट्रेटर से "
                                     "कहें कि वह यह फ़ाइल आपके नाम कर दे।"));
    // Takes toKeep without the words about earlier results: this history cannot be used, so it
    // would be wrong to say that My Progress still shows them. The folder appears last because the
    // backups to delete are in it.
    case TypingHistoryNotStored::BackupNamesTaken:
        return QStringLiteral("The history cannot be used, and it could not be moved aside to start a new "
                              "one: every backup name for it is taken (%1).")
                   .arg(KeyloomBackupNamesText()) +
               toKeep +
               QStringLiteral("delete the backups you no longer need from this folder:\n%1").arg(folder);
    case TypingHistoryNotStored::TooLargeToTry:
        return ownRules + QStringLiteral("the history is too large to copy.") + kept +
               QStringLiteral("move the history out of its folder, and Keyloom starts a new one with the "
                              "next result:\n%1")
                   .arg(folder);
    case TypingHistoryNotStored::NoCopyMade:
        return ownRules + QStringLiteral("no copy could be made.") + kept +
               QStringLiteral("free some space on the disk that holds it, or in the temporary folder.");
    // The holder's words open the sentence here, hence the capital. For this reason shownMeanwhile
    // is false, so kept says that the earlier results were left alone but does not claim they can
    // be seen.
    case TypingHistoryNotStored::Busy:
        return sentence_start(write.busyHolder.words()) +
               QStringLiteral(" kept the history busy for too long.") + kept +
               QStringLiteral("close %1, or let it finish what it is doing.")
                   .arg(write.busyHolder.whatToClose());
    // The path to clear is asked of HistoryFileLock instead of being spelled out here, so the
    // notice follows the lock's own naming rule. As with another user's file, the Hindi text
    // depends on whether the row was kept.
    case TypingHistoryNotStored::LockBlocked:
        return QStringLiteral("Something other than Keyloom's lock file stands where Keyloom keeps the lock "
                              "of your typing history, so no copy of Keyloom can use the history.") +
               kept +
               QStringLiteral("remove it; Keyloom makes a new lock file by itself:\n%1\n\n")
                   .arg(QDir::toNativeSeparators(HistoryFileLock::lockPathFor(historyPath))) +
               (fate == RowFate::Kept
                    ? QStringLiteral("यह परिणाम अभी आपकी टाइपिंग हिस्ट्री में नहीं जुड़ सका, क्योंकि जहाँ Keyloom "
                                     "हिस्ट्री की लॉक फ़ाइल रखता है वहाँ कुछ और रखा है; इसलिए Keyloom ने इसे "
                                     "हिस्ट्री के पास अलग से रख लिया है। उसे हटा दें: Keyloom नई लॉक फ़ाइल अपने "
                                     "आप बना लेगा और यह परिणाम जोड़ देगा।")
                    : QStringLiteral("यह परिणाम आपकी टाइपिंग हिस्ट्री में नहीं जुड़ सका, क्योंकि जहाँ Keyloom "
                                     "हिस्ट्री की लॉक फ़ाइल रखता है वहाँ कुछ और रखा है। नए परिणाम सहेजने के लिए "
                                     "उसे हटा दें; Keyloom नई लॉक फ़ाइल अपने आप बना लेगा।"));
    // No cause and no remedy can be given, so all that is left is the reassurance about earlier
    // results, and only if there was a history. Otherwise the result is empty and the caller drops
    // the paragraph.
    case TypingHistoryNotStored::Unknown:
        break;
    }
    return write.historyFound ? QStringLiteral("Your earlier results were left as they are.") : QString();
}

// Why a row the history did not take could not be kept beside it either,
// and what the student can do: the real blocker, said before why the
// history did not take it. Empty when that was not the trouble.
QString not_kept_sentence(const TypingHistoryWrite &write, const QString &historyPath)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(historyPath).path());
    const QString either =
        QStringLiteral(" So this result could not be kept beside the history to be added later either.");
    switch (write.notKeptBecause) {
    case TypingHistoryNotKept::DiskFull:
        return QStringLiteral("The disk that holds your typing history is full.") + either +
               QStringLiteral("\n\nTo keep new results, free some space on that disk; the history's "
                              "folder is:\n%1\n\n")
                   .arg(folder) +
               QStringLiteral("डिस्क भरी होने के कारण यह परिणाम बाद के लिए अलग से भी नहीं रखा जा सका। नए "
                              "परिणाम सहेजने के लिए उस डिस्क पर कुछ जगह खाली करें।");
    // Borrows the folder's sentence from not_stored_sentence by handing it a copy with the reason
    // replaced; the caller's write keeps its real reason. The fate is Lost because this row could
    // not be kept either. The missing folder below works the same way.
    case TypingHistoryNotKept::FolderReadOnly: {
        TypingHistoryWrite folderRefused = write;
        folderRefused.notStoredBecause = TypingHistoryNotStored::ReadOnlyFolder;
        return not_stored_sentence(folderRefused, historyPath, RowFate::Lost);
    }
    case TypingHistoryNotKept::FolderMissing: {
        TypingHistoryWrite folderGone = write;
        folderGone.notStoredBecause = TypingHistoryNotStored::FolderMissing;
        return not_stored_sentence(folderGone, historyPath, RowFate::Lost);
    }
    case TypingHistoryNotKept::Failed:
        return QStringLiteral("This result could not be kept beside the history to be added later "
                              "either.\n\nयह परिणाम बाद के लिए अलग से भी नहीं रखा जा सका।");
    // Nothing hindered the keeping, so the empty string lets the caller go straight to why the
    // history refused the row.
    case TypingHistoryNotKept::None:
        break;
    }
    return QString();
}

} // namespace

QString typing_history_files_set_aside_text(const QStringList &setAside)
{
    // The folder once, then a few names and the count of the rest: the
    // notice stays whole on a small screen however many there are, and
    // however long the folder's path.
    constexpr int kShown = 3;
    QStringList shown;
    // mid copes with a list shorter than three and returns what there is. Only the file names are
    // listed, as the folder is given separately.
    for (const QString &path : setAside.mid(0, kShown))
        shown << QFileInfo(path).fileName();
    // With 5 files, 3 names are shown and rest is 2, giving "and 2 more."; with 3 or fewer rest is
    // 0 and that line is left out.
    const int rest = int(setAside.size()) - int(shown.size());
    // The first path's folder stands for all of them, so the files passed in are expected to share
    // one folder. The check comes first because first() must not be called on an empty list.
    const QString folder =
        QDir::toNativeSeparators(setAside.isEmpty() ? QString() : QFileInfo(setAside.first()).path());
    // Exactly one file gets the singular wording. In both forms the folder is the last value
    // filled in, and the names are joined on afterwards, so a percent sign in a path or file name
    // is not taken for a placeholder.
    return (setAside.size() == 1
                ? QStringLiteral(
                      "A file Keyloom kept beside your typing history for an earlier result held no "
                      "result it could add, so it was kept aside as it was, in the folder:\n%1\nas:\n")
                      .arg(folder)
                : QStringLiteral(
                      "%1 files Keyloom kept beside your typing history for earlier results held no "
                      "result it could add, so they were kept aside as they were, in the "
                      "folder:\n%2\namong them:\n")
                      .arg(setAside.size())
                      .arg(folder)) +
           shown.join(QLatin1Char('\n')) +
           (rest > 0 ? QStringLiteral("\nand %1 more.").arg(rest) : QString()) +
           QStringLiteral("\n\nKeyloom does not read them again; you may delete them.\n\n") +
           QStringLiteral("Keyloom ने पिछले परिणामों के लिए हिस्ट्री के पास जो फ़ाइलें रखी थीं, उनमें से इनमें ऐसा "
                          "कोई परिणाम नहीं था जिसे जोड़ा जा सके, इसलिए इन्हें जैसी थीं वैसी ही अलग रख दिया गया है। "
                          "Keyloom इन्हें फिर नहीं पढ़ेगा; आप चाहें तो इन्हें मिटा सकते हैं।");
}

QFuture<TypingHistoryWrite> start_typing_session_history_append(const TypingSessionHistoryRow &row)
{
    // The row is captured by value, so the worker has its own copy and the caller's may go away at
    // once. Dropping the returned future does not stop the write.
    return QtConcurrent::run([row] { return append_history_row(row); });
}

// Asks the questions in a fixed order: stored, then kept because the history was busy, then kept
// for another reason, then lost. Each branch returns, so the later ones may rely on the earlier
// answers. A stored row with nothing moved aside gives an empty notice.
TypingHistoryNotice typing_history_notice(const TypingHistoryWrite &write, const QString &historyPath)
{
    const bool setAside = !write.setAsideAs.isEmpty();
    if (write.stored) {
        // Waiting files are reported only when the history itself stayed in place. If it was moved
        // aside, the notice about the fresh history is given instead.
        if (!setAside && !write.pendingSetAside.isEmpty())
            return {QStringLiteral("Waiting Result Not Added"),
                    QStringLiteral("This result was added to your typing history. ") +
                        typing_history_files_set_aside_text(write.pendingSetAside)};
        if (!setAside)
            return {};
        return {QStringLiteral("History Started Afresh"),
                set_aside_sentence(write) +
                    QStringLiteral("\n\nA new history was started with this result; %1 "
                                   "shows your results from now on.")
                        .arg(kMyProgress)};
    }
    const QString wentWrong =
        write.failure.isEmpty() ? QString() : QStringLiteral("What went wrong: ") + write.failure;
    // Joins the parts with a blank line between them and drops empty ones first, so helpers may
    // return nothing without leaving a gap: three parts with an empty middle one become two
    // paragraphs. Null and empty strings compare equal in Qt, so removeAll catches both.
    const auto paragraphs = [](const QStringList &parts) {
        QStringList said = parts;
        said.removeAll(QString());
        return said.join(QStringLiteral("\n\n"));
    };
    // Has to come before the general pending branch, which would match as well. No step is asked
    // of the student here, since the row goes in by itself once the history is free.
    if (write.pending && write.notStoredBecause == TypingHistoryNotStored::Busy)
        return {
            QStringLiteral("History Busy"),
            sentence_start(write.busyHolder.words()) +
                QStringLiteral(" is using your typing history, so this result was kept beside it for now. "
                               "Keyloom adds it to the history as soon as the history is free, and %1 shows "
                               "it from then on; it is not lost if Keyloom is closed meanwhile.\n\n")
                    .arg(kMyProgress) +
                // Said in Hindi too: the result of a Hindi test is not lost either.
                write.busyHolder.usesTheHistoryInHindi() +
                QStringLiteral(", इसलिए यह परिणाम अभी हिस्ट्री के पास अलग से रखा गया है। हिस्ट्री खाली होते ही "
                               "Keyloom इसे जोड़ देगा, और तब से %1 इसे दिखाएगा; इस बीच Keyloom बंद होने पर भी "
                               "यह परिणाम नहीं खोएगा।")
                    .arg(kMyProgress)};
    if (write.pending) {
        // Kept for another reason than a busy history: which, and what lets it in.
        const QString why = not_stored_sentence(write, historyPath, RowFate::Kept);
        // For these two reasons, why already says in Hindi that the row was kept, so the general
        // Hindi paragraph is left out to avoid saying it twice. The read-only folder is not among
        // them: its Hindi text does not mention the keeping. A reason that gains such Hindi
        // wording for a kept row belongs in this test too.
        const bool saidInHindi = write.notStoredBecause == TypingHistoryNotStored::LockBlocked ||
                                 write.notStoredBecause == TypingHistoryNotStored::AnotherUsersFile;
        return {
            QStringLiteral("Result Kept for Later"),
            paragraphs({QStringLiteral("This result could not be added to your typing history yet, so "
                                       "Keyloom kept it beside the history. Keyloom adds it as soon as the "
                                       "history can take it, and %1 shows it from then on; it is not lost "
                                       "if Keyloom is closed meanwhile.")
                            .arg(kMyProgress),
                        setAside ? set_aside_sentence(write) : QString(), why,
                        saidInHindi ? QString()
                                    : QStringLiteral("यह परिणाम अभी आपकी टाइपिंग हिस्ट्री में नहीं जुड़ सका, "
                                                     "इसलिए Keyloom ने इसे हिस्ट्री के पास अलग से रख लिया "
                                                     "है। हिस्ट्री के इसे ले सकते ही Keyloom इसे जोड़ देगा, "
                                                     "और तब से %1 इसे दिखाएगा; इस बीच Keyloom बंद होने पर "
                                                     "भी यह परिणाम नहीं खोएगा।")
                                          .arg(kMyProgress),
                        wentWrong})};
    }
    // Reached only when the row was neither stored nor kept. Both values go in through a single
    // arg call, which does not search inserted text, so a path containing "%2" comes out as it is.
    const QString text = QStringLiteral("This result could not be added to your typing history, so %1 will "
                                        "not show it.\n\nThe history could not be written at:\n%2\n\n")
                             .arg(kMyProgress, QDir::toNativeSeparators(historyPath));
    // When the history was also moved aside, that sentence takes the place of the causes: neither
    // the reasons nor the failure text is added.
    if (setAside)
        return {QStringLiteral("History Not Saved"), text + set_aside_sentence(write)};
    // What kept it from being kept comes first: that is what the student can mend.
    return {QStringLiteral("History Not Saved"),
            text + paragraphs({not_kept_sentence(write, historyPath),
                               not_stored_sentence(write, historyPath, RowFate::Lost), wentWrong})};
}

QString typing_debug_log_exercise_label(const QString &title, int zeroBasedIndex)
{
    // Counts from one for the reader: index 0 with an empty title gives "Unknown Exercise (#1)".
    // The number is made a string so that both values fit one arg call, which leaves a "%2" inside
    // a title untouched.
    return QStringLiteral("%1 (#%2)")
        .arg(title.isEmpty() ? QStringLiteral("Unknown Exercise") : title,
             QString::number(zeroBasedIndex + 1));
}
