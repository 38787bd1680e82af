/*
 * Builds the exam and exercise selectors and the start button, then runs what happens behind them.
 * A change of exam resets the leaderboard, reloads the exercise list and, in online mode, asks for
 * a new ranking. The list and the start check each use a client held in a pointer, and a reply
 * counts only while its client is still the one held. Items with exercise data can be started;
 * placeholder texts carry none, which is how a start during loading is refused. A verified start
 * ends in startTypingTestRequested, and the page does the rest.
 */
#include "online/online_live_test_controls.h"

#include "foundation/ui/eliding_combo_box.h"
#include "online/online_leaderboard.h"
#include "online/online_sync_client.h"

#include <QComboBox>
#include <QDebug>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// These texts are added without item data, so selectedOnlineExerciseData returns an empty map for
// them. onlineSelectorWidth measures them too; a new placeholder has to be added there as well.
const char kLoadingExercises[] = "Loading exercises...";
const char kNoExercises[] = "No exercises available";

QComboBox *buildSelector(QWidget *parent, const QString &objectName)
{
    auto *combo = new ElidingComboBox(parent);
    combo->setObjectName(objectName);
    combo->setCursor(Qt::PointingHandCursor);
    combo->setFocusPolicy(Qt::StrongFocus);
    // The size hint follows the minimum length of 8 characters instead of the items, so a long
    // exercise title from the service does not widen the page.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    combo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    combo->setMinimumWidth(120);
    combo->setMaximumWidth(171);
    return combo;
}

} // namespace

// Each text is both the label in the selector and the exam name sent with the list request and the
// start check, so rewording a label also changes what is requested.
QStringList onlineLiveTestExams()
{
    return {QStringLiteral("RSMSSB LDC"), QStringLiteral("High Court LDC"),
            QStringLiteral("SSC CHSL"),   QStringLiteral("Delhi Police"),
            QStringLiteral("SSC CGL"),    QStringLiteral("High Court Steno"),
            QStringLiteral("DSSSB LDC")};
}

QComboBox *buildOnlineExamCombo(QWidget *parent)
{
    QComboBox *combo = buildSelector(parent, QStringLiteral("examDetailsOnlineExamCombo"));
    combo->addItems(onlineLiveTestExams());
    combo->setCurrentIndex(0);
    return combo;
}

QComboBox *buildOnlineExerciseCombo(QWidget *parent)
{
    QComboBox *combo = buildSelector(parent, QStringLiteral("examDetailsOnlineExerciseCombo"));
    // Stays disabled until applyOnlineExerciseList has added at least one titled exercise.
    combo->setEnabled(false);
    return combo;
}

int onlineSelectorWidth(QComboBox *combo)
{
    // The style sheet's font and padding take effect on polishing; measured earlier, the width
    // would be that of an unstyled selector.
    combo->ensurePolished();
    QStyleOptionComboBox option;
    option.initFrom(combo);
    // The size hint stands in for the real geometry, which may not be laid out yet. Only the
    // difference between this rectangle and the edit field matters: it is the room taken by the
    // frame, padding and arrow.
    option.rect = QRect(QPoint(0, 0), combo->sizeHint());
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    int text = 0;
    for (const QString &own : onlineLiveTestExams() + QStringList{QString::fromLatin1(kLoadingExercises),
                                                                  QString::fromLatin1(kNoExercises)})
        text = qMax(text, combo->fontMetrics().horizontalAdvance(own));
    // The widest text plus the room around the field, with 2 pixels to spare. With a text of 110,
    // a hint of 150 and a field of 120 the result is 110 + 150 - 120 + 2 = 142.
    return text + option.rect.width() - field.width() + 2;
}

QPushButton *buildOnlineStartButton(QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("Start Live Test"), parent);
    // The style sheet below selects on this name; changing one without the other leaves the button
    // unstyled.
    button->setObjectName(QStringLiteral("examDetailsStartButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(false);
    button->setAttribute(Qt::WA_StyledBackground, true);
    button->setAutoFillBackground(false);
    button->setFixedHeight(36);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumWidth(0);
    button->setStyleSheet(QStringLiteral(
        "QPushButton#examDetailsStartButton { background-color: #D32F2F; color: white; border: none; "
        "border-radius: 6px; padding: 4px 8px; font-weight: bold; font-size: 11pt; min-height: 36px; "
        "max-height: "
        "36px;}QPushButton#examDetailsStartButton:hover { background-color: "
        "#B71C1C;}QPushButton#examDetailsStartButton:pressed { background-color: #C62828;}"));
    return button;
}

OnlineLiveTestControls::OnlineLiveTestControls(QWidget *page, QComboBox *examCombo, QComboBox *exerciseCombo,
                                               QPushButton *startButton, OnlineLeaderboard *leaderboard,
                                               Hooks hooks)
    : QObject(page), page(page), cmb_online_exam(examCombo), cmb_online_exercise(exerciseCombo),
      onlineStartButton(startButton), leaderboard(leaderboard), hooks(std::move(hooks))
{
    // Only later changes of the text arrive here: the exam selected while the combo was built
    // triggers nothing, and this constructor requests no list, so the first one needs a call to
    // refreshOnlineExerciseList.
    if (cmb_online_exam)
        connect(cmb_online_exam, &QComboBox::currentTextChanged, this, [this] { onExamChanged(); });
}

// Falls back to Hindi when the hook is not set as well as when it answers false.
QString OnlineLiveTestControls::language() const
{
    return hooks.englishSelected && hooks.englishSelected() ? QStringLiteral("English")
                                                            : QStringLiteral("Hindi");
}

QString OnlineLiveTestControls::selectedOnlineExam() const
{
    return cmb_online_exam ? cmb_online_exam->currentText().trimmed() : QString();
}

// An empty map means that there is nothing to start: no selector, no current item, or an item
// without data such as a placeholder.
QVariantMap OnlineLiveTestControls::selectedOnlineExerciseData() const
{
    if (!cmb_online_exercise || cmb_online_exercise->currentIndex() < 0)
        return QVariantMap();
    return cmb_online_exercise->currentData().toMap();
}

QString OnlineLiveTestControls::noExerciseMessage()
{
    return QStringLiteral(
        "No exercise is selected. Please choose an exercise of this exam before starting the "
        "live test.");
}

void OnlineLiveTestControls::onExamChanged()
{
    if (leaderboard) {
        // This must come before fetchOnlineRanking below, because it forgets a pending ranking and
        // would otherwise discard the request just made for the new exam.
        leaderboard->forgetRankingForExamChange();
        leaderboard->updateOnlineLeaderboardTitle(QVariantMap());
    }
    refreshOnlineExerciseList();
    if (leaderboard && hooks.onlineMode && hooks.onlineMode())
        leaderboard->fetchOnlineRanking();
}

void OnlineLiveTestControls::refreshOnlineExerciseList()
{
    const bool online = hooks.onlineMode && hooks.onlineMode();
    if (!online || !cmb_online_exercise || !cmb_online_exam) {
        qDebug() << "[OnlineExerciseForensic] refresh skipped:"
                 << "online_exam_mode=" << online
                 << "cmb_online_exercise=" << (cmb_online_exercise != nullptr)
                 << "cmb_online_exam=" << (cmb_online_exam != nullptr);
        return;
    }
    const QString exam = selectedOnlineExam();
    const QString lang = language();
    qDebug() << "[OnlineExerciseForensic] ui_selected_exam:" << exam << "ui_selected_language:" << lang
             << "ui_selected_mode:"
             << "online_live";
    if (exam.isEmpty()) {
        qWarning() << "[OnlineExerciseForensic] combobox_will_show: disabled (empty exam)";
        cmb_online_exercise->clear();
        cmb_online_exercise->setEnabled(false);
        return;
    }
    if (onlineExerciseClient) {
        // The old client lives on until the event loop deletes it and may still emit. Its handlers
        // then find another client held and return, so an answer for the previous exam cannot fill
        // the list.
        onlineExerciseClient->deleteLater();
        onlineExerciseClient.clear();
    }
    cmb_online_exercise->clear();
    cmb_online_exercise->addItem(QString::fromLatin1(kLoadingExercises));
    cmb_online_exercise->setEnabled(false);
    auto *client = new OnlineSyncClient(page);
    // Held before the request goes out, so that the handlers recognise the reply however early it
    // comes.
    onlineExerciseClient = client;
    connect(client, &OnlineSyncClient::exercisesReceived, this, [this, client](const QVariantList &list) {
        if (onlineExerciseClient != client)
            return;
        qDebug() << "[OnlineExerciseForensic] exercisesReceived count:" << list.size();
        // Released before the list is applied, since applyOnlineExerciseList treats a client still
        // held as a running fetch and deletes it.
        onlineExerciseClient.clear();
        applyOnlineExerciseList(list);
    });
    connect(client, &OnlineSyncClient::exerciseListFetchFailed, this, [this, client](const QString &error) {
        if (onlineExerciseClient != client || !cmb_online_exercise)
            return;
        qWarning() << "[OnlineExerciseForensic] exerciseListFetchFailed error:" << error;
        cmb_online_exercise->clear();
        cmb_online_exercise->addItem(QString::fromLatin1(kNoExercises));
        cmb_online_exercise->setEnabled(false);
        onlineExerciseClient.clear();
    });
    client->fetchAvailableExercises(lang, exam);
}

// Replaces the selector's content with the titled entries of the list and keeps each whole map as
// item data for selectedOnlineExerciseData. Of three entries with one blank title, two are added
// and the selector is enabled; an empty list, or one with blank titles only, leaves it empty and
// disabled.
void OnlineLiveTestControls::applyOnlineExerciseList(const QVariantList &exercises)
{
    if (!cmb_online_exercise)
        return;
    // The list given now is the one shown: a fetch still under way is
    // dropped, so that its late answer cannot replace it.
    if (onlineExerciseClient) {
        onlineExerciseClient->deleteLater();
        onlineExerciseClient.clear();
    }
    cmb_online_exercise->clear();
    for (const QVariant &element : exercises) {
        const QVariantMap item = element.toMap();
        const QString title = item.value(QStringLiteral("title")).toString().trimmed();
        if (title.isEmpty())
            continue;
        cmb_online_exercise->addItem(title, item);
    }
    cmb_online_exercise->setEnabled(cmb_online_exercise->count() > 0);
}

void OnlineLiveTestControls::onStartTypingTestClicked()
{
    // A second press while a check is running is ignored, so one verification cannot lead to two
    // tests.
    if (onlineStartCheckClient)
        return;
    const QString exam = selectedOnlineExam();
    if (exam.isEmpty())
        return;
    // "Loading exercises...", "No exercises available" and an empty selector
    // carry no exercise: a test started now would have no passage.
    if (selectedOnlineExerciseData().isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Online Live Tests"), noExerciseMessage(),
                        QMessageBox::Ok, page);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    auto *client = new OnlineSyncClient(page);
    onlineStartCheckClient = client;
    connect(client, &OnlineSyncClient::onlineLiveStartVerificationSucceeded, this, [this, client] {
        if (onlineStartCheckClient != client)
            return;
        // Released before the signal, so that whoever handles it already sees startCheckPending()
        // as false and a new start is possible.
        onlineStartCheckClient.clear();
        emit startTypingTestRequested();
    });
    connect(client, &OnlineSyncClient::onlineLiveStartVerificationFailed, this,
            [this, client](const QString &) {
                // A failed check only releases the guard: no test is requested, and the button
                // works again.
                if (onlineStartCheckClient == client)
                    onlineStartCheckClient.clear();
            });
    // Only language and exam are verified; the chosen exercise is not part of the request.
    client->verifyOnlineLiveStart(language(), exam);
}
