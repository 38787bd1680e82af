// Shows the online live-test page with a sample ranking, to look at it by hand:
//   exam_details_online_preview [--language english|hindi] [--no-attempt]
// No service is asked: requests go to a closed local port and fail at once;
// the sample ranking and exercise list are applied after that.
#include "foundation/ui/keyloom_fonts.h"
#include "online/exam_details_widget.h"
#include "online/online_live_test_controls.h"
#include "online/online_service_config.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>

namespace {

QVariantMap ranker(int rank, const QString &name, double net, double accuracy)
{
    return {{QStringLiteral("rank"), rank},
            {QStringLiteral("student_name"), name},
            {QStringLiteral("roll_number"), QStringLiteral("KL-%1").arg(240100 + rank * 37)},
            {QStringLiteral("net_speed"), net},
            {QStringLiteral("gross_speed"), net + 3.4},
            {QStringLiteral("accuracy"), accuracy}};
}

QVariantMap sampleRanking(bool attempted)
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
        top << ranker(i + 1, names.at(i), 62.0 - i * 2.35, 99.1 - i * 0.42);
    QVariantMap student = top.at(7).toMap();
    student.insert(QStringLiteral("is_you"), true);
    QVariantList neighbours = {top.at(5), top.at(6), student, top.at(8), top.at(9)};
    return {{QStringLiteral("exam_name"), QStringLiteral("RSMSSB LDC")},
            {QStringLiteral("has_completed_test"), attempted},
            {QStringLiteral("student"), student},
            {QStringLiteral("neighboring_ranks"), neighbours},
            {QStringLiteral("top_performers"), top},
            {QStringLiteral("test_datetime"), QStringLiteral("2026-12-14T10:35:00Z")}};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    keyloom_load_embedded_fonts_once();
    const QStringList args = QApplication::arguments().mid(1);
    const int at = args.indexOf(QStringLiteral("--language"));
    const bool hindi = at >= 0 && at + 1 < args.size() && args.at(at + 1) == QLatin1String("hindi");
    const bool attempted = !args.contains(QStringLiteral("--no-attempt"));

    QFile styles(QCoreApplication::applicationDirPath() + QStringLiteral("/styles.qss"));
    if (styles.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(styles.readAll()));
    onlineSetApiBaseUrlForTesting("https://127.0.0.1:9/api/v1");

    ExamDetailsWidget page;
    page.setWindowTitle(QStringLiteral("Online live-test page"));
    page.setExamMode(true);
    page.showMaximized();
    QTimer::singleShot(800, &page, [&page, hindi, attempted] {
        if (hindi)
            page.findChild<QWidget *>(QStringLiteral("wrapper_online_language"))
                ->findChild<QPushButton *>(QStringLiteral("examDetailsLanguageHindi"))
                ->click();
        QTimer::singleShot(800, &page, [&page, attempted] {
            page.findChild<OnlineLiveTestControls *>()->applyOnlineExerciseList(
                {QVariantMap{{"title", "RSMSSB LDC Passage 07 (Daily Live)"}, {"content", "x"}},
                 QVariantMap{{"title", "Passage 08"}, {"content", "y"}}});
            page.applyOnlineRankingData(sampleRanking(attempted));
        });
    });
    return app.exec();
}
