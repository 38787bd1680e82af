// Shows the online live-test page with a sample ranking, to look at it by hand:
//   exam_details_online_preview [--language english|hindi] [--no-attempt]
// No service is asked: requests go to a closed local port and fail at once;
// the sample ranking and exercise list are applied after that.
#include "foundation/ui/keyloom_fonts.h"
#include "online/exam_details_widget.h"
#include "online/online_live_test_controls.h"
#include "online/online_service_config.h"
#include "tests/support/sample_online_ranking.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>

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
            page.findChild<OnlineLiveTestControls *>()->applyOnlineExerciseList(sampleOnlineExercises());
            page.applyOnlineRankingData(sampleOnlineRanking(attempted));
        });
    });
    return app.exec();
}
