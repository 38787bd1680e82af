// Shows the typing page as an online live test lays it out, to look at it by
// hand: the countdown and the student's profile in the right column.
//   online_typing_preview [--language english|hindi] [--exam NAME] [--name NAME]
// It keeps its settings and profile in a temporary home and talks to no
// service: the online page's requests go to a closed local port.
#include "app/main_window.h"
#include "app/program_startup.h"
#include "app/runtime_profile.h"
#include "engine/display/hindi_font_family.h"
#include "foundation/ui/keyloom_fonts.h"
#include "online/exam_details_widget.h"
#include "online/online_live_test_controls.h"
#include "online/online_profile_facade.h"
#include "online/online_service_config.h"
#include "tests/support/main_window_test_access.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // A private home, so that the user's own settings and profile stay as they are.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "online_typing_preview: no temporary folder\n");
        return 1;
    }
    for (const char *name :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString dir = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        qputenv(name, dir.toUtf8());
    }
    qunsetenv("KEYLOOM_PORTABLE");
    qputenv("KEYLOOM_INSTALLED", "1");

    QApplication app(argc, argv);
    keyloom_load_embedded_fonts_once();
    set_hindi_font_family_provider(&app_font_hindi);
    QString sheet; // the program's own look
    if (read_application_style_sheet(QCoreApplication::applicationDirPath(), &sheet))
        app.setStyleSheet(sheet);
    const QStringList all = QApplication::arguments().mid(1);
    const auto option = [&all](const QString &name, const QString &fallback) {
        const int at = all.indexOf(name);
        return at >= 0 && at + 1 < all.size() ? all.at(at + 1) : fallback;
    };
    const bool hindi = option(QStringLiteral("--language"), QStringLiteral("english"))
                           .compare("hindi", Qt::CaseInsensitive) == 0;
    const QString exam = option(QStringLiteral("--exam"), QStringLiteral("SSC CGL"));
    const QString name = option(QStringLiteral("--name"), QStringLiteral("Asha Verma"));

    onlineSetApiBaseUrlForTesting("https://127.0.0.1:1/api/v1");
    OnlineProfileFacade::saveIdentity(name, QString());

    MainWindow window(QStringLiteral("english"), runtime_profile_for_processors(4));
    window.showMaximized(); // as the program shows it
    QTimer::singleShot(500, &window, [&window, hindi, exam] {
        ExamDetailsWidget *page = window.examDetailsPage();
        if (!page)
            return;
        MainWindowTestAccess::enterOnlineModule(window);
        if (hindi) {
            if (auto *segment =
                    page->findChild<QAbstractButton *>(QStringLiteral("examDetailsLanguageHindi")))
                segment->click();
        }
        if (auto *exams = page->findChild<QComboBox *>(QStringLiteral("examDetailsOnlineExamCombo")))
            exams->setCurrentText(exam);
        if (auto *controls = page->findChild<OnlineLiveTestControls *>()) {
            const QString id = hindi ? QStringLiteral("hi_001") : QStringLiteral("en_001");
            controls->applyOnlineExerciseList({QVariantMap{{"title", "Day 1"}, {"reference_id", id}}});
        }
        QMetaObject::invokeMethod(&window, "on_exam_details_start_requested");
    });
    return app.exec();
}
