#pragma once

#include "engine/hybrid_ssot_metrics.h"
#include "home/typing_session_store.h"

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantHash>

// The pure steps of finishing a test: the texts the engine receives, the
// minutes, the session meta of the result and the history row.

// A pane's text in canonical words joined by single spaces. Line breaks
// separate words here: the canonicaliser alone drops them, which would glue
// the last word of a line to the first of the next.
QString finished_test_canonical_words(const QString &paneText, const QString &sessionLanguage,
                                      bool *hasWords = nullptr);

// The typing pane's words as the engine scores them: canonical words with a
// word too long to align cut as the engine cuts it (one wrong word), so that
// the figures read from the text count what the rows show.
QString finished_test_typed_words(const QString &typingPaneText, const QString &sessionLanguage,
                                  bool *hasWords = nullptr);

struct FinishedTestTexts
{
    QString reference; // canonical words joined by single spaces
    QString typed;
    bool hasTypedWords = false;
};

// Both panes canonicalised under the language's policy and re-joined.
FinishedTestTexts prepare_finished_test_texts(const QString &referencePaneText, const QString &typingPaneText,
                                              const QString &sessionLanguage);

// The countdown's seconds used; the engine gets them as minutes through
// scoring_minutes_for_seconds (at least a hundredth).
double finished_test_elapsed_seconds(int testDurationSeconds, int remainingSeconds);

// "Hindi" for a Hindi session (language_is_hindi), else "English".
QString result_exam_language(const QString &sessionLanguage);

// The figures of a finished test: the counters read back from its rows and
// its typed words (finished_test_typed_words). Worked out once per test; the session
// meta, the history row and the result dashboard all take these.
HybridSsotMetrics finished_test_metrics(const QList<QVariant> &rows, const QString &typingPaneText,
                                        const QString &sessionLanguage);

// The online part of the meta: the four figures of the exam's method sheet
// and the words typed and typed right as the sheet that counts words shows
// them (the DSSSB sheet's gross and net words, else the RSSB LDC sheet's),
// the tab and "method1".."method5": what the upload sends is what the
// student saw.
void populateOnlineUploadMetrics(QVariantHash &meta, const QString &tab, const HybridSsotMetrics &metrics,
                                 double elapsed_seconds, bool hindi);

// The result hash with "elapsed_seconds", "exam_language" and, in an online
// live test, the upload figures.
QVariantHash build_result_session_meta(const QVariantHash &result, const HybridSsotMetrics &metrics,
                                       double elapsedSeconds, const QString &sessionLanguage,
                                       bool onlineModule, const QString &preferredResultMethodTab);

// One history row of a finished test.
using TypingSessionHistoryRow = TypingSessionRow;

// The row for a test that finished at the given moment: the UTC seconds and
// the UTC calendar day (not the local one), method-1 speed and accuracy.
TypingSessionHistoryRow build_typing_session_history_row(const QDateTime &finishedAt,
                                                         const HybridSsotMetrics &metrics,
                                                         double elapsedSeconds,
                                                         const QString &sessionLanguage, bool onlineModule);

// Appends the row from a task on the global thread pool; the future tells
// whether the row was stored (a failed insert also leaves a trace line) and
// where an unusable history was moved aside before a fresh one took it.
QFuture<TypingHistoryWrite> start_typing_session_history_append(const TypingSessionHistoryRow &row);

// What the student is told of an append: a title and a text, both empty when
// the row was stored in the history as it was.
struct TypingHistoryNotice
{
    QString title;
    QString text;
};
TypingHistoryNotice typing_history_notice(const TypingHistoryWrite &write, const QString &historyPath);

// What the student is told of kept files that held no result Keyloom could
// add, moved aside (at most a few paths, and how many more).
QString typing_history_files_set_aside_text(const QStringList &setAside);

// The debug log's exercise label: "title (#row)", "Unknown Exercise" without a title.
QString typing_debug_log_exercise_label(const QString &title, int zeroBasedIndex);
