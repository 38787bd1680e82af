// The Typing Tests page: the exam cards, their order, the pins and a click.
#include "home/dashboard_widget.h"

#include "foundation/typing_ui_preferences.h"
#include "foundation/ui/keyloom_fonts.h"
#include "foundation/ui/keyloom_pictures.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

// A list of a dozen exam titles; a file far larger is not one.
constexpr qint64 kMaxPinnedExamsBytes = 1024 * 1024;

// The embedded picture of a card file name ("ssc new.png" -> "ssc_new").
QString pictureNameFor(const QString &icon)
{
    // completeBaseName drops the folder and only the last suffix, so "a.b.png" gives "a.b"; the
    // letter case is kept.
    QString name = QFileInfo(icon).completeBaseName();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

QFont tahomaFont(int points, bool bold)
{
    QFont font(QStringLiteral("Tahoma"), points);
    font.setBold(bold);
    return font;
}

} // namespace

// Builds the card from top to bottom: icon, title button, subtitle, badge. The badge text also
// decides the lock: exactly "locked" disables the title button, "new" only adds a label, and other
// text, the empty one included, shows no badge. The constructor connects no click; whoever creates
// the card connects titleButton().
ExamCard::ExamCard(const QString &title, const QString &subtitle, const QString &badge, const QString &icon,
                   bool pinned, QWidget *parent)
    : QFrame(parent), m_title(title), m_locked(badge == QLatin1String("locked")), m_pinned(pinned)
{
    setObjectName(QStringLiteral("examCard"));
    setFrameShape(QFrame::StyledPanel);
    setLineWidth(1);
    setMidLineWidth(0);
    setFixedSize(150, 126);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 5);
    layout->setSpacing(2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addSpacing(26);

    auto *iconLabel = new QLabel(this);
    iconLabel->setFixedSize(38, 38);
    iconLabel->setAlignment(Qt::AlignCenter);
    const QString picture = pictureNameFor(icon);
    const QString filePath = DashboardWidget::resourcePath(QStringLiteral("icons/") + icon);
    QPixmap pixmap;
    QString found;
    // An embedded picture wins over a file in the icons folder. found stays empty only when
    // neither exists, which lets the tooltip below tell a missing icon from one that gave no
    // image.
    if (keyloomPictureExists(picture)) {
        found = keyloomPicturePath(picture);
        pixmap = keyloomPixmap(picture, QSize(38, 38));
    } else if (QFile::exists(filePath)) {
        found = filePath;
        pixmap.load(filePath);
    }
    if (!found.isEmpty() && !pixmap.isNull()) {
        iconLabel->setObjectName(QStringLiteral("dashIconPixmap"));
        iconLabel->setPixmap(pixmap.scaled(38, 38, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        iconLabel->setToolTip(icon);
    } else {
        iconLabel->setObjectName(QStringLiteral("dashIconPixmapMissing"));
        iconLabel->setText(QStringLiteral("Icon"));
        iconLabel->setToolTip(found.isEmpty() ? QStringLiteral("Missing: %1").arg(filePath)
                                              : QStringLiteral("Invalid image: %1").arg(found));
    }
    layout->addWidget(iconLabel, 0, Qt::AlignHCenter);

    m_titleButton = new QPushButton(title, this);
    m_titleButton->setObjectName(QStringLiteral("examCardTitleAction"));
    m_titleButton->setFont(tahomaFont(11, true));
    // The ignored width hint and the fixed 138 px (the 150 px card less a 6 px margin on each
    // side) keep a long title from widening the card.
    m_titleButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_titleButton->setFixedWidth(138);
    const QString titleStyle = QStringLiteral(
        "QPushButton#examCardTitleAction:enabled { background-color: #2C3338; color: #FFFFFF; font-weight: "
        "bold; "
        "border: none; border-radius: 0px;}"
        "QPushButton#examCardTitleAction:enabled:hover { background-color: #2563EB; color: #FFFFFF; "
        "font-weight: bold; }"
        "QPushButton#examCardTitleAction:enabled:pressed { background-color: #1E40AF; }"
        "QPushButton#examCardTitleAction:disabled { background-color: #6B7280; color: #FFFFFF; "
        "font-weight: bold; border: none; border-radius: 0px;}");
    m_titleButton->setStyleSheet(titleStyle);
    // A long title shrinks to the card rather than lose its ends (4 px padding a
    // side), measured in the font the button is drawn with.
    m_titleButton->ensurePolished();
    // A style sheet font takes effect when the button is polished, so the font is read only after
    // ensurePolished. The text has 138 - 8 = 130 px, and the extra size rule is appended to the
    // full style because setStyleSheet replaces what was there.
    const QFont drawn = m_titleButton->font();
    const int fitting = keyloom_point_size_fitting(drawn, title, 138 - 8, drawn.pointSize(), 8);
    if (fitting < drawn.pointSize())
        m_titleButton->setStyleSheet(
            titleStyle + QStringLiteral("QPushButton#examCardTitleAction { font-size: %1pt; }").arg(fitting));
    if (m_locked) {
        m_titleButton->setEnabled(false);
        m_titleButton->setCursor(Qt::ArrowCursor);
        m_titleButton->setToolTip(QStringLiteral("Typing module locked for this exam."));
    } else {
        m_titleButton->setCursor(Qt::PointingHandCursor);
    }
    auto *buttonRow = new QHBoxLayout();
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);
    buttonRow->addWidget(m_titleButton);
    layout->addLayout(buttonRow);

    auto *subtitleLabel = new QLabel(subtitle, this);
    subtitleLabel->setObjectName(QStringLiteral("examCardSubtitleUnified"));
    subtitleLabel->setFont(tahomaFont(8, false));
    subtitleLabel->setAlignment(Qt::AlignCenter);
    subtitleLabel->setWordWrap(true);
    layout->addWidget(subtitleLabel);

    if (badge == QLatin1String("new") || badge == QLatin1String("locked")) {
        const bool isNew = badge == QLatin1String("new");
        auto *badgeLabel = new QLabel(isNew ? QStringLiteral("NEW") : QStringLiteral("LOCKED"), this);
        badgeLabel->setObjectName(isNew ? QStringLiteral("examBadgeNew") : QStringLiteral("examBadgeLocked"));
        badgeLabel->setFont(tahomaFont(6, true));
        badgeLabel->setWordWrap(false);
        layout->addWidget(badgeLabel, 0, Qt::AlignHCenter);
    }
}

QVector<DashboardWidget::ExamCardSpec> DashboardWidget::defaultCardsSpec()
{
    return defaultExamCards();
}

// Works out the order afresh on each call, with play counts read through the callback, so a pin or
// count changed before the call already takes part. m_cardSpecs itself keeps its own order.
QVector<DashboardWidget::ExamCardSpec> DashboardWidget::orderedCardsSpec() const
{
    return orderExamCards(m_cardSpecs, m_pinnedTitles,
                          [](const QString &title) { return typing_ui_exam_play_count(title); });
}

// Rebuilds the whole grid from the current pins and play counts. It returns at once while the grid
// does not exist, so setupUi has to run before the first call that is to show cards.
void DashboardWidget::renderGrid()
{
    if (!m_examGridLayout || !m_examGridHost)
        return;
    // takeAt hands the layout item to the caller, and deleting the item does not delete its
    // widget, so the two are released separately.
    while (QLayoutItem *item = m_examGridLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The clicked card may still be on the stack: never deleted at once.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // placed counts only the cards shown, so a skipped title leaves no hole: with placed at 5 the
    // card goes to row 5 / 4 = 1, column 5 % 4 = 1.
    int placed = 0;
    for (const ExamCardSpec &spec : orderedCardsSpec()) {
        if (spec.title == QLatin1String("Online Live Tests"))
            continue;
        const int row = placed / 4;
        const int column = placed % 4;
        ++placed;
        auto *card = new ExamCard(spec.title, spec.subtitle, spec.badge, spec.icon,
                                  m_pinnedByTitle.value(spec.title, false), m_examGridHost);
        card->setFixedSize(150, 126);
        if (!spec.locked()) {
            // A blank tab name falls back to SSC. The click handler copies both strings, because
            // spec refers to a list that is gone after the loop.
            const QString tab = spec.targetResultMethodTab.trimmed().isEmpty()
                                    ? QStringLiteral("SSC")
                                    : spec.targetResultMethodTab.trimmed();
            const QString title = spec.title;
            connect(card->titleButton(), &QPushButton::clicked, this,
                    [this, tab, title] { onExamCardClicked(tab, title); });
        }
        m_examGridLayout->addWidget(card, row, column, Qt::AlignCenter);
    }
}

// Counts the play before rendering, so the new order already includes it. tab and title refer to
// strings held by the clicked card's connection; renderGrid only schedules that card for deletion,
// so they are still valid at the emit.
void DashboardWidget::onExamCardClicked(const QString &tab, const QString &title)
{
    typing_ui_increment_exam_play_count(title);
    renderGrid();
    emit startTypingTestRequested(tab, title);
}

// Needs m_cardSpecs filled first, since the titles are parsed against it. It appends to the pin
// list without clearing it, so a second call would enter the titles twice.
void DashboardWidget::loadPinnedExams()
{
    // An installed copy keeps its pins in the per-user data folder; the
    // program folder's file is read only while no per-user file exists yet.
    QString path = pinnedExamsStorePath();
    if (!QFileInfo::exists(path))
        path = pinnedExamsProgramFolderPath();
    // A damaged or foreign file gives no pins; it is left as it is. A FIFO or
    // device in its place, which a read would wait on or never finish, is
    // moved aside.
    QByteArray bytes;
    if (KeyloomReadRegularFile(path, kMaxPinnedExamsBytes, &bytes) != KeyloomFileRead::Read) {
        KeyloomMoveSpecialFileAside(path);
        return;
    }
    const QStringList titles = parsePinnedExamTitles(bytes, m_cardSpecs);
    // The list keeps the order of the pins and the map answers renderGrid's lookup by title; the
    // two have to change together.
    for (const QString &title : titles) {
        m_pinnedTitles.append(title);
        m_pinnedByTitle.insert(title, true);
    }
}

void DashboardWidget::savePinnedExams() const
{
    // QSaveFile replaces the old file only in commit(), so a failed save leaves the earlier pins
    // on disk. Once this per-user file exists, loadPinnedExams no longer reads the one in the
    // program folder.
    QSaveFile file(pinnedExamsStorePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(serializePinnedExamTitles(m_pinnedTitles));
    file.commit();
}

// Updates both pin records, stores the list and redraws. A title is appended only if absent, so
// the order is that of pinning: with A and B pinned, taking A off and putting it back gives B, A.
void DashboardWidget::onExamPinToggled(const QString &examTitle, bool pinned)
{
    m_pinnedByTitle.insert(examTitle, pinned);
    if (!pinned)
        m_pinnedTitles.removeAll(examTitle);
    else if (!m_pinnedTitles.contains(examTitle))
        m_pinnedTitles.append(examTitle);
    savePinnedExams();
    renderGrid();
}
