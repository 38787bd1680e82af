/*
 * Runs the built-in typing lessons: a list page with a preview, and a practice page where only the
 * right next character moves the caret. Opening a lesson copies its text, resets the attempt and
 * switches the page; keys then reach keyPressEvent directly or through an application-wide event
 * filter. The end of the text submits the attempt in the two goal modes and appends the lesson
 * again in free practice. Evaluation runs on a worker thread while evaluationPending blocks
 * typing. attemptGeneration grows with each reset, so a delayed restart can tell that its attempt
 * is over.
 */
#include "learning/strict_learning_panel.h"

#include "foundation/ui/keyloom_fonts.h"
#include "learning/kruti_alt_code_helpers.h"
#include "learning/strict_learning_exercises.h"
#include "learning/typing_ticker_strip.h"
#include "learning/virtual_keyboard_widget.h"
#include "platform/ui/alt_code_composer.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace {

constexpr int kGoalRestartDelayMs = 600;
constexpr int kErrorFlashMs = 130;

// Tells whether a lesson needs more than plain letter keys; the keyboard box starts unchecked
// then. One alt-code word or one marker is enough: English Exercise 10 counts because of its
// closing full stop. Despite the name it is asked for lessons of both languages. Blank text gives
// false.
bool isHindiAltOrSpecialExerciseText(const QString &s)
{
    if (s.trimmed().isEmpty())
        return false;
    const QStringList parts = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (hindi_word_contains_alt_code(part))
            return true;
    }
    static const QString kSpecialMarkers = QStringLiteral("[]/+#+@!%&_-.<>():");
    for (const QChar ch : s) {
        if (kSpecialMarkers.contains(ch))
            return true;
    }
    return false;
}

QString hindiLearningPreviewHtml(const QString &d)
{
    if (d.isEmpty())
        return QString();
    // The first character is marked as the one to type first. The text is split before it is
    // escaped, so the escape for a character such as < is never cut in two.
    return QStringLiteral("<span style=\"color:#DC2626;font-weight:700;\">%1</span>"
                          "<span style=\"color:#374151;\">%2</span>")
        .arg(d.left(1).toHtmlEscaped(), d.mid(1).toHtmlEscaped());
}

// These widgets need the keyboard for themselves, so key capture and focus recovery leave them
// alone. A null widget gives false.
bool isDeferringFocusWidget(const QWidget *w)
{
    return w && (qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w) ||
                 qobject_cast<const QLineEdit *>(w));
}

} // namespace

StrictLearningPanel::StrictLearningPanel(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    hide();
    // Alt-code characters of the Hindi lessons are typed with Alt + keypad digits.
    keyloomInstallAltCodeComposer();

    countdownTimer = new QTimer(this);
    countdownTimer->setInterval(1000);
    connect(countdownTimer, &QTimer::timeout, this, &StrictLearningPanel::onPracticeCountdownTick);

    errorFlashTimer = new QTimer(this);
    errorFlashTimer->setSingleShot(true);
    errorFlashTimer->setInterval(kErrorFlashMs);
    connect(errorFlashTimer, &QTimer::timeout, this, [this] {
        // errorActive has to fall before the redraw, because renderPracticeText repaints a still
        // caret only when that flag differs from the ticker's.
        errorActive = false;
        renderPracticeText();
    });

    buildUi();
}

StrictLearningPanel::~StrictLearningPanel()
{
    if (keyCaptureInstalled && qApp)
        qApp->removeEventFilter(this);
}

// --- Mode queries ---------------------------------------------------------

bool StrictLearningPanel::isSpeedGoalMode() const
{
    // The checked radio button is the only record of the mode. Before the buttons exist all three
    // mode queries give false.
    return speedGoalRadio && speedGoalRadio->isChecked();
}

bool StrictLearningPanel::isAccuracyGoalMode() const
{
    return accuracyGoalRadio && accuracyGoalRadio->isChecked();
}

bool StrictLearningPanel::isFreePracticeMode() const
{
    return freePracticeRadio && freePracticeRadio->isChecked();
}

bool StrictLearningPanel::practicePageShowing() const
{
    return pageStack && pageStack->currentIndex() == 1;
}

bool StrictLearningPanel::hasCurrentExercise() const
{
    return currentExerciseIndex >= 0 && currentExerciseIndex < exercises.size();
}

// --- Language and list page -----------------------------------------------

void StrictLearningPanel::showForLanguage(Language lang)
{
    qDebug() << "[StrictLearningPanel] showForLanguage enter," << (lang == Hindi ? "Hindi" : "English");
    language = lang;
    if (keyboard)
        keyboard->setLanguage(lang == Hindi ? QStringLiteral("Hindi") : QStringLiteral("English"));
    exercises = strictLearningExercises(lang);
    qDebug() << "[StrictLearningPanel] showForLanguage loaded" << exercises.size() << "exercises";
    if (listTitleLabel) {
        // The ranges are written into the titles, so they must follow the lengths of the built-in
        // lesson lists.
        listTitleLabel->setText(lang == Hindi ? QStringLiteral("Learn Hindi Exercises (1-19)")
                                              : QStringLiteral("Learn English Exercises (1-14)"));
    }
    refreshExerciseList();
    applyExerciseDisplayFonts();
    if (pageStack)
        pageStack->setCurrentIndex(0);
    syncSelectionScreenLayoutSizing();
    emit focusModeChanged(false);
    show();
    const auto selectOrPreview = [this] {
        if (exerciseList && exerciseList->count() > 0)
            ensureDefaultExerciseSelection();
        else
            updateExercisePreview();
    };
    selectOrPreview();
    // Once more when the panel is really visible, so that the list gets the focus.
    QTimer::singleShot(0, this, selectOrPreview);
    qDebug() << "[StrictLearningPanel] showForLanguage exit";
}

void StrictLearningPanel::refreshExerciseList()
{
    if (!exerciseList)
        return;
    exerciseList->clear();
    for (int i = 0; i < exercises.size(); ++i)
        exerciseList->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(exercises.at(i).name));
    if (exerciseList->count() > 0)
        ensureDefaultExerciseSelection();
    else
        updateExercisePreview();
}

// Goes back to the first lesson on each call, whatever was selected before. The list takes the
// focus only while the panel is visible on the list page, so a call during practice does not pull
// the keyboard away.
void StrictLearningPanel::ensureDefaultExerciseSelection()
{
    if (!exerciseList || exerciseList->count() == 0) {
        updateExercisePreview();
        return;
    }
    QListWidgetItem *first = exerciseList->item(0);
    exerciseList->setCurrentItem(first, QItemSelectionModel::ClearAndSelect);
    first->setSelected(true);
    exerciseList->setCurrentRow(0);
    updateExercisePreview();
    if (isVisible() && pageStack && pageStack->currentIndex() == 0)
        exerciseList->setFocus(Qt::OtherFocusReason);
}

void StrictLearningPanel::returnToExerciseListIfNeeded()
{
    if (pageStack && pageStack->currentIndex() != 0)
        backToExerciseList();
}

QString StrictLearningPanel::currentPracticeHeaderTitle() const
{
    return practiceHeaderLabel ? practiceHeaderLabel->text().trimmed() : QString();
}

void StrictLearningPanel::updateExercisePreview()
{
    if (!previewText || !exerciseList)
        return;
    const int row = exerciseList->currentRow();
    if (row < 0 || row >= exercises.size()) {
        previewText->clear();
        return;
    }
    const QString t = exercises.at(row).text.trimmed();
    if (t.isEmpty())
        previewText->setPlainText(QStringLiteral("Preview unavailable."));
    else if (language == Hindi)
        previewText->setHtml(hindiLearningPreviewHtml(kruti_reference_text_for_display(t, true)));
    else
        previewText->setPlainText(t);
}

void StrictLearningPanel::openSelectedExercise()
{
    if (!exerciseList)
        return;
    const int row = exerciseList->currentRow();
    if (row >= 0 && row < exercises.size() && !exercises.at(row).text.trimmed().isEmpty())
        startExercise(row);
}

QString StrictLearningPanel::languageTitle() const
{
    return language == Hindi ? QStringLiteral("Learn Hindi") : QStringLiteral("Learn English");
}

QString StrictLearningPanel::krutiDisplayTextFor(const QString &text) const
{
    return language == Hindi ? kruti_reference_text_for_display(text, true) : text;
}

void StrictLearningPanel::applyExerciseDisplayFonts()
{
    if (previewText) {
        if (language == Hindi) {
            keyloom_load_embedded_fonts_once();
            QFont font(app_font_hindi(), 28);
            font.setWeight(QFont::Bold);
            font.setHintingPreference(QFont::PreferFullHinting);
            font.setStyleStrategy(QFont::PreferAntialias);
            previewText->setFont(font);
        } else {
            QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
            font.setPointSize(16);
            previewText->setFont(font);
        }
    }
    const bool hindi = language == Hindi;
    // The heights and the cached measurements depend on the script, so they are redone only when
    // it changes. The frame stays 4 pixels taller than the ticker in both cases: 122 around 118,
    // 108 around 104.
    if (tickerStrip && tickerStrip->hindiMode != hindi) {
        tickerStrip->hindiMode = hindi;
        const int tickerHeight = hindi ? 118 : 104;
        tickerStrip->setMinimumHeight(tickerHeight);
        tickerStrip->setMaximumHeight(tickerHeight);
        if (QWidget *frame = tickerStrip->parentWidget()) {
            const int frameHeight = hindi ? 122 : 108;
            frame->setMinimumHeight(frameHeight);
            frame->setMaximumHeight(frameHeight);
        }
        tickerStrip->metricsDirty = true;
        tickerStrip->recomputePrefixWidth(tickerStrip->caretIndex);
        tickerStrip->update();
    }
    updateAltKeyHelperLabel();
}

// --- Starting, restarting, leaving ------------------------------------------

void StrictLearningPanel::resetAttemptState()
{
    // currentExerciseIndex must be valid before a new attempt begins, since exercises.at() does
    // not tolerate another index. The new generation number makes a restart still waiting for the
    // old attempt do nothing.
    ++attemptGeneration;
    cursorIndex = 0;
    evaluationPending = false;
    clockStarted = false;
    referenceText = exercises.at(currentExerciseIndex).text;
    typedText = QString();
    // Wrong keys are stored as well, so the typed text can outgrow the lesson. Room for eight
    // times its length, at least 256 characters, keeps ordinary typing from reallocating: a
    // 50-character lesson gets 400.
    typedText.reserve(std::max(256, 8 * int(referenceText.size())));
    errorActive = false;
    errorFlashTimer->stop();
}

// The order matters. The index is set before resetAttemptState, which reads the lesson through it.
// The page is switched before the text is rendered and the keys are captured, because both the
// expected-character hint and the capture test whether the practice page shows.
void StrictLearningPanel::startExercise(int index)
{
    if (index < 0 || index >= exercises.size())
        return;
    stopPracticeCountdown();
    clearAttemptHistory();
    currentExerciseIndex = index;
    resetAttemptState();
    if (practiceHeaderLabel)
        practiceHeaderLabel->setText(
            QStringLiteral("%1 - %2").arg(languageTitle(), exercises.at(index).name));
    if (finalAccuracyLabel) {
        finalAccuracyLabel->clear();
        finalAccuracyLabel->hide();
    }
    if (showKeyboardCheck)
        showKeyboardCheck->setChecked(!isHindiAltOrSpecialExerciseText(referenceText));
    applyPracticeModeUi();
    preparePracticeCountdown();
    applyExerciseDisplayFonts();
    if (tickerStrip)
        tickerStrip->syncReferenceText(krutiDisplayTextFor(referenceText));
    if (pageStack)
        pageStack->setCurrentIndex(1);
    renderPracticeText();
    syncVirtualKeyboardVisibility();
    emit focusModeChanged(true);
    syncPracticeKeyCapture();
    setFocus(Qt::OtherFocusReason);
}

// Starts over after a failed goal attempt. Unlike resetCurrentExercise it keeps the attempt
// history, so the table goes on growing from try to try, and it leaves the keyboard box as it is.
void StrictLearningPanel::restartGoalTyping()
{
    if (currentExerciseIndex < 0 || currentExerciseIndex >= exercises.size())
        return;
    resetAttemptState();
    if (finalAccuracyLabel) {
        finalAccuracyLabel->clear();
        finalAccuracyLabel->hide();
    }
    preparePracticeCountdown();
    if (tickerStrip)
        tickerStrip->syncReferenceText(krutiDisplayTextFor(referenceText));
    renderPracticeText();
    setFocus(Qt::OtherFocusReason);
}

void StrictLearningPanel::resetCurrentExercise()
{
    if (currentExerciseIndex < 0 || currentExerciseIndex >= exercises.size())
        return;
    stopPracticeCountdown();
    clearAttemptHistory();
    resetAttemptState();
    if (finalAccuracyLabel) {
        finalAccuracyLabel->clear();
        finalAccuracyLabel->hide();
    }
    if (showKeyboardCheck)
        showKeyboardCheck->setChecked(!isHindiAltOrSpecialExerciseText(referenceText));
    preparePracticeCountdown();
    if (tickerStrip)
        tickerStrip->syncReferenceText(krutiDisplayTextFor(referenceText));
    renderPracticeText();
    syncVirtualKeyboardVisibility();
    setFocus(Qt::OtherFocusReason);
}

// Leaving raises attemptGeneration, so a goal restart still waiting is dropped.
// currentExerciseIndex keeps its value, which is why key handling asks for the practice page as
// well as the index. The capture is synced after the page switch, since it removes the filter only
// when the practice page no longer shows.
void StrictLearningPanel::backToExerciseList()
{
    stopPracticeCountdown();
    clearAttemptHistory();
    ++attemptGeneration;
    evaluationPending = false;
    clockStarted = false;
    if (altKeyHelperLabel) {
        altKeyHelperLabel->clear();
        altKeyHelperLabel->hide();
    }
    if (pageStack)
        pageStack->setCurrentIndex(0);
    emit focusModeChanged(false);
    syncPracticeKeyCapture();
    setFocus(Qt::OtherFocusReason);
}

// --- Keystrokes --------------------------------------------------------------

void StrictLearningPanel::keyPressEvent(QKeyEvent *event)
{
    if (!event)
        return;
    if (!practicePageShowing() || currentExerciseIndex < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Keys are taken and thrown away while an attempt is evaluated or waits for its restart, so
    // they neither change it nor reach another widget.
    if (evaluationPending) {
        event->accept();
        return;
    }
    if (cursorIndex >= referenceText.size()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // These keys have no effect in a lesson: Tab would otherwise move the focus, and Backspace
    // cannot take back a typed character.
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
        event->accept();
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const QChar ch = text.at(0);
    const QChar expected = referenceText.at(cursorIndex);
    startPracticeCountdownOnFirstKeystroke();
    // Each typed character is recorded, right or wrong, while only a match moves cursorIndex.
    // Typing "adxd" for "add" leaves the cursor at 3 and four characters in typedText, so the
    // evaluation sees the mistake.
    typedText.append(ch);
    if (ch == expected) {
        errorActive = false;
        ++cursorIndex;
        errorFlashTimer->stop();
        renderPracticeText();
    } else {
        errorActive = true;
        errorFlashTimer->start(kErrorFlashMs);
        renderPracticeText();
        if (keyboard && keyboard->isVisible())
            keyboard->flashIncorrectKey(ch);
    }
    completeExerciseIfDone();
    event->accept();
}

// Goal modes submit at the last character; free practice does not end there and gets another copy
// of the lesson instead.
void StrictLearningPanel::completeExerciseIfDone()
{
    if (cursorIndex < referenceText.size())
        return;
    if (isSpeedGoalMode() || isAccuracyGoalMode())
        submitPracticeSession();
    else if (isFreePracticeMode() && !evaluationPending)
        appendFreePracticeTextLoop();
}

void StrictLearningPanel::appendFreePracticeTextLoop()
{
    if (!hasCurrentExercise())
        return;
    // The cursor stands just past the old end, so the new space is the next expected character.
    // After "abc" it is 3, and "abc abc" has the space at index 3.
    referenceText += QLatin1Char(' ') + exercises.at(currentExerciseIndex).text;
    if (tickerStrip)
        tickerStrip->syncReferenceText(krutiDisplayTextFor(referenceText));
    renderPracticeText();
}

// --- Rendering ---------------------------------------------------------------

void StrictLearningPanel::renderPracticeText()
{
    if (!tickerStrip)
        return;
    TypingTickerStrip &t = *tickerStrip;
    if (!hasCurrentExercise()) {
        t.text.clear();
        t.caretIndex = 0;
        t.errorActive = false;
        t.scrollOffset = 0;
        t.prefixWidth = 0;
        t.update();
        const bool valid = practicePageShowing() && cursorIndex >= 0 && cursorIndex < referenceText.size();
        emit expectedCharacterChanged(valid ? referenceText.at(cursorIndex) : QChar());
        return;
    }
    const int c = std::clamp(cursorIndex, 0, int(t.text.size()));
    const int old = t.caretIndex;
    // A single step forward adds the width of the character just passed, so a keystroke does not
    // measure the whole prefix again: from 4 to 5 only the character at index 4 is measured. Any
    // other move, such as a reset to 0, recomputes the width.
    if (c != old) {
        if (c == old + 1 && old < t.text.size()) {
            t.ensureMetrics();
            t.prefixWidth += t.metrics.horizontalAdvance(t.text.at(old));
        } else {
            t.recomputePrefixWidth(c);
        }
    } else if (errorActive == t.errorActive) {
        // Nothing to repaint, but the expected character may still have changed, as when free
        // practice has just appended the lesson again.
        updateAltKeyHelperLabel();
        emitExpectedCharacterHint();
        return;
    }
    t.caretIndex = c;
    t.errorActive = errorActive;
    t.ensureOffsetForCaret();
    t.update();
    updateAltKeyHelperLabel();
    emitExpectedCharacterHint();
}

void StrictLearningPanel::emitExpectedCharacterHint()
{
    // A null QChar tells the receivers that no character is expected, which is the case off the
    // practice page and past the end of the text.
    const bool valid = practicePageShowing() && cursorIndex >= 0 && cursorIndex < referenceText.size();
    emit expectedCharacterChanged(valid ? referenceText.at(cursorIndex) : QChar());
}

void StrictLearningPanel::updateAltKeyHelperLabel()
{
    if (!altKeyHelperLabel)
        return;
    if (language == Hindi && practicePageShowing() && currentExerciseIndex >= 0 && !evaluationPending &&
        cursorIndex < referenceText.size()) {
        const QString h = kruti_alt_key_helper_html(referenceText.at(cursorIndex));
        if (!h.isEmpty()) {
            altKeyHelperLabel->setTextFormat(Qt::RichText);
            altKeyHelperLabel->setText(h);
            altKeyHelperLabel->show();
            return;
        }
    }
    altKeyHelperLabel->clear();
    altKeyHelperLabel->hide();
}

// The bottom area and the box belong to free practice; the keyboard also needs the box checked. A
// keyboard that comes into view is sent the current character instead of waiting for the next
// keystroke.
void StrictLearningPanel::syncVirtualKeyboardVisibility()
{
    const bool f = isFreePracticeMode();
    if (freePracticeBottomHost)
        freePracticeBottomHost->setVisible(f);
    if (showKeyboardCheck)
        showKeyboardCheck->setVisible(f);
    if (!keyboard)
        return;
    const bool show = f && showKeyboardCheck && showKeyboardCheck->isChecked();
    keyboard->setVisible(show);
    if (show)
        emitExpectedCharacterHint();
    else
        keyboard->clearHighlights();
}

// --- Modes and countdown -----------------------------------------------------

void StrictLearningPanel::applyPracticeModeUi()
{
    if (!settingsBar)
        return;
    const bool speed = isSpeedGoalMode();
    const bool accuracy = isAccuracyGoalMode();
    const bool free = isFreePracticeMode();
    clearAttemptHistory();
    // A mode change in mid-practice drops the running clock, the evaluation lock and any waiting
    // restart; the next keystroke starts a new clock.
    if (practicePageShowing()) {
        stopPracticeCountdown();
        ++attemptGeneration;
        evaluationPending = false;
        clockStarted = false;
        preparePracticeCountdown();
    }
    if (accuracySettings)
        accuracySettings->setVisible(accuracy);
    if (timeSettings)
        timeSettings->setVisible(!free);
    if (speedSettings)
        speedSettings->setVisible(speed);
    updateAttemptTableHeaders();
    syncVirtualKeyboardVisibility();
    syncGoalModeBottomVisibility();
}

void StrictLearningPanel::preparePracticeCountdown()
{
    stopPracticeCountdown();
    secondsLeft = 0;
    if (isSpeedGoalMode() && timeCombo)
        secondsLeft = timeCombo->currentData().toInt() * 60;
    updateTimeLeftLabel();
}

// A wrong first key starts the clock too, as this runs before the key is compared. The elapsed
// clock serves all modes, the countdown only the speed goal. The length is read from the combo
// again, so 2 minutes chosen after the lesson opened still give 120 seconds.
void StrictLearningPanel::startPracticeCountdownOnFirstKeystroke()
{
    if (clockStarted || evaluationPending)
        return;
    clockStarted = true;
    elapsed.start();
    if (isSpeedGoalMode() && timeCombo) {
        secondsLeft = timeCombo->currentData().toInt() * 60;
        updateTimeLeftLabel();
        countdownTimer->start();
    }
}

void StrictLearningPanel::onPracticeCountdownTick()
{
    if (!clockStarted || evaluationPending)
        return;
    secondsLeft = std::max(0, secondsLeft - 1);
    updateTimeLeftLabel();
    if (secondsLeft == 0) {
        stopPracticeCountdown();
        submitPracticeSession();
    }
}

void StrictLearningPanel::updateTimeLeftLabel()
{
    if (!timeLeftLabel)
        return;
    const auto format = [](int minutes, int seconds) {
        return QStringLiteral("Time Left: %1:%2")
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(seconds, 2, 10, QLatin1Char('0'));
    };
    // Before the first key the label shows the chosen length, then the seconds left: 2 minutes
    // reads 02:00 and 75 seconds 01:15.
    if (isSpeedGoalMode() && clockStarted) {
        const int s = std::max(0, secondsLeft);
        timeLeftLabel->setText(format(s / 60, s % 60));
    } else if (isSpeedGoalMode()) {
        timeLeftLabel->setText(format(timeCombo ? timeCombo->currentData().toInt() : 0, 0));
    } else {
        timeLeftLabel->setText(QStringLiteral("Time Left: --:--"));
    }
}

void StrictLearningPanel::stopPracticeCountdown()
{
    if (countdownTimer)
        countdownTimer->stop();
}

// --- Submission, evaluation, history -----------------------------------------

double StrictLearningPanel::practiceDurationSeconds() const
{
    // Milliseconds become seconds, 12500 giving 12.5. The floor of 0.01 keeps the duration above
    // zero for speed figures, which divide by time.
    if (clockStarted && elapsed.isValid())
        return std::max(0.01, elapsed.elapsed() / 1000.0);
    return 0.01;
}

// Takes copies of both texts and the time on the calling thread, so typing or a reset cannot
// change what the worker reads. onDone runs back on the panel's thread, because the panel is the
// receiver of the connection, and does not run if the panel is gone by then.
void StrictLearningPanel::evaluatePracticeSessionAsync(std::function<void(LearningPracticeMetrics)> onDone)
{
    const QString reference = referenceText;
    const QString typed = typedText;
    const double seconds = practiceDurationSeconds();
    auto *watcher = new QFutureWatcher<LearningPracticeMetrics>(this);
    connect(watcher, &QFutureWatcher<LearningPracticeMetrics>::finished, this, [watcher, onDone] {
        const LearningPracticeMetrics m = watcher->future().result();
        watcher->deleteLater();
        if (onDone)
            onDone(m);
    });
    // The future is set after the connection, so a quick result cannot finish unnoticed.
    watcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), computePracticeMetrics, reference, typed, seconds));
}

void StrictLearningPanel::submitPracticeSession()
{
    if (evaluationPending || currentExerciseIndex < 0)
        return;
    if (isSpeedGoalMode())
        evaluateSpeedGoalAttempt();
    else if (isAccuracyGoalMode())
        evaluateAccuracyGoalAttempt();
    else if (isFreePracticeMode())
        evaluateFreePracticeSession();
}

void StrictLearningPanel::scheduleGoalRestart()
{
    const quint64 generation = attemptGeneration;
    QTimer::singleShot(kGoalRestartDelayMs, this, [this, generation] {
        // A Restart, a mode change or another lesson since the failure began a
        // newer attempt; restarting now would wipe what the student typed.
        if (generation == attemptGeneration)
            restartGoalTyping();
    });
}

void StrictLearningPanel::evaluateSpeedGoalAttempt()
{
    if (!isSpeedGoalMode() || evaluationPending || currentExerciseIndex < 0)
        return;
    // Blocks further typing and a second submission. The callback itself does not clear it: after
    // a miss the restart does, and after a pass it stays until a reset, a mode change or the way
    // back to the list.
    evaluationPending = true;
    stopPracticeCountdown();
    const double target = targetSpeedSpin ? double(targetSpeedSpin->value()) : 0.0;
    const quint64 generation = attemptGeneration;
    evaluatePracticeSessionAsync([this, target, generation](LearningPracticeMetrics m) {
        const bool passed = m.netWpm >= target;
        appendAttemptRow(m.netWpm, target, passed);
        if (!passed && generation == attemptGeneration)
            scheduleGoalRestart();
    });
}

void StrictLearningPanel::evaluateAccuracyGoalAttempt()
{
    if (!isAccuracyGoalMode() || evaluationPending || currentExerciseIndex < 0)
        return;
    evaluationPending = true;
    const double target = targetAccuracyCombo ? double(targetAccuracyCombo->currentData().toInt()) : 0.0;
    const quint64 generation = attemptGeneration;
    evaluatePracticeSessionAsync([this, target, generation](LearningPracticeMetrics m) {
        const bool passed = m.accuracy >= target;
        appendAttemptRow(m.accuracy, target, passed);
        if (!passed) {
            if (generation == attemptGeneration)
                scheduleGoalRestart();
            return;
        }
        if (finalAccuracyLabel) {
            finalAccuracyLabel->setText(
                QStringLiteral("Final Accuracy (Method 1): %1%").arg(m.accuracy, 0, 'f', 2));
            finalAccuracyLabel->show();
        }
    });
}

// Reaching the end of the text does not lead here, since free practice appends the lesson again
// instead of submitting. No target or generation is captured, as nothing is compared or restarted.
void StrictLearningPanel::evaluateFreePracticeSession()
{
    if (!isFreePracticeMode() || evaluationPending || currentExerciseIndex < 0)
        return;
    evaluationPending = true;
    stopPracticeCountdown();
    evaluatePracticeSessionAsync([this](LearningPracticeMetrics m) {
        const QString summary = QStringLiteral("Net Speed: %1 WPM | Gross Speed: %2 WPM | Accuracy: %3% | "
                                               "Errors: %4")
                                    .arg(m.netWpm, 0, 'f', 2)
                                    .arg(m.grossWpm, 0, 'f', 2)
                                    .arg(m.accuracy, 0, 'f', 2)
                                    .arg(m.errors);
        showFreePracticeResultDialog(summary);
    });
}

// --- Key capture and focus ---------------------------------------------------

bool StrictLearningPanel::shouldDeferKeyCaptureToFocusedWidget() const
{
    if (QApplication::activeModalWidget())
        return true;
    return isDeferringFocusWidget(QApplication::focusWidget());
}

bool StrictLearningPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the keys of the whole application, so it takes only those typed while the
    // practice page shows, no modal window or input field has the keyboard, and the alt-code
    // composer does not claim them.
    if (event->type() == QEvent::KeyPress && isVisible() && practicePageShowing() &&
        currentExerciseIndex >= 0 && !QApplication::activeModalWidget() &&
        !shouldDeferKeyCaptureToFocusedWidget() && !KeyloomAltCodeComposer::claimsEvent(event)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ignored first, so that isAccepted() afterwards tells whether keyPressEvent really used
        // the key. A used key ends here and does not reach the focused widget, where it might
        // press a button; an unused one goes on.
        key->ignore();
        keyPressEvent(key);
        if (key->isAccepted())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Matches the filter to what is on screen and may be called repeatedly: keyCaptureInstalled keeps
// it from being installed or removed twice. Off the practice page the filter has to go, as it
// would keep looking at keys meant for other widgets.
void StrictLearningPanel::syncPracticeKeyCapture()
{
    if (isVisible() && practicePageShowing()) {
        if (keyCaptureInstalled) {
            restorePracticeFocusIfNeeded();
            return;
        }
        qApp->installEventFilter(this);
        keyCaptureInstalled = true;
        if (isVisible() && practicePageShowing() && !QApplication::activeModalWidget() &&
            !shouldDeferKeyCaptureToFocusedWidget() && QApplication::focusWidget() != this)
            setFocus(Qt::OtherFocusReason);
        return;
    }
    if (keyCaptureInstalled) {
        qApp->removeEventFilter(this);
        keyCaptureInstalled = false;
    }
}

void StrictLearningPanel::restorePracticeFocusIfNeeded()
{
    if (!isVisible() || !practicePageShowing() || QApplication::activeModalWidget())
        return;
    QWidget *focus = QApplication::focusWidget();
    if (isDeferringFocusWidget(focus) || focus == this)
        return;
    setFocus(Qt::OtherFocusReason);
}

void StrictLearningPanel::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (!isVisible() || !practicePageShowing())
        return;
    // The check waits for the event loop, when the new focus widget is known. The focus comes back
    // to the panel unless a modal window or an input field took it.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && practicePageShowing() && !QApplication::activeModalWidget() &&
            !shouldDeferKeyCaptureToFocusedWidget() && QApplication::focusWidget() != this)
            setFocus(Qt::OtherFocusReason);
    });
}

void StrictLearningPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncPracticeKeyCapture();
}

void StrictLearningPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // isVisible() is already false here, so the sync takes the filter off.
    syncPracticeKeyCapture();
}
