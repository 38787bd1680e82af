#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// What the main window hands to the result dashboard and to the online
// result upload when an evaluation finishes: a copy of the evaluation's
// ResultMetricsHash with the keys below added. It lives here, below the
// main window, so that the online upload can read it.
using ResultSessionMeta = QHash<QString, QVariant>;

namespace result_session_meta {

// Always written.
inline const QString kElapsedSeconds = QStringLiteral("elapsed_seconds"); // double
inline const QString kExamLanguage = QStringLiteral("exam_language");     // "Hindi" or "English"

// Written only for an online live test: the figures of the result sheet of
// the test's method tab, the tab and its method key ("method1".."method5").
inline const QString kUploadNetSpeed = QStringLiteral("upload_net_speed");
inline const QString kUploadGrossSpeed = QStringLiteral("upload_gross_speed");
inline const QString kUploadAccuracy = QStringLiteral("upload_accuracy");
inline const QString kUploadMarks = QStringLiteral("upload_marks");
// The words typed and typed right, as the sheet that counts words shows
// them: the DSSSB sheet its gross and net words (strokes / 5, a Kruti Dev
// glyph one stroke), any other tab the RSSB LDC sheet's typed and right
// words.
inline const QString kUploadTypedWords = QStringLiteral("upload_typed_words");
inline const QString kUploadRightWords = QStringLiteral("upload_right_words");
inline const QString kOnlineResultMethodTab = QStringLiteral("online_result_method_tab");
inline const QString kOnlineScoringMethod = QStringLiteral("online_scoring_method");

} // namespace result_session_meta
