#pragma once

#include "online/result_session_meta.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The figures of a finished online live test as POST /results/upload sends
// them, chosen from its ResultSessionMeta by the exam's scoring method.

struct OnlineUploadMetrics
{
    double netSpeed = 0;
    double grossSpeed = 0;
    double accuracy = 0;
    double marks = 0;
    QString scoringMethod;
};

struct UploadWordStats
{
    double durationMinutes = 0;
    int totalWords = 0;
    int typedWords = 0;
    int rightWords = 0;
};

// The result-method tab of an online exam ("RSMSSB LDC" -> "RSSB LDC", ...;
// anything else "SSC"); the name is trimmed and compared exactly.
QString onlineLiveExamNameToMethodTab(const QString &examName);

// The figures of one tab's scoring method (the tab compared exactly).
OnlineUploadMetrics uploadMetricsFromMethodTab(const ResultSessionMeta &result, const QString &tab);

// The main window's online figures when present, else those of the result's
// tab, else of the exam's tab.
OnlineUploadMetrics resolveOnlineUploadMetrics(const ResultSessionMeta &result, const QString &examName);

UploadWordStats resolveUploadWordStats(const ResultSessionMeta &result, const QString &scoringMethod,
                                       const QString &tab);

// The JSON body of the upload; the test date is nowUtc's local date.
QJsonObject buildResultUploadBody(const ResultSessionMeta &result, const QString &examName,
                                  const QString &clientResultId, const QDateTime &nowUtc);
