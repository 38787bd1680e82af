// Every page and dialog of the program at 1366x768, in English and in Hindi:
// no label, button, check box, radio button or group title shows less of its
// text than the text needs (a word-wrapped label: less height than its
// lines need).
#include "app/add_exercise_dialog.h"
#include "app/main_window.h"
#include "app/online_result_exit_gate.h"
#include "app/program_startup.h"
#include "app/runtime_profile.h"
#include "engine/display/hindi_font_family.h"
#include "foundation/ui/keyloom_fonts.h"
#include "home/dashboard_profile_edit_dialog.h"
#include "home/dashboard_widget.h"
#include "home/mandatory_update_dialog.h"
#include "home/soft_update_dialog.h"
#include "learning/strict_learning_panel.h"
#include "online/exam_details_widget.h"
#include "online/online_profile_dialog.h"
#include "online/online_profile_facade.h"
#include "tests/home/update_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>
#include <QtMath>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The width a button needs to show its text whole, as its style measures it
// (padding, border and margins around the text; no minimum widths); -1 for
// tool buttons, measured by their size hint.
int buttonWidthNeeded(QAbstractButton *button, int textWidth)
{
    QStyle *style = button->style();
    const QSize text(textWidth, button->fontMetrics().height());
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (auto *push = qobject_cast<QPushButton *>(button)) {
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        QSize content = text;
        if (!push->icon().isNull())
            content.rwidth() += push->iconSize().width() + 4;
        return style->sizeFromContents(QStyle::CT_PushButton, &option, content, push).width();
    }
    if (qobject_cast<QCheckBox *>(button))
        return style->sizeFromContents(QStyle::CT_CheckBox, &option, text, button).width();
    if (qobject_cast<QRadioButton *>(button))
        return style->sizeFromContents(QStyle::CT_RadioButton, &option, text, button).width();
    return -1;
}

// What of one window's texts is cut off, one line each.
QStringList cutTexts(QWidget *window)
{
    QStringList cut;
    const auto report = [&cut](QWidget *w, const QString &text, int need, int have, const char *unit) {
        cut << QStringLiteral("%1 %2 \"%3\": needs %4 %5, shows %6")
                   .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                        text.simplified().left(70))
                   .arg(need)
                   .arg(QString::fromLatin1(unit))
                   .arg(have);
    };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        if (!w->isVisible() || w->width() <= 0)
            continue;
        w->ensurePolished();
        const QFontMetrics metrics(w->font());
        if (auto *label = qobject_cast<QLabel *>(w)) {
            const QString text = label->text();
            if (text.isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
                continue;
            const int margin = label->margin();
            const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
            const bool rich = label->textFormat() == Qt::RichText ||
                              (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
            if (label->wordWrap()) {
                const int need = label->heightForWidth(label->width());
                if (need > label->height())
                    report(w, rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text, need,
                           label->height(), "px high");
                continue;
            }
            int need = 0;
            if (rich) {
                QTextDocument document;
                document.setDefaultFont(label->font());
                document.setDocumentMargin(0);
                document.setHtml(text);
                need = qCeil(document.idealWidth());
            } else {
                need = widestLine(metrics, text);
            }
            if (need > room.width() + 1)
                report(w, rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text, need,
                       room.width(), "px");
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            const QString text = withoutMnemonic(button->text());
            if (text.isEmpty())
                continue;
            int need = buttonWidthNeeded(button, widestLine(metrics, text));
            if (need < 0)
                need = button->sizeHint().width();
            if (need > button->width() + 1)
                report(w, text, need, button->width(), "px");
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            if (group->title().isEmpty())
                continue;
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.lineWidth = 1;
            option.midLineWidth = 0;
            option.textAlignment = group->alignment();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            if (group->isCheckable())
                option.subControls |= QStyle::SC_GroupBoxCheckBox;
            const QRect label =
                group->style()
                    ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group)
                    .intersected(group->rect());
            const int need = metrics.horizontalAdvance(withoutMnemonic(group->title()));
            if (need > label.width() + 1)
                report(w, group->title(), need, label.width(), "px");
        }
    }
    return cut;
}

// Runs inspect on the next modal window that opens, then closes it.
void whenModalShows(std::function<void(QWidget *)> inspect)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        inspect(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    });
    timer->start();
}

template <typename T> T *child(QObject &parent, const QString &name)
{
    T *found = parent.findChild<T *>(name);
    if (!found)
        qFatal("no child %s", qPrintable(name));
    return found;
}

} // namespace

class TestTextsFit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QStringList m_cut;

    void look(QWidget *window, const QString &where)
    {
        // Layout requests posted by style changes settle; a slow pass (under
        // load or the sanitizers) may post more, so a few passes follow.
        QTest::qWait(50);
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        for (const QString &line : cutTexts(window))
            m_cut << where + QStringLiteral(": ") + line;
    }

    // A window the program shows maximised, at the size of the student's screen.
    static void screenSized(QWidget *window)
    {
        window->setWindowState(Qt::WindowNoState);
        window->resize(1366, 768);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qunsetenv("KEYLOOM_PORTABLE");
        update_test::useHome(m_home.path());
        // A student with a profile: My Progress asks for none.
        QVERIFY(
            OnlineProfileFacade::saveIdentity(QStringLiteral("Asha Kumari"), QStringLiteral("9876543210")));
    }

    void everyPageAndDialog_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << QStringLiteral("english");
        QTest::newRow("hindi") << QStringLiteral("hindi");
    }

    void everyPageAndDialog()
    {
        QFETCH(QString, language);
        m_cut.clear();
        MainWindow w(language, runtime_profile_for_processors(4));
        w.resize(1366, 768);
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.startupReady(); }, 10000));
        DashboardWidget *home = w.dashboardPage();

        // The home screen: the four ribbon pages, the Learning page's
        // practice page, the Efficiency tab and its dialog.
        auto *stack = child<QStackedWidget>(*home, QStringLiteral("dashPageStack"));
        const QStringList pages = {QStringLiteral("Learning"), QStringLiteral("Typing Tests"),
                                   QStringLiteral("My Progress"), QStringLiteral("About")};
        for (int i = 0; i < pages.size(); ++i) {
            stack->setCurrentIndex(i);
            look(&w, QStringLiteral("home, ") + pages[i]);
        }
        stack->setCurrentIndex(0);
        auto *panel = home->findChild<StrictLearningPanel *>();
        panel->showForLanguage(language == QLatin1String("hindi") ? StrictLearningPanel::Hindi
                                                                  : StrictLearningPanel::English);
        panel->findChild<QListWidget *>()->setCurrentRow(0);
        for (QPushButton *b : panel->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Start Selected Exercise"))
                b->click();
        for (QRadioButton *mode : panel->findChildren<QRadioButton *>()) {
            mode->click();
            look(&w, QStringLiteral("learning practice, ") + mode->text());
        }
        panel->returnToExerciseListIfNeeded();
        auto *tabs = child<QTabWidget>(*home, QStringLiteral("dashMainTabs"));
        tabs->setCurrentIndex(1);
        look(&w, QStringLiteral("home, Efficiency"));
        whenModalShows([this](QWidget *dialog) { look(dialog, QStringLiteral("Coming Soon dialog")); });
        home->showWordEfficiencyComingSoonDialog();
        tabs->setCurrentIndex(0);

        // The exam details page, offline in the chosen language, and online.
        ExamDetailsWidget *details = w.examDetailsPage();
        QVERIFY(QMetaObject::invokeMethod(&w, "on_dashboard_start_typing_test_requested",
                                          Q_ARG(QString, QStringLiteral("SSC")),
                                          Q_ARG(QString, QStringLiteral("SSC CGL"))));
        QCOMPARE(w.pageStack()->currentWidget(), static_cast<QWidget *>(details));
        if (language == QLatin1String("hindi"))
            child<QPushButton>(*details, QStringLiteral("examDetailsLanguageHindi"))->click();
        look(&w, QStringLiteral("exam details"));
        details->setExamMode(true);
        look(&w, QStringLiteral("online live test page"));
        details->setExamMode(false);

        // The typing page: as it opens, in printout mode, in fullscreen and after it.
        child<QPushButton>(*details, QStringLiteral("examDetailsStartButton"))->click();
        QCOMPARE(w.pageStack()->currentWidget(), w.typingPage());
        look(&w, QStringLiteral("typing page"));
        auto *printout = child<QPushButton>(w, QStringLiteral("printoutModeButton"));
        printout->click();
        look(&w, QStringLiteral("typing page, printout mode"));
        printout->click();
        auto *fullscreen = child<QPushButton>(w, QStringLiteral("fullscreenToggleButton"));
        fullscreen->click();
        QVERIFY(w.fullscreenModeActive());
        screenSized(&w); // the headless screen is smaller than the student's
        look(&w, QStringLiteral("typing page, fullscreen"));
        fullscreen->click();
        screenSized(&w);
        look(&w, QStringLiteral("typing page, after fullscreen"));
        // The three action buttons keep one width.
        const QStringList actions = {QStringLiteral("resetButton"), QStringLiteral("pauseButton"),
                                     QStringLiteral("submitButton")};
        QStringList widths;
        for (const QString &name : actions)
            widths << QString::number(child<QPushButton>(w, name)->width());
        if (widths.removeDuplicates() != 2)
            m_cut << QStringLiteral("typing page, after fullscreen: Reset, Pause and Submit are %1 px wide")
                         .arg(widths.join(QLatin1String(", ")));

        // The dialogs.
        {
            AddExerciseDialog dialog(&w);
            dialog.show();
            look(&dialog, QStringLiteral("Add Exercise dialog"));
        }
        {
            DashboardProfileEditDialog dialog(home);
            dialog.show();
            look(&dialog, QStringLiteral("Update Profile dialog"));
        }
        {
            OnlineProfileDialog dialog(home);
            dialog.show();
            look(&dialog, QStringLiteral("online profile dialog"));
        }
        {
            mandatory_dialog_internal::MandatoryUpdateDialog dialog(&w, QStringLiteral("6.0"), QUrl());
            dialog.show();
            look(&dialog, QStringLiteral("mandatory update dialog"));
        }
        whenModalShows([this](QWidget *dialog) { look(dialog, QStringLiteral("Update Available dialog")); });
        showSoftUpdateDialog(&w, QStringLiteral("5.55"), QStringLiteral("5.60"));
        {
            QDialog dashboard(&w);
            screenSized(&dashboard);
            QWidget anchor(&dashboard);
            anchor.setGeometry(100, 100, 1100, 500);
            dashboard.show();
            auto *gate = new OnlineResultExitGate(&dashboard);
            gate->presentAbove(&dashboard, &anchor);
            look(&dashboard, QStringLiteral("online result exit gate"));
            gate->allowClose();
        }

        QVERIFY2(m_cut.isEmpty(), qPrintable(QLatin1Char('\n') + m_cut.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The fonts and the style sheet the program starts with.
    keyloom_load_embedded_fonts_once();
    set_hindi_font_family_provider(&app_font_hindi);
    QString sheet;
    if (read_application_style_sheet(QCoreApplication::applicationDirPath(), &sheet))
        app.setStyleSheet(sheet);
    TestTextsFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_texts_fit.moc"
