// The home screen, headless: its state after construction, the tabs and the
// ribbon, the learning focus mode, the card order and the pin file.
#include "foundation/typing_ui_preferences.h"
#include "home/contact_details.h"
#include "home/dashboard_ribbon.h"
#include "home/dashboard_widget.h"
#include "home/exam_card_order.h"
#include "home/update_check_client.h"
#include "learning/strict_learning_panel.h"
#include "tests/support/private_home.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Reduces cards to their titles so that a whole order can be compared as one string list, and a
// failed comparison shows where two orders part.
QStringList titles(const QVector<ExamCardSpec> &cards)
{
    QStringList out;
    for (const ExamCardSpec &card : cards)
        out << card.title;
    return out;
}

// The cards of the grid, row by row.
QList<ExamCard *> gridCards(DashboardWidget &w)
{
    // The lookup goes by object name, so renaming the grid in the home screen breaks each test
    // that reads card order through this helper.
    auto *grid = w.findChild<QWidget *>(QStringLiteral("dashExamGrid"));
    auto *layout = qobject_cast<QGridLayout *>(grid->layout());
    QList<ExamCard *> cards;
    // The list follows the layout's item index. The pin tests compare positions in this list, so
    // index 0 has to be the card that stands first in the grid.
    for (int i = 0; i < layout->count(); ++i) {
        int row = 0, column = 0, rs = 0, cs = 0;
        layout->getItemPosition(i, &row, &column, &rs, &cs);
        Q_UNUSED(rs);
        Q_UNUSED(cs);
        // An item that holds no widget, such as a spacer, gives null here, and the cast turns any
        // other kind of widget into null too, so only cards are collected.
        if (auto *card = qobject_cast<ExamCard *>(layout->itemAt(i)->widget()))
            cards << card;
    }
    return cards;
}

// Puts a file in place before a widget is built that will read it. A failed QVERIFY in here marks
// the test as failed but returns only from this helper, so the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // The folder may not exist yet on a fresh temporary home, and opening a file does not create
    // its parent folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// The tests build a new DashboardWidget each time, but share what lies outside it: two temporary
// folders, the pin and preference files and the contact details. init() clears the files before
// each test; a test that changes the contact details puts them back itself.
class TestDashboard : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Kept apart from the home so that the two places a pin file can lie in, the program folder
    // and the per-user data folder, can be told from each other.
    QTemporaryDir m_programFolder;

private slots:
    // Runs once before the tests, and a failure here keeps all of them from running. The private
    // home has to be in force before the first widget is built, or the tests would read and delete
    // files in the real home.
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_programFolder.isValid());
        QVERIFY(use_private_home(m_home.path()));
        // The pin tests expect the installed layout, with pins kept per user, so a portable
        // deployment would make their expected paths wrong.
        QVERIFY(!keyloom_is_portable_deployment());
        DashboardWidget::setResourceBasePath(m_programFolder.path());
    }

    // QTest calls this before each test and before each data row, so pins written by one row of
    // pinFileCases do not reach the next. Removing a file that is not there just returns false,
    // which is ignored.
    void init()
    {
        QFile::remove(pinnedExamsStorePath());
        QFile::remove(pinnedExamsProgramFolderPath());
        QFile::remove(typing_ui_preferences_settings_path());
    }

    void resourcePathJoinsTheBase()
    {
        QCOMPARE(DashboardWidget::resourcePath(QStringLiteral("icons/x.png")),
                 QDir(m_programFolder.path()).filePath(QStringLiteral("icons/x.png")));
        // The installed copy's pins live in the per-user data folder.
        QVERIFY(pinnedExamsStorePath().startsWith(m_home.filePath(QStringLiteral("XDG_DATA_HOME"))));
    }

    void stateAfterConstruction()
    {
        DashboardWidget w;
        w.resize(1366, 768);
        // isVisible() is true only when the window itself is shown, so without this the sidebar
        // check below would fail.
        w.show();
        auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("dashMainTabs"));
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Typing"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Efficiency"));
        auto *stack = w.findChild<QStackedWidget *>(QStringLiteral("dashPageStack"));
        // Page 1 is Typing Tests; page 0, Learning, is not the one the program opens on.
        QCOMPARE(stack->currentIndex(), 1);
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("learningPracticeHeaderRow"))->isVisible());
        auto *sidebar = w.findChild<QFrame *>(QStringLiteral("rightSidebar"));
        QVERIFY(sidebar->isVisible());
        QCOMPARE(sidebar->width(), 268);
        // The English learning card is the selected one; every card title shows whole
        // ("High Court Steno" lost both ends in a wide substitute of Tahoma).
        for (ExamCard *c : w.findChildren<ExamCard *>()) {
            QPushButton *title = c->titleButton();
            // The style sheet's font is applied only when a widget is polished. Measuring before
            // that could use the wrong font and give a wrong width.
            title->ensurePolished();
            // Eight pixels are kept free for the button's edges: a button 160 wide may hold text
            // up to 152 wide.
            QVERIFY2(QFontMetrics(title->font()).horizontalAdvance(title->text()) <= title->width() - 8,
                     qPrintable(title->text()));
            if (c->title() == QLatin1String("Learn English"))
                QVERIFY(c->styleSheet().contains(QLatin1String("#27ae60")));
            if (c->title() == QLatin1String("Learn Hindi"))
                QVERIFY(!c->styleSheet().contains(QLatin1String("#27ae60")));
        }
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("sidebarStudentName"))->text(),
                 QStringLiteral("Name: Student (Guest)"));
        // One version, shown here and sent by the update check.
        QStringList version;
        // Each matching label is collected instead of stopping at the first, so a second version
        // label makes the list longer and fails the comparison.
        for (QLabel *l : w.findChildren<QLabel *>(QStringLiteral("sidebarSectionTitle")))
            if (l->text().startsWith(QLatin1String("Version")))
                version << l->text();
        QCOMPARE(version, QStringList{QStringLiteral("Version ") + QLatin1String(kKeyloomAppVersion)});
    }

    // The contact lines come from the build settings. Left at their empty
    // defaults, the home screen shows no telephone line, no web-site link and
    // no contact section; a build that sets them shows each one.
    void contactLinesFollowTheBuildSettings()
    {
        // Gathers only what a user could see: a label or button that exists but is hidden adds
        // nothing.
        auto shownTexts = [](DashboardWidget &w) {
            QStringList texts;
            for (QLabel *l : w.findChildren<QLabel *>())
                if (l->isVisible())
                    texts << l->text();
            for (QPushButton *b : w.findChildren<QPushButton *>())
                if (b->isVisible())
                    texts << b->text();
            return texts;
        };
        {
            DashboardWidget w;
            w.resize(1366, 768);
            w.show();
            // Lets events already queued run first, so that a contact line shown late through the
            // event loop would still be caught.
            QTest::qWait(0);
            const QStringList texts = shownTexts(w).filter(QRegularExpression(
                QStringLiteral("Customer Care|00000|invalid|placeholder|Website|Email|Contact Details")));
            // One matching text is enough to fail, and the message lists the offenders. The
            // pattern also covers dummy values such as a row of zeros, not just the captions.
            QVERIFY2(texts.isEmpty(), qPrintable(texts.join(QLatin1String(" | "))));
            // Stricter than the text check: with no web site set the link must not be created at
            // all, not merely hidden.
            QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("dashTabBarWebsiteLink")));
        }
        // The details are replaced before the widget is built, and the earlier widget has already
        // gone out of scope.
        contact_test_seams::setContactDetails(QStringLiteral("+91 98765 43210"),
                                              QStringLiteral("help@example.org"),
                                              QStringLiteral("www.example.org"));
        {
            DashboardWidget w;
            w.resize(1366, 768);
            w.show();
            QCOMPARE(w.findChild<QLabel *>(QStringLiteral("ribbonSupportTelephone"))->text(),
                     QStringLiteral("+91 98765 43210"));
            QStringList contact;
            for (QLabel *l : w.findChildren<QLabel *>(QStringLiteral("ribbonAboutContactLine")))
                contact << l->text();
            QCOMPARE(contact, QStringList({QStringLiteral("Customer Care: +91 98765 43210"),
                                           QStringLiteral("Email: help@example.org"),
                                           QStringLiteral("Website: www.example.org")}));
            auto *link = w.findChild<QPushButton *>(QStringLiteral("dashTabBarWebsiteLink"));
            QVERIFY(link);
            // The link becomes visible through the event loop, so the check is repeated for a
            // while instead of made once.
            QTRY_VERIFY(link->isVisible());
            QCOMPARE(link->text(), QStringLiteral("www.example.org"));
        }
        contact_test_seams::restoreBuiltContactDetails();
    }

    // The Learning page lists the English lessons on its first visit and
    // every time the ribbon's Learning tab is chosen, whatever showed before.
    void learningPageShowsEnglishEachVisit()
    {
        DashboardWidget w;
        w.resize(1366, 768);
        w.show();
        auto *ribbon = w.findChild<RibbonWidget *>();
        auto *panel = w.findChild<StrictLearningPanel *>();
        auto *lessons = panel->findChild<QListWidget *>();
        ExamCard *english = nullptr;
        ExamCard *hindi = nullptr;
        for (ExamCard *c : w.findChildren<ExamCard *>()) {
            if (c->title() == QLatin1String("Learn English"))
                english = c;
            if (c->title() == QLatin1String("Learn Hindi"))
                hindi = c;
        }
        // The language, the list and both cards' colours must agree. Checking Hindi as well
        // catches a highlight that was added to one card but not taken off the other.
        auto englishShown = [&] {
            return panel->currentLanguage() == StrictLearningPanel::English && lessons->isVisible() &&
                   lessons->count() == 14 && english->styleSheet().contains(QLatin1String("#27ae60")) &&
                   !hindi->styleSheet().contains(QLatin1String("#27ae60"));
        };
        QTest::mouseClick(ribbon->tabs().at(0), Qt::LeftButton);
        QVERIFY(englishShown());
        QTest::mouseClick(hindi->titleButton(), Qt::LeftButton);
        // Hindi has 19 lessons against 14 for English, so the count shows that the list was really
        // refilled and not just the language value changed.
        QCOMPARE(panel->currentLanguage(), StrictLearningPanel::Hindi);
        QCOMPARE(lessons->count(), 19);
        // Leaves Learning while Hindi is showing and comes back, so the last check passes only if
        // the visit itself resets the page to English.
        QTest::mouseClick(ribbon->tabs().at(1), Qt::LeftButton);
        QTest::mouseClick(ribbon->tabs().at(0), Qt::LeftButton);
        QVERIFY(englishShown());
    }

    void ribbonFollowsThePageStack()
    {
        DashboardWidget w;
        w.show();
        auto *stack = w.findChild<QStackedWidget *>(QStringLiteral("dashPageStack"));
        auto *ribbon = w.findChild<RibbonWidget *>();
        // Returns all tabs marked active, so that two marked at once, or none, fail the comparison
        // with a single name.
        auto active = [&] {
            QStringList names;
            for (RibbonTab *tab : ribbon->tabs()) {
                if (tab->property("ribbonState").toString() == QLatin1String("active"))
                    names << tab->text();
            }
            return names;
        };
        QCOMPARE(active(), QStringList{QStringLiteral("Typing Tests")});
        // The link is tested both ways: here a click on the ribbon moves the stack, and below a
        // change of the stack moves the ribbon.
        QTest::mouseClick(ribbon->tabs().at(3), Qt::LeftButton);
        QCOMPARE(stack->currentIndex(), 3);
        QCOMPARE(active(), QStringList{QStringLiteral("About")});
        stack->setCurrentIndex(0);
        QCOMPARE(active(), QStringList{QStringLiteral("Learning")});
        // Efficiency carries the sidebar; back on Typing the Typing Tests page shows.
        auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("dashMainTabs"));
        auto *sidebar = w.findChild<QFrame *>(QStringLiteral("rightSidebar"));
        tabs->setCurrentIndex(1);
        QVERIFY(sidebar->isVisible());
        // There is a single sidebar, moved between the two tabs, so being visible is not enough:
        // it must also sit inside the tab now showing.
        QVERIFY(tabs->widget(1)->isAncestorOf(sidebar));
        tabs->setCurrentIndex(0);
        QVERIFY(tabs->widget(0)->isAncestorOf(sidebar));
        // The stack stood at 0 when Typing was left, so 1 shows that coming back picks the page
        // anew and does not keep the last one.
        QCOMPARE(stack->currentIndex(), 1);
        QCOMPARE(active(), QStringList{QStringLiteral("Typing Tests")});
    }

    void efficiencyCardShowsComingSoonAndEmitsNothing()
    {
        DashboardWidget w;
        w.show();
        QSignalSpy efficiency(&w, &DashboardWidget::efficiencyTestRequested);
        QSignalSpy start(&w, &DashboardWidget::startTypingTestRequested);
        QString shownTitle;
        // Queued before the click because the click does not return until the dialog is closed.
        // The zero timer fires once the dialog's own event loop runs, reads the title and presses
        // OK; without it the test would hang.
        QTimer::singleShot(0, [&] {
            auto *dialog = w.findChild<QDialog *>(QStringLiteral("wordEfficiencyComingSoonDialog"));
            QVERIFY(dialog);
            shownTitle = dialog->findChild<QLabel *>(QStringLiteral("comingSoonTitle"))->text();
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("comingSoonOkButton")),
                              Qt::LeftButton);
        });
        auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("dashMainTabs"));
        tabs->setCurrentIndex(1);
        ExamCard *card = nullptr;
        for (ExamCard *c : tabs->widget(1)->findChildren<ExamCard *>())
            card = c;
        // The loop keeps the last card it finds on the page, and the title check confirms that it
        // is the expected one.
        QVERIFY(card && card->title() == QLatin1String("Word Efficiency"));
        QTest::mouseClick(card->titleButton(), Qt::LeftButton);
        QCOMPARE(shownTitle, QStringLiteral("Coming Soon"));
        QCOMPARE(efficiency.count(), 0);
        QCOMPARE(start.count(), 0);
    }

    void learningFocusModeHidesTheChrome()
    {
        contact_test_seams::setContactDetails(QString(), QString(), QStringLiteral("www.example.org"));
        DashboardWidget w;
        // Restored as soon as the widget is built, so no later test sees the address. The link
        // must still show below, which holds only if the widget took the details while it was
        // being constructed.
        contact_test_seams::restoreBuiltContactDetails();
        w.show();
        auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("dashMainTabs"));
        auto *link = w.findChild<QPushButton *>(QStringLiteral("dashTabBarWebsiteLink"));
        QTRY_VERIFY(link->isVisible());
        // The slot is called by name. If it is renamed or its argument type changes, invokeMethod
        // returns false and the check fails, where the compiler would say nothing.
        QVERIFY(QMetaObject::invokeMethod(&w, "onLearningFocusModeChanged", Q_ARG(bool, true)));
        QVERIFY(!tabs->tabBar()->isVisible());
        QVERIFY(!w.findChild<RibbonWidget *>()->isVisible());
        QVERIFY(!w.findChild<QFrame *>(QStringLiteral("rightSidebar"))->isVisible());
        QVERIFY(w.findChild<QWidget *>(QStringLiteral("learningPracticeHeaderRow"))->isVisible());
        QTRY_VERIFY(!link->isVisible());
        QVERIFY(QMetaObject::invokeMethod(&w, "onLearningFocusModeChanged", Q_ARG(bool, false)));
        QVERIFY(tabs->tabBar()->isVisible());
        QVERIFY(w.findChild<RibbonWidget *>()->isVisible());
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("learningPracticeHeaderRow"))->isVisible());
        QTRY_VERIFY(link->isVisible());
    }

    void defaultOrderAndPlayCounts()
    {
        const QVector<ExamCardSpec> defaults = defaultExamCards();
        QCOMPARE(defaults.size(), 12);
        // Gives zero plays for each title, so that only the default order and the pins decide the
        // result.
        auto none = [](const QString &) { return 0; };
        QCOMPARE(titles(orderExamCards(defaults, {}, none)),
                 (QStringList{"RSMSSB LDC", "High Court LDC", "SSC CGL", "Delhi Police", "SSC CHSL",
                              "High Court Steno", "DSSSB LDC", "RRB NTPC Typing", "RSMSSB IA",
                              "CPCT Typing Test", "Supreme Court", "RVUNL JA"}));
        // Most played first; equal counts keep default order; locked cards never move up.
        const QHash<QString, int> counts{
            {"DSSSB LDC", 3}, {"SSC CGL", 1}, {"Delhi Police", 1}, {"RVUNL JA", 9}};
        const QStringList ordered =
            titles(orderExamCards(defaults, {}, [&](const QString &t) { return counts.value(t); }));
        // DSSSB LDC leads with 3 plays. SSC CGL and Delhi Police tie at 1 and stand third and
        // fourth by default, so they keep that order; the rest have no entry, count as 0 and
        // follow.
        QCOMPARE(ordered.mid(0, 5),
                 (QStringList{"DSSSB LDC", "SSC CGL", "Delhi Police", "RSMSSB LDC", "High Court LDC"}));
        // Its 9 plays are the highest count, yet it stays last because the card is locked.
        QCOMPARE(ordered.last(), QStringLiteral("RVUNL JA"));
        // A pinned locked card stands first and stays locked.
        const QVector<ExamCardSpec> pinned = orderExamCards(defaults, {"Supreme Court", "SSC CGL"}, none);
        // Pins stand in the order they were pinned, not the default one: Supreme Court is eleventh
        // by default and SSC CGL third. The unpinned cards then follow from RSMSSB LDC on.
        QCOMPARE(titles(pinned).mid(0, 3), (QStringList{"Supreme Court", "SSC CGL", "RSMSSB LDC"}));
        QVERIFY(pinned.first().locked());
    }

    void pinFileCases_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("pins");
        QTest::newRow("two in order")
            << QByteArray(R"(["SSC CGL", "Delhi Police"])") << QStringList{"SSC CGL", "Delhi Police"};
        // Six entries leave one pin: the repeats, the unknown title, the number and the null are
        // dropped without rejecting the whole file.
        QTest::newRow("duplicates, case, unknown, number")
            << QByteArray(R"(["Delhi Police", "delhi police", "Delhi Police", "Bank PO", 7, null])")
            << QStringList{"Delhi Police"};
        QTest::newRow("not an array") << QByteArray(R"({"pins": ["SSC CGL"]})") << QStringList{};
        // Cut off after the first title. Nothing is taken from it, not even the title that could
        // still be read.
        QTest::newRow("damaged") << QByteArray("[\"SSC CGL\", ") << QStringList{};
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end and leave an empty file.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe garbage", 11) << QStringList{};
    }

    void pinFileCases()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, pins);
        // The parser is checked alone first, then through a widget that loads the same bytes, so a
        // failure shows which of the two is wrong.
        QCOMPARE(parsePinnedExamTitles(json, defaultExamCards()), pins);
        writeFile(pinnedExamsStorePath(), json);
        DashboardWidget w;
        QCOMPARE(w.pinnedTitles(), pins);
        QList<ExamCard *> cards = gridCards(w);
        // Pins only reorder the grid; they neither add a card nor drop one. For rows with no pins
        // the loop below has nothing to check.
        QCOMPARE(cards.size(), 12);
        for (int i = 0; i < pins.size(); ++i)
            QCOMPARE(cards[i]->title(), pins[i]);
        // A damaged file is left as it was: nothing stored is lost.
        QFile file(pinnedExamsStorePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), json);
    }

    void installedCopyKeepsPinsPerUser()
    {
        // First start: the program folder's file is read once.
        writeFile(pinnedExamsProgramFolderPath(), R"(["DSSSB LDC"])");
        {
            // init() removed the per-user file, so only the program folder's pins can be found
            // here.
            DashboardWidget w;
            QCOMPARE(w.pinnedTitles(), QStringList{"DSSSB LDC"});
            QVERIFY(QMetaObject::invokeMethod(&w, "onExamPinToggled",
                                              Q_ARG(QString, QStringLiteral("SSC CHSL")), Q_ARG(bool, true)));
        }
        // The toggle was written per user; the program folder is not touched.
        QFile programFile(pinnedExamsProgramFolderPath());
        QVERIFY(programFile.open(QIODevice::ReadOnly));
        // Byte for byte the same: the new pin must not be added to this file.
        QCOMPARE(programFile.readAll(), QByteArray(R"(["DSSSB LDC"])"));
        QVERIFY(QFile::exists(pinnedExamsStorePath()));
        DashboardWidget again;
        // The program folder still lists one pin, so finding two shows that the per-user file now
        // takes its place. A new pin goes to the end.
        QCOMPARE(again.pinnedTitles(), (QStringList{"DSSSB LDC", "SSC CHSL"}));
        QCOMPARE(gridCards(again).at(1)->title(), QStringLiteral("SSC CHSL"));
    }

    void clickCountsReordersAndEmits()
    {
        DashboardWidget w;
        w.show();
        QSignalSpy spy(&w, &DashboardWidget::startTypingTestRequested);
        ExamCard *steno = nullptr;
        ExamCard *locked = nullptr;
        for (ExamCard *card : gridCards(w)) {
            if (card->title() == QLatin1String("High Court Steno"))
                steno = card;
            if (card->title() == QLatin1String("Supreme Court"))
                locked = card;
        }
        QVERIFY(steno && locked);
        QVERIFY(!locked->titleButton()->isEnabled());
        // A disabled button swallows the click, so the signal count must stay at zero before the
        // playable card is tried.
        QTest::mouseClick(locked->titleButton(), Qt::LeftButton);
        QCOMPARE(spy.count(), 0);
        QTest::mouseClick(steno->titleButton(), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        // The signal carries the exam's own name first and the card's title second. The two
        // differ, and the play count below is kept under the title.
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("RAJ HC STENO/LDC/SA"));
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("High Court Steno"));
        QCOMPARE(typing_ui_exam_play_count(QStringLiteral("High Court Steno")), 1);
        // Re-ordered at once; the clicked card goes through the event loop.
        QCOMPARE(gridCards(w).first()->title(), QStringLiteral("High Court Steno"));
        // The rebuilt grid has a new card, while the old one is still waiting to be deleted.
        // Deleting it at once would destroy the card in the middle of handling its own click.
        // QPointer turns null when it goes, so the wait below can see it.
        QPointer<ExamCard> old = steno;
        QTRY_VERIFY(!old);
    }
};

QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
