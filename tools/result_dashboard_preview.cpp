// Shows the result dashboard of a computed result, to look at it by hand:
//   result_dashboard_preview REFERENCE_FILE [--typed TYPED_FILE] [--mistakes]
//       [--language english|hindi] [--tab NAME] [--open breakdown|comparison|guide] [--online]
//       [--elapsed SECONDS]
// --online shows it as after an online live test, locked under its exit gate.
// Without --typed the reference itself is "typed"; --mistakes makes a typo, a
// skipped word, an extra word and a case slip in every ten words.
#include "app/result_dashboard.h"
#include "app/test_finish.h"
#include "engine/display/hindi_font_family.h"
#include "engine/text/evaluation_language.h"
#include "engine/text/typing_text_sanitize.h"
#include "engine/text/typing_token_utils.h"
#include "engine/typing_engine_ui.h"
#include "foundation/ui/keyloom_fonts.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

namespace {

QString read_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString with_mistakes(const QStringList &words)
{
    QStringList typed;
    for (int i = 0; i < words.size(); ++i) {
        QString word = words.at(i);
        switch (i % 10) {
        case 2:
            if (word.size() > 2) {
                const QChar second = word.at(1);
                word[1] = word.at(2);
                word[2] = second;
            }
            break;
        case 5:
            continue; // skipped
        case 7:
            typed << QStringLiteral("and");
            break;
        case 8:
            word = word.at(0).isUpper() ? word.toLower() : word.left(1).toUpper() + word.mid(1);
            break;
        default:
            break;
        }
        typed << word;
    }
    return typed.join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    keyloom_load_embedded_fonts_once();
    // As the program does at start: the engine's Hindi tables name the
    // registered Kruti Dev family.
    set_hindi_font_family_provider(&app_font_hindi);
    QStringList all = QApplication::arguments().mid(1);
    const auto option = [&all](const QString &name, const QString &fallback) {
        const int at = all.indexOf(name);
        return at >= 0 && at + 1 < all.size() ? all.at(at + 1) : fallback;
    };
    const QString lang = option(QStringLiteral("--language"), QStringLiteral("english"));
    const QString typedFile = option(QStringLiteral("--typed"), QString());
    const QString tab = option(QStringLiteral("--tab"), QStringLiteral("SSC"));
    const QString open = option(QStringLiteral("--open"), QString());
    if (all.isEmpty()) {
        std::fprintf(stderr,
                     "usage: result_dashboard_preview REFERENCE_FILE [--typed FILE] [--mistakes] "
                     "[--language english|hindi] [--tab NAME] [--open breakdown|comparison|guide] [--online] "
                     "[--elapsed SECONDS]\n");
        return 2;
    }

    const QFile styles(QCoreApplication::applicationDirPath() + QStringLiteral("/styles.qss"));
    if (QFile::exists(styles.fileName()))
        app.setStyleSheet(read_file(styles.fileName()));

    const TypingTextPolicy policy = typing_text_policy_for_language(lang);
    const QStringList referenceWords =
        typing_words_split(typing_text_canonicalize(read_file(all.first()), policy));
    QString typed = typedFile.isEmpty() ? referenceWords.join(QLatin1Char(' ')) : read_file(typedFile);
    if (all.contains(QStringLiteral("--mistakes")))
        typed = with_mistakes(typing_words_split(typing_text_canonicalize(typed, policy)));
    // Stop a little before the end of the passage, as a timed test does.
    QStringList typedWords = typing_words_split(typing_text_canonicalize(typed, policy));
    typedWords = typedWords.mid(0, typedWords.size() * 4 / 5);
    typed = typedWords.join(QLatin1Char(' '));

    const double elapsed = option(QStringLiteral("--elapsed"), QStringLiteral("600")).toDouble();
    const TypingEvaluationResult result =
        TypingEngineUI::evaluate(referenceWords.join(QLatin1Char(' ')).toUtf8().toStdString(),
                                 typed.toUtf8().toStdString(), elapsed / 60, evaluation_language_for(lang));

    ResultDashboardInput input;
    input.result = result.metrics;
    input.rows = result.rows;
    input.testDurationSeconds = 600;
    input.elapsedSeconds = elapsed;
    input.backspaces = 7;
    input.metrics = finished_test_metrics(result.rows, typed, lang);
    input.sessionLanguage = lang;
    input.preferredResultMethodTab = tab;
    if (all.contains(QStringLiteral("--online"))) {
        input.onlineLiveModuleActive = true;
        return run_result_dashboard(nullptr, input, nullptr);
    }

    // As the program builds it: the tab on screen first, the others once the
    // maximised window has settled.
    QDialog *dashboard = create_result_dashboard(nullptr, input, true);
    show_result_dashboard(dashboard, nullptr);
    if (open == QLatin1String("breakdown") || open == QLatin1String("comparison")) {
        const char *name =
            open == QLatin1String("breakdown") ? "ErrorBreakdownBtn" : "ComparisonParagraphBtn";
        QTimer::singleShot(300, dashboard,
                           [dashboard, name] { dashboard->findChild<QPushButton *>(name)->click(); });
    } else if (open == QLatin1String("guide")) {
        QTimer::singleShot(300, dashboard, [dashboard] {
            auto *tabs = dashboard->findChild<QTabWidget *>(QStringLiteral("ResultMethodTabs"));
            tabs->currentWidget()
                ->findChild<QPushButton *>(QStringLiteral("Method3QualificationCriteriaBtn"))
                ->click();
        });
    }
    return dashboard->exec();
}
