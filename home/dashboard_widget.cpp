/*
 * Builds the home screen and routes its clicks: a main tab widget, a stack of pages under the
 * ribbon, and one sidebar that moves between the two main tabs. The constructor fills the card
 * list, loads the pins, builds the widgets and draws the exam grid, in that order, since each step
 * uses the one before. Later, signals from the tabs, the page stack and the learning panel show,
 * hide or refresh parts of this screen. Starting a test and opening the online tests are only
 * announced by signals. Page positions in the stack are fixed numbers that several handlers rely
 * on.
 */
#include "home/dashboard_widget.h"

#include "foundation/product_name.h"
#include "foundation/ui/keyloom_pictures.h"
#include "home/contact_details.h"
#include "home/dashboard_profile_edit_dialog.h"
#include "home/dashboard_ribbon.h"
#include "home/my_progress_page.h"
#include "home/startup_update_decision.h"
#include "home/update_check_client.h"
#include "learning/strict_learning_panel.h"
#include "online/online_profile_dialog.h"
#include "online/online_profile_facade.h"
#include "online/online_profile_store.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by the whole process; while it is empty, resourceBasePath uses the program's own folder.
QString s_resourceBasePath;

// The selector matches the object name ExamCard gives itself, so each style, set on the card,
// reaches its frame but not the labels and button inside. Only border width and colour differ
// between the two.
const char kLearningCardSelected[] =
    "QFrame#examCard { background-color: #ffffff; border: 4px solid #27ae60; border-radius: 20px; }";
const char kLearningCardPlain[] =
    "QFrame#examCard { background-color: #ffffff; border: 1px solid #000000; border-radius: 20px; }";

// The label has no parent at first; it gets one when its layout belongs to a widget. Until then
// the caller owns it.
QLabel *makeDashLabel(const QString &text, const QString &objectName, const QFont &font,
                      Qt::Alignment alignment, bool wordWrap)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    if (!font.family().isEmpty() || font.pointSize() > 0)
        label->setFont(font);
    // An alignment of 0 leaves the label's default in place.
    if (alignment != 0)
        label->setAlignment(alignment);
    label->setWordWrap(wordWrap);
    return label;
}

QFont tahoma(int points, bool bold)
{
    QFont font(QStringLiteral("Tahoma"), points);
    font.setBold(bold);
    return font;
}

// The page background colour on a scroll area's viewport.
void paintPageBackground(QWidget *widget)
{
    // Both palette roles get the same colour, so it holds whether the widget fills its background
    // from Base or from Window.
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, QColor(0xF3, 0xF4, 0xF6));
    palette.setColor(QPalette::Window, QColor(0xF3, 0xF4, 0xF6));
    widget->setPalette(palette);
}

// Installs the grid on host, which must not have a layout yet. Four columns of at least 150 px
// match the card width and the division by 4 in renderGrid. The grid needs 4 * 150 + 3 * 22 + 2 +
// 3 = 671 px in width; a narrower view has to scroll.
QGridLayout *makeCardGrid(QWidget *host, int bottomMargin)
{
    auto *grid = new QGridLayout(host);
    grid->setContentsMargins(2, 2, 3, bottomMargin);
    grid->setHorizontalSpacing(22);
    grid->setVerticalSpacing(28);
    grid->setAlignment(Qt::AlignTop);
    for (int c = 0; c < 4; ++c) {
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, 150);
    }
    for (int r = 0; r < 3; ++r)
        grid->setRowStretch(r, 0);
    return grid;
}

} // namespace

// Has to be called before the dashboard is created to affect its pictures, because the cards and
// the sidebar look for their files while they are being built.
void DashboardWidget::setResourceBasePath(const QString &path)
{
    s_resourceBasePath = path;
}

QString DashboardWidget::resourceBasePath()
{
    if (!s_resourceBasePath.isEmpty())
        return s_resourceBasePath;
    // applicationDirPath needs an application object; without one the result is empty and
    // resourcePath returns its argument unchanged.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QString();
}

// With the base "/opt/app", "icons/globe.png" becomes "/opt/app/icons/globe.png"; an absolute path
// is returned as it is, because QDir::filePath does not prepend the folder to one.
QString DashboardWidget::resourcePath(const QString &relative)
{
    const QString base = resourceBasePath();
    return base.isEmpty() ? relative : QDir(base).filePath(relative);
}

DashboardWidget::DashboardWidget(QWidget *parent) : QWidget(parent)
{
    // The specs come first: the loop gives each title a "not pinned" entry and loadPinnedExams
    // parses the saved titles against them, setting the pinned ones to true.
    m_cardSpecs = defaultCardsSpec();
    for (const ExamCardSpec &spec : m_cardSpecs)
        m_pinnedByTitle.insert(spec.title, false);
    setObjectName(QStringLiteral("dashBody"));
    setAttribute(Qt::WA_StyledBackground, true);
    setMinimumSize(900, 560);
    loadPinnedExams();
    // renderGrid does nothing without the grid that setupUi creates, so the two calls cannot be
    // swapped. The pins are already loaded, so the first drawing has them.
    setupUi();
    renderGrid();
}

// Creates the widgets and connects them. The order matters in several places: signals are
// connected after the first tabs and pages are in place, so that filling them does not run the
// handlers, and the sidebar comes before the update check that writes to its labels.
void DashboardWidget::setupUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_mainTabs = new QTabWidget(this);
    m_mainTabs->setObjectName(QStringLiteral("dashMainTabs"));
    m_mainTabs->setDocumentMode(true);
    // Owned by the dashboard, so no pointer is kept; it looks after itself through its event
    // filters.
    new TabBarWebsiteLinkOverlay(m_mainTabs, this);

    auto *typingTab = new QWidget();
    typingTab->setObjectName(QStringLiteral("dashTypingTab"));
    auto *typingLayout = new QVBoxLayout(typingTab);
    typingLayout->setContentsMargins(0, 0, 0, 0);
    typingLayout->setSpacing(0);

    // Learning focus-mode header, hidden until a practice runs.
    m_learningHeaderRow = new QWidget(typingTab);
    m_learningHeaderRow->setObjectName(QStringLiteral("learningPracticeHeaderRow"));
    m_learningHeaderRow->setAttribute(Qt::WA_StyledBackground, true);
    m_learningHeaderRow->setStyleSheet(QStringLiteral(
        "QWidget#learningPracticeHeaderRow { background-color: #000000; }"
        "QLabel#learningPracticeHeaderTitle { color: #ffffff; font-weight: bold; font-size: 14pt; "
        "background: transparent; }"
        "QPushButton#ribbonTab { font-family: 'Segoe UI', Tahoma, sans-serif; font-size: 12pt; font-weight: "
        "bold; "
        "color: #ffffff; background: transparent; border: 2px solid #ffffff; border-radius: 4px; "
        "padding: 4px 8px; min-height: 36px; min-width: 110px; }"
        "QPushButton#ribbonTab:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #555555, "
        "stop:1 #222222); }"
        "QPushButton#ribbonTab:pressed { background: #111111; border: 2px solid #AAAAAA; padding-top: 2px; "
        "}"));
    auto *headerLayout = new QHBoxLayout(m_learningHeaderRow);
    headerLayout->setContentsMargins(10, 8, 10, 8);
    headerLayout->setSpacing(0);
    m_learningBackButton = new QPushButton(QStringLiteral("◀  DASHBOARD"), m_learningHeaderRow);
    m_learningBackButton->setObjectName(QStringLiteral("ribbonTab"));
    m_learningBackButton->setCursor(Qt::PointingHandCursor);
    m_learningBackButton->setFocusPolicy(Qt::NoFocus);
    setRibbonState(m_learningBackButton, true);
    // The panel does not exist yet when this is connected, so the handler reads m_learningPanel at
    // the click rather than copying it now.
    connect(m_learningBackButton, &QPushButton::clicked, this, [this] {
        // The learning panel's return to its exercise list hangs off here.
        if (m_learningPanel)
            m_learningPanel->returnToExerciseListIfNeeded();
    });
    headerLayout->addWidget(m_learningBackButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_learningHeaderTitle = new QLabel(m_learningHeaderRow);
    m_learningHeaderTitle->setObjectName(QStringLiteral("learningPracticeHeaderTitle"));
    m_learningHeaderTitle->setWordWrap(false);
    m_learningHeaderTitle->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(m_learningHeaderTitle, 1);
    // Balances the back button on the other side of the title; onLearningFocusModeChanged gives it
    // the button's width when a practice starts.
    m_learningHeaderSpacer = new QWidget(m_learningHeaderRow);
    m_learningHeaderSpacer->setFixedWidth(0);
    headerLayout->addWidget(m_learningHeaderSpacer);
    m_learningHeaderRow->hide();
    typingLayout->addWidget(m_learningHeaderRow);

    m_pageStack = new QStackedWidget(typingTab);
    m_pageStack->setObjectName(QStringLiteral("dashPageStack"));
    // The order of these calls gives the page numbers: 0 Learning, 1 Typing Tests, 2 My Progress,
    // 3 About. The ribbon's tab names, onPageChanged and onMainTabChanged depend on them, so a
    // page added in between means changing all of those.
    m_pageStack->addWidget(buildLearningPage(m_pageStack));
    m_pageStack->addWidget(buildTypingTestsPage(m_pageStack));
    m_pageStack->addWidget(buildProgressPage(m_pageStack));
    m_pageStack->addWidget(buildAboutPage(m_pageStack));
    // The change signal is connected to onPageChanged only further down, so choosing the first
    // page does not run that handler.
    m_pageStack->setCurrentIndex(1);

    // Runs at each click on a ribbon tab, before the page changes; only Learning, index 0, needs
    // work. It leaves an open exercise and goes back to English, so this tab starts the same way
    // whatever was chosen before.
    m_ribbon = new RibbonWidget(m_pageStack, typingTab, [this](int index) {
        if (index != 0 || !m_learningPanel)
            return;
        m_learningPanel->returnToExerciseListIfNeeded();
        updateLearningCardSelection(true);
        m_learningPanel->showForLanguage(StrictLearningPanel::English);
        // Deferred so that the selection is made after the page change that follows this callback.
        // The panel is the timer's context object, so the call is dropped if the panel is deleted
        // first.
        QTimer::singleShot(0, m_learningPanel,
                           [panel = m_learningPanel] { panel->ensureDefaultExerciseSelection(); });
    });
    typingLayout->addWidget(m_ribbon);

    auto *contentRow = new QWidget(typingTab);
    contentRow->setObjectName(QStringLiteral("dashTypingContentRow"));
    // Kept as a member because the sidebar is added to this row and taken out again as the main
    // tab changes.
    m_typingContentRow = new QHBoxLayout(contentRow);
    m_typingContentRow->setContentsMargins(0, 0, 0, 0);
    m_typingContentRow->setSpacing(8);
    m_typingContentRow->addWidget(m_pageStack, 1);
    typingLayout->addWidget(contentRow, 1);
    connect(m_pageStack, &QStackedWidget::currentChanged, this, &DashboardWidget::onPageChanged);
    // m_learningPanel was created by buildLearningPage above, so it can be connected here without
    // a check.
    connect(m_learningPanel, &StrictLearningPanel::focusModeChanged, this,
            &DashboardWidget::onLearningFocusModeChanged);

    m_mainTabs->addTab(typingTab, QStringLiteral("Typing"));
    m_mainTabs->addTab(buildEfficiencyTab(), QStringLiteral("Efficiency"));

    m_sidebar = buildSidebar();
    m_typingContentRow->addWidget(m_sidebar);

    // QTabWidget reports a change when its first tab is added. Connecting only now keeps
    // onMainTabChanged from running during the build.
    connect(m_mainTabs, &QTabWidget::currentChanged, this, &DashboardWidget::onMainTabChanged);
    outer->addWidget(m_mainTabs, 1);

    startStartupUpdateCheck();
    // Waits for the event loop, so the sync starts only after the constructor has finished.
    QTimer::singleShot(0, this, &DashboardWidget::runBackgroundProfileSyncAsync);
}

// Puts the two language cards above the learning panel in one scroll area. The cards are ordinary
// exam cards with an empty badge, so they are unlocked and their title buttons can be connected.
// The card row is a member so that it can be hidden during a practice.
QWidget *DashboardWidget::buildLearningPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("dashContentLeft"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("dashGridScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    paintPageBackground(scroll->viewport());
    auto *host = new QWidget();
    host->setObjectName(QStringLiteral("dashGridHost"));
    auto *hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(30, 30, 30, 10);
    hostLayout->setSpacing(0);

    m_learningCardRow = new QWidget(host);
    m_learningCardRow->setObjectName(QStringLiteral("dashLearningCardRow"));
    // The Maximum height policy keeps the row from growing beyond its cards, so spare height goes
    // to the stretch at the bottom.
    m_learningCardRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    paintPageBackground(m_learningCardRow);
    QGridLayout *grid = makeCardGrid(m_learningCardRow, 0);
    m_learnEnglishCard = new ExamCard(QStringLiteral("Learn English"), QStringLiteral("Learning Module"),
                                      QString(), QStringLiteral("globe.png"), false, m_learningCardRow);
    m_learnHindiCard = new ExamCard(QStringLiteral("Learn Hindi"), QStringLiteral("Learning Module"),
                                    QString(), QStringLiteral("keyboard.png"), false, m_learningCardRow);
    grid->addWidget(m_learnEnglishCard, 0, 0, Qt::AlignCenter);
    grid->addWidget(m_learnHindiCard, 0, 1, Qt::AlignCenter);
    connect(m_learnEnglishCard->titleButton(), &QPushButton::clicked, this,
            &DashboardWidget::openLearnEnglish);
    connect(m_learnHindiCard->titleButton(), &QPushButton::clicked, this, &DashboardWidget::openLearnHindi);
    hostLayout->addWidget(m_learningCardRow, 0, Qt::AlignTop);

    m_learningPanel = new StrictLearningPanel(host);
    // layout() is null for a widget without one, hence the check before its margins are changed.
    if (m_learningPanel->layout())
        m_learningPanel->layout()->setContentsMargins(8, 0, 8, 8);
    hostLayout->addWidget(m_learningPanel, 0, Qt::AlignTop);
    hostLayout->addStretch(1);
    scroll->setWidget(host);
    pageLayout->addWidget(scroll);
    // The highlighted card and the panel's language are separate settings; both are set to English
    // here so that they agree from the start.
    updateLearningCardSelection(true);
    m_learningPanel->showForLanguage(StrictLearningPanel::English);
    return page;
}

// Builds only the empty frame for the exam cards and stores the grid and its host; renderGrid
// fills them afterwards and again after each click or pin change.
QWidget *DashboardWidget::buildTypingTestsPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("dashContentLeft"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("dashGridScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Scroll bars as needed rather than always off: on a narrow or short
    // window the fourth column and the last row would otherwise be cut off
    // out of reach.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    paintPageBackground(scroll->viewport());
    auto *host = new QWidget();
    host->setObjectName(QStringLiteral("dashGridHost"));
    auto *hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(30, 30, 30, 10);
    hostLayout->setSpacing(6);
    m_examGridHost = new QWidget(host);
    m_examGridHost->setObjectName(QStringLiteral("dashExamGrid"));
    m_examGridHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    paintPageBackground(m_examGridHost);
    m_examGridLayout = makeCardGrid(m_examGridHost, 2);
    hostLayout->addWidget(m_examGridHost, 1, Qt::AlignTop);
    scroll->setWidget(host);
    pageLayout->addWidget(scroll);
    return page;
}

QWidget *DashboardWidget::buildProgressPage(QWidget *parent)
{
    // Kept as a member because onPageChanged has to tell this page when it is opened.
    m_progressPage = new MyProgressPage(parent);
    return m_progressPage;
}

// Stacks the product name, a description and the contact lines, with a stretch above and below so
// that the block stays in the middle of the page.
QWidget *DashboardWidget::buildAboutPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("ribbonAboutPage"));
    page->setAttribute(Qt::WA_StyledBackground, true);
    page->setStyleSheet(QStringLiteral(
        "QWidget#ribbonAboutPage { background-color: #F8F9FA; }"
        "QLabel#ribbonAboutHeading { color: #1a1a1a; font-family: 'Segoe UI'; font-size: 20pt; font-weight: "
        "bold; "
        "background: transparent; }"
        "QLabel#ribbonAboutDescription { color: #4a4a4a; font-size: 11pt; background: transparent; }"
        "QLabel#ribbonAboutSectionTitle { color: #1a1a1a; font-size: 12pt; font-weight: bold; padding-top: "
        "8px; "
        "background: transparent; }"
        "QLabel#ribbonAboutContactLine { color: #333333; font-size: 11pt; background: transparent; }"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 40, 32, 40);
    layout->setSpacing(0);
    auto add = [&](const QString &text, const char *name) {
        auto *label = new QLabel(text, page);
        label->setObjectName(QString::fromLatin1(name));
        // The contact lines come from build settings; plain text shows them exactly as set, even
        // if they contain markup characters.
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label, 0, Qt::AlignHCenter);
        return label;
    };
    layout->addStretch(1);
    add(QLatin1String(kProductDisplayName), "ribbonAboutHeading");
    layout->addSpacing(14);
    auto *description = new QLabel(
        QStringLiteral("A premier offline typing software designed to develop muscle memory, "
                       "brain-finger synchronization, and typing efficiency for competitive exams."),
        page);
    description->setObjectName(QStringLiteral("ribbonAboutDescription"));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    description->setMaximumWidth(640);
    // Centred by stretches rather than by the item's alignment, so that the
    // layout gives the wrapped lines the height they need.
    auto *descriptionRow = new QHBoxLayout();
    descriptionRow->addStretch(1);
    // The stretch of 100 against 1 on each side gives the text nearly all the width until it
    // reaches its 640 px maximum; the width left over goes to the two sides equally.
    descriptionRow->addWidget(description, 100);
    descriptionRow->addStretch(1);
    layout->addLayout(descriptionRow);
    // Only the contact lines the build names; no section without one.
    const QList<QPair<QString, QString>> contacts = {
        {QStringLiteral("Customer Care: "), keyloomSupportTelephone()},
        {QStringLiteral("Email: "), keyloomSupportEmail()},
        {QStringLiteral("Website: "), keyloomSupportWebsite()}};
    // Delays the heading until the first contact line that is set: with only an e-mail address the
    // page gets one heading and one line, and with none it gets neither heading nor spacing.
    bool titled = false;
    for (const auto &contact : contacts) {
        if (contact.second.isEmpty())
            continue;
        if (!titled) {
            layout->addSpacing(28);
            add(QStringLiteral("Contact Details"), "ribbonAboutSectionTitle");
            layout->addSpacing(10);
            titled = true;
        }
        add(contact.first + contact.second, "ribbonAboutContactLine");
        layout->addSpacing(4);
    }
    layout->addStretch(1);
    return page;
}

// Mirrors the Typing tab's content row: the card column takes the stretch, and onMainTabChanged
// adds the sidebar to its right. The row is stored for that purpose.
QWidget *DashboardWidget::buildEfficiencyTab()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("dashEfficiencyTab"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *row = new QWidget(page);
    m_efficiencyRow = new QHBoxLayout(row);
    m_efficiencyRow->setContentsMargins(0, 0, 0, 0);
    m_efficiencyRow->setSpacing(0);
    auto *column = new QWidget(row);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(16, 16, 16, 16);
    columnLayout->setSpacing(14);
    // The "new" badge only adds a label and does not lock the card, so its button stays enabled
    // and opens the notice.
    auto *card = new ExamCard(QStringLiteral("Word Efficiency"), QStringLiteral("Word Efficiency Test"),
                              QStringLiteral("new"), QStringLiteral("keyboard.png"), false, column);
    card->setObjectName(QStringLiteral("examCard"));
    connect(card->titleButton(), &QPushButton::clicked, this,
            &DashboardWidget::showWordEfficiencyComingSoonDialog);
    columnLayout->addWidget(card);
    columnLayout->addStretch(1);
    m_efficiencyRow->addWidget(column, 1);
    layout->addWidget(row, 1);
    return page;
}

// Builds the fixed-width column with the version lines, picture, profile and online tests button.
// There is a single sidebar for both main tabs; it starts with the dashboard as parent and passes
// to whichever row it is added to.
QFrame *DashboardWidget::buildSidebar()
{
    auto *sidebar = new QFrame(this);
    sidebar->setObjectName(QStringLiteral("rightSidebar"));
    sidebar->setFixedWidth(268);
    auto *layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);

    m_versionLabel =
        makeDashLabel(QStringLiteral("Version %1").arg(QLatin1String(kKeyloomAppVersion)),
                      QStringLiteral("sidebarSectionTitle"), tahoma(9, true), Qt::AlignCenter, false);
    m_newVersionLabel = makeDashLabel(QString(), QStringLiteral("sidebarSectionTitle"), tahoma(9, true),
                                      Qt::AlignCenter, false);
    // The new-version label and the update button start hidden and are handed, with the version
    // label, to the startup update check.
    m_newVersionLabel->hide();
    m_updateNowLink = new QPushButton(QStringLiteral("UPDATE NOW"), sidebar);
    m_updateNowLink->setObjectName(QStringLiteral("sidebarUpdateNowLink"));
    m_updateNowLink->setFlat(true);
    m_updateNowLink->setCursor(Qt::PointingHandCursor);
    m_updateNowLink->setFocusPolicy(Qt::NoFocus);
    QFont linkFont = tahoma(9, true);
    linkFont.setUnderline(true);
    m_updateNowLink->setFont(linkFont);
    m_updateNowLink->hide();
    layout->addWidget(m_versionLabel);
    layout->addWidget(m_newVersionLabel);
    layout->addWidget(m_updateNowLink, 0, Qt::AlignHCenter);

    auto *avatarRow = new QHBoxLayout();
    auto *avatar = new QLabel(sidebar);
    avatar->setFixedSize(100, 100);
    avatar->setAlignment(Qt::AlignCenter);
    QPixmap picture;
    if (keyloomPictureExists(QStringLiteral("profile")))
        picture = keyloomPixmap(QStringLiteral("profile"), QSize(100, 100));
    else if (QFile::exists(resourcePath(QStringLiteral("icons/profile.png"))))
        picture.load(resourcePath(QStringLiteral("icons/profile.png")));
    // Covers both a picture that was not found and a file that could not be decoded; either way
    // the text "Photo" takes its place.
    if (!picture.isNull()) {
        avatar->setObjectName(QStringLiteral("sidebarAvatar"));
        // The proportions are kept, so a 200 x 100 picture becomes 100 x 50, centred in the 100 x
        // 100 label.
        avatar->setPixmap(picture.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        avatar->setObjectName(QStringLiteral("sidebarAvatarMissing"));
        avatar->setText(QStringLiteral("Photo"));
        avatar->setToolTip(QStringLiteral("Expected: icons/profile.png"));
    }
    avatarRow->addStretch(1);
    avatarRow->addWidget(avatar);
    avatarRow->addStretch(1);
    layout->addLayout(avatarRow);

    layout->addWidget(makeDashLabel(QStringLiteral("USER PROFILE"), QStringLiteral("sidebarSectionTitle"),
                                    tahoma(9, true), Qt::AlignCenter, false));
    auto *nameRow = new QHBoxLayout();
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(4);
    // This text and the roll line below are only starting values; refreshSidebarProfileDisplay
    // replaces both before the sidebar is returned.
    m_sidebarNameLabel =
        makeDashLabel(QStringLiteral("Student (Guest)"), QStringLiteral("sidebarStudentName"),
                      tahoma(10, true), Qt::AlignCenter, false);
    m_editNameButton = new QToolButton(sidebar);
    m_editNameButton->setObjectName(QStringLiteral("sidebarEditNameBtn"));
    m_editNameButton->setText(QStringLiteral("[Edit]"));
    m_editNameButton->setCursor(Qt::PointingHandCursor);
    m_editNameButton->setAutoRaise(true);
    m_editNameButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    nameRow->addStretch(1);
    nameRow->addWidget(m_sidebarNameLabel, 0, Qt::AlignVCenter);
    nameRow->addWidget(m_editNameButton, 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    layout->addLayout(nameRow);
    m_sidebarRollLabel =
        makeDashLabel(QStringLiteral("Roll No: Unassigned"), QStringLiteral("sidebarRankLine"),
                      tahoma(10, true), Qt::AlignCenter, true);
    layout->addWidget(m_sidebarRollLabel);
    auto *online = new QPushButton(QStringLiteral("Online Live Tests"), sidebar);
    online->setObjectName(QStringLiteral("sidebarRankingBtn"));
    online->setFont(tahoma(12, true));
    online->setCursor(Qt::PointingHandCursor);
    online->setMinimumHeight(48);
    layout->addWidget(online);
    layout->addStretch(1);

    connect(online, &QPushButton::clicked, this, &DashboardWidget::onOnlineLiveTestsButtonClicked);
    connect(m_editNameButton, &QToolButton::clicked, this, &DashboardWidget::onEditNameClicked);
    // Must follow the creation of both labels, since the refresh returns without doing anything
    // while either is missing.
    refreshSidebarProfileDisplay();
    return sidebar;
}

// Runs after the stack has changed its page, whether by a ribbon click or from code. Only Learning
// and My Progress need work on opening; the other pages stay as they are.
void DashboardWidget::onPageChanged(int index)
{
    if (index == 0 && m_learningPanel) {
        // Deferred so that the default exercise is chosen once the page change is finished.
        QTimer::singleShot(0, m_learningPanel,
                           [panel = m_learningPanel] { panel->ensureDefaultExerciseSelection(); });
    }
    if (index == 2 && m_progressPage) {
        // The page is activated before it is asked about the prompt. The edit dialog is deferred
        // because it runs its own event loop, which would otherwise start inside the stack's
        // change signal.
        m_progressPage->onPageActivated();
        if (m_progressPage->needsProfilePrompt())
            QTimer::singleShot(0, this, &DashboardWidget::onEditNameClicked);
    }
}

// Moves the one sidebar into the row of the tab now showing. It is taken out of both rows first,
// which is harmless for the row that does not hold it, so the handler need not know where it was.
void DashboardWidget::onMainTabChanged(int index)
{
    if (!m_sidebar || !m_typingContentRow || !m_efficiencyRow)
        return;
    m_typingContentRow->removeWidget(m_sidebar);
    m_efficiencyRow->removeWidget(m_sidebar);
    if (index == 0) {
        // Coming back to the Typing tab lands on Typing Tests, page 1, whichever page was open
        // before.
        m_typingContentRow->addWidget(m_sidebar);
        if (m_pageStack)
            m_pageStack->setCurrentIndex(1);
    } else {
        m_efficiencyRow->addWidget(m_sidebar);
    }
    // Adding the sidebar to the other tab's layout changes its parent, and Qt hides a widget when
    // its parent changes; it has to be shown again.
    m_sidebar->show();
}

// Switches between the normal screen and the practice view. While a practice runs, the language
// cards, sidebar, ribbon and tab bar are hidden and the black header is shown; when it ends, the
// same widgets change back.
void DashboardWidget::onLearningFocusModeChanged(bool active)
{
    // The casts give the three pointers one common type, which the braced list needs.
    for (QWidget *w :
         {m_learningCardRow, static_cast<QWidget *>(m_sidebar), static_cast<QWidget *>(m_ribbon)}) {
        if (w)
            w->setVisible(!active);
    }
    // Hiding the bar also hides the web-site link, because its overlay watches the bar's hide and
    // show events.
    if (m_mainTabs && m_mainTabs->tabBar())
        m_mainTabs->tabBar()->setVisible(!active);
    if (m_learningHeaderRow)
        m_learningHeaderRow->setVisible(active);
    // The title is read on entering only, as it belongs to the practice that has just started;
    // without a panel it is set to empty text.
    if (active) {
        if (m_learningHeaderTitle) {
            QString title;
            if (m_learningPanel)
                title = m_learningPanel->currentPracticeHeaderTitle();
            m_learningHeaderTitle->setText(title);
        }
        // The title has the room between button and spacer. With a button 130 px wide and a spacer
        // of 130 px, its centre is the centre of the whole row; without the spacer it would sit 65
        // px to the right.
        if (m_learningHeaderSpacer && m_learningBackButton)
            m_learningHeaderSpacer->setFixedWidth(m_learningBackButton->sizeHint().width());
    }
    if (m_typingContentRow) {
        // Makes the row lay itself out at once, so the pages take over or give back the sidebar's
        // room without waiting for the next layout pass.
        m_typingContentRow->invalidate();
        m_typingContentRow->activate();
    }
}

// Sets both cards in one call, so one of them is highlighted and the other plain: true marks
// English, false marks Hindi.
void DashboardWidget::updateLearningCardSelection(bool englishActive)
{
    if (m_learnEnglishCard)
        m_learnEnglishCard->setStyleSheet(
            QString::fromLatin1(englishActive ? kLearningCardSelected : kLearningCardPlain));
    if (m_learnHindiCard)
        m_learnHindiCard->setStyleSheet(
            QString::fromLatin1(englishActive ? kLearningCardPlain : kLearningCardSelected));
}

void DashboardWidget::openLearnEnglish()
{
    // The highlight and the panel are changed together, as in buildLearningPage, so that the
    // marked card names the language on show. openLearnHindi does the same for Hindi.
    updateLearningCardSelection(true);
    if (m_learningPanel)
        m_learningPanel->showForLanguage(StrictLearningPanel::English);
}

void DashboardWidget::openLearnHindi()
{
    updateLearningCardSelection(false);
    if (m_learningPanel)
        m_learningPanel->showForLanguage(StrictLearningPanel::Hindi);
}

// Shows a modal notice that lives on the stack: exec() returns when it is closed, and the panel
// and its labels are then deleted with the dialog.
void DashboardWidget::showWordEfficiencyComingSoonDialog()
{
    QDialog dialog(this, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setObjectName(QStringLiteral("wordEfficiencyComingSoonDialog"));
    // With no window frame and a transparent background, the area outside the panel's rounded
    // corners is see-through instead of a plain rectangle.
    dialog.setAttribute(Qt::WA_TranslucentBackground, true);
    dialog.setMinimumWidth(460);
    dialog.setStyleSheet(QStringLiteral(
        "QDialog#wordEfficiencyComingSoonDialog { background: transparent; }"
        "QFrame#comingSoonPanel { background-color: #33383D; border: 2px solid #D4AF37; border-radius: 18px; "
        "}"
        "QLabel#comingSoonEyebrow { color: #D4AF37; font-size: 9pt; font-weight: bold; letter-spacing: 1px; }"
        "QLabel#comingSoonTitle { color: #ffffff; font-size: 20pt; font-weight: bold; }"
        "QLabel#comingSoonMessage { color: #E8ECF0; font-size: 10.5pt; }"
        "QPushButton#comingSoonOkButton { background-color: #D4AF37; color: #1F2328; border: none; "
        "border-radius: 18px; min-width: 118px; min-height: 36px; padding: 8px 22px; font-size: 10pt; "
        "font-weight: bold; }"
        "QPushButton#comingSoonOkButton:hover { background-color: #E7C75A; }"
        "QPushButton#comingSoonOkButton:pressed { background-color: #B8922F; }"));
    auto *outer = new QVBoxLayout(&dialog);
    outer->setContentsMargins(12, 12, 12, 12);
    auto *panel = new QFrame(&dialog);
    panel->setObjectName(QStringLiteral("comingSoonPanel"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(12);
    auto add = [&](const QString &text, const char *name) {
        auto *label = new QLabel(text, panel);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label, 0, Qt::AlignHCenter);
        return label;
    };
    add(QStringLiteral("WORD EFFICIENCY"), "comingSoonEyebrow");
    add(QStringLiteral("Coming Soon"), "comingSoonTitle");
    auto *message =
        new QLabel(QStringLiteral("This premium module is being prepared for a future update. You "
                                  "will be notified here as soon as Word Efficiency is available."),
                   panel);
    message->setObjectName(QStringLiteral("comingSoonMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    // Without an item alignment, so that the wrapped lines get their height.
    layout->addWidget(message);
    auto *buttonRow = new QHBoxLayout();
    auto *ok = new QPushButton(QStringLiteral("Got it"), panel);
    ok->setObjectName(QStringLiteral("comingSoonOkButton"));
    ok->setCursor(Qt::PointingHandCursor);
    // Closes the dialog with accept; the result of exec() is not used, so closing it with Esc has
    // the same effect.
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttonRow->addStretch(1);
    buttonRow->addWidget(ok);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    outer->addWidget(panel);
    dialog.exec();
}

// Only collects the three sidebar widgets and passes them on, so it must run after buildSidebar.
// The leading :: is needed because this method has the same name as the free function and would
// hide it.
void DashboardWidget::startStartupUpdateCheck()
{
    UpdateSidebarWidgets sidebar;
    sidebar.versionLabel = m_versionLabel;
    sidebar.newVersionLabel = m_newVersionLabel;
    sidebar.updateNowLink = m_updateNowLink;
    ::startStartupUpdateCheck(this, sidebar);
}

void DashboardWidget::runBackgroundProfileSyncAsync()
{
    // The dashboard is the client's parent, so a sync still under way is dropped when the
    // dashboard is deleted.
    startBackgroundProfileSync(this);
}

// Reads both lines from the store again, so it has to be called after each saved change of the
// identity. The null check lets it be called before the sidebar exists.
void DashboardWidget::refreshSidebarProfileDisplay()
{
    if (!m_sidebarNameLabel || !m_sidebarRollLabel)
        return;
    // The name was typed by the student: never interpreted as markup.
    m_sidebarNameLabel->setTextFormat(Qt::PlainText);
    m_sidebarNameLabel->setText(dashboardSidebarNameLine());
    m_sidebarRollLabel->setText(dashboardSidebarRollLine());
}

// Goes on only if the identity was saved. The sidebar is refreshed before the signal, so a
// receiver finds the dashboard already showing the new name.
void DashboardWidget::onEditNameClicked()
{
    if (!runDashboardProfileEdit(this))
        return;
    refreshSidebarProfileDisplay();
    runBackgroundProfileSyncAsync();
    emit profileIdentityUpdated();
}

// Asks for the tests to be opened only once a profile is stored, whether it was there before or
// has just been saved.
void DashboardWidget::onOnlineLiveTestsButtonClicked()
{
    switch (ensureOnlineLiveTestsProfile(this)) {
    case OnlineLiveTestsProfile::Existing:
        emit onlineLiveTestsRequested();
        break;
    case OnlineLiveTestsProfile::Saved:
        // The identity is new here, so the sidebar and the receivers of the identity signal are
        // brought up to date before the tests are requested.
        refreshSidebarProfileDisplay();
        emit profileIdentityUpdated();
        emit onlineLiveTestsRequested();
        break;
    // The student cancelled or the save failed, and a failure has already been shown; nothing is
    // opened.
    case OnlineLiveTestsProfile::None:
        break;
    }
}
