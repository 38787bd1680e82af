#pragma once

// A daily ranking and an exercise list as the online live-test page shows
// them, for the tests and previews that look at the page: twelve rankers
// with English and Hindi names (one long enough to be cut in its column),
// the student ranked eighth among five neighbour lines.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

inline QVariantMap sampleOnlineRanker(int rank, const QString &name, double net, double accuracy)
{
    return {{QStringLiteral("rank"), rank},
            {QStringLiteral("student_name"), name},
            {QStringLiteral("roll_number"), QStringLiteral("KL-%1").arg(240100 + rank * 37)},
            {QStringLiteral("net_speed"), net},
            {QStringLiteral("gross_speed"), net + 3.4},
            {QStringLiteral("accuracy"), accuracy}};
}

// attempted false: the student has not taken a live test today.
inline QVariantMap sampleOnlineRanking(bool attempted = true)
{
    const QStringList names = {QStringLiteral("Ananya Sharma"),
                               QStringLiteral("राहुल वर्मा"),
                               QStringLiteral("Mohammed Irfan Qureshi"),
                               QStringLiteral("प्रिया सिंह"),
                               QStringLiteral("Karan Mehta"),
                               QStringLiteral("सुनीता देवी"),
                               QStringLiteral("Vikram Rathore"),
                               QStringLiteral("Asha Kumari"),
                               QStringLiteral("अमित कुमार यादव"),
                               QStringLiteral("Neha Gupta"),
                               QStringLiteral("Rohit Chauhan"),
                               QStringLiteral("पूजा मीणा")};
    QVariantList top;
    for (int i = 0; i < names.size(); ++i)
        top << sampleOnlineRanker(i + 1, names.at(i), 62.0 - i * 2.35, 99.1 - i * 0.42);
    QVariantMap student = top.at(7).toMap();
    student.insert(QStringLiteral("is_you"), true);
    const QVariantList neighbours = {top.at(5), top.at(6), student, top.at(8), top.at(9)};
    return {{QStringLiteral("exam_name"), QStringLiteral("RSMSSB LDC")},
            {QStringLiteral("has_completed_test"), attempted},
            {QStringLiteral("student"), student},
            {QStringLiteral("neighboring_ranks"), neighbours},
            {QStringLiteral("top_performers"), top},
            {QStringLiteral("test_datetime"), QStringLiteral("2026-12-14T10:35:00Z")}};
}

inline QVariantList sampleOnlineExercises()
{
    return {QVariantMap{{QStringLiteral("title"), QStringLiteral("RSMSSB LDC Passage 07 (Daily Live)")},
                        {QStringLiteral("content"), QStringLiteral("x")}},
            QVariantMap{{QStringLiteral("title"), QStringLiteral("Passage 08")},
                        {QStringLiteral("content"), QStringLiteral("y")}}};
}
