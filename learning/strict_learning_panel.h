#pragma once

#include "learning/learning_practice_metrics.h"
#include "learning/strict_learning_exercise.h"

#include <QChar>
#include <QElapsedTimer>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTextEdit;
class QTimer;
class TypingTickerStrip;
class VirtualKeyboardWidget;

// The strict learning mode: page 0 lists the built-in lessons of one language
// with a live preview; page 1 is the practice page, where the caret moves only
// on the right key, in Speed Goal, Accuracy Goal or Free Practice. The home
// screen places one panel in its Learning tab and drives it through the public
// operations below.
class StrictLearningPanel : public QWidget
{
    Q_OBJECT

public:
    enum Language { English = 0, Hindi = 1 };

    explicit StrictLearningPanel(QWidget *parent = nullptr);
    ~StrictLearningPanel() override;

    void showForLanguage(Language lang);
    void ensureDefaultExerciseSelection();
    void returnToExerciseListIfNeeded();
    QString currentPracticeHeaderTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    double practiceDurationSeconds() const;
    void evaluatePracticeSessionAsync(std::function<void(LearningPracticeMetrics)> onDone);

    // Read-only views of the attempt, for the screens and tests that watch it.
    Language currentLanguage() const { return language; }
    int currentCursorIndex() const { return cursorIndex; }
    QString currentReferenceText() const { return referenceText; }
    QString currentTypedText() const { return typedText; }
    bool isErrorActive() const { return errorActive; }
    bool isEvaluationPending() const { return evaluationPending; }
    bool isClockStarted() const { return clockStarted; }
    int currentAttemptCount() const { return attemptCount; }

signals:
    void focusModeChanged(bool active);
    void expectedCharacterChanged(QChar expected);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void openSelectedExercise();
    void backToExerciseList();
    void resetCurrentExercise();
    void applyPracticeModeUi();
    void onPracticeCountdownTick();

private:
    void buildUi();
    void startExercise(int index);
    void restartGoalTyping();
    void submitPracticeSession();
    void evaluateSpeedGoalAttempt();
    void evaluateAccuracyGoalAttempt();
    void evaluateFreePracticeSession();
    void scheduleGoalRestart();
    void appendAttemptRow(double achieved, double target, bool passed);
    void clearAttemptHistory();
    void showFreePracticeResultDialog(const QString &summary);

    void refreshExerciseList();
    void updateExercisePreview();
    void applyExerciseDisplayFonts();
    QString languageTitle() const;
    QString krutiDisplayTextFor(const QString &text) const;

    void renderPracticeText();
    void appendFreePracticeTextLoop();
    void completeExerciseIfDone();
    void emitExpectedCharacterHint();
    void updateAltKeyHelperLabel();
    void syncVirtualKeyboardVisibility();
    void resetAttemptState();

    void preparePracticeCountdown();
    void startPracticeCountdownOnFirstKeystroke();
    void updateTimeLeftLabel();
    void stopPracticeCountdown();

    bool shouldDeferKeyCaptureToFocusedWidget() const;
    void restorePracticeFocusIfNeeded();
    void syncPracticeKeyCapture();

    void syncSelectionScreenLayoutSizing();
    void fitAttemptHistoryTableHeight();
    void syncGoalModeBottomVisibility();
    void updateAttemptTableHeaders();

    bool isSpeedGoalMode() const;
    bool isAccuracyGoalMode() const;
    bool isFreePracticeMode() const;
    bool practicePageShowing() const;
    bool hasCurrentExercise() const;

    Language language = English;
    QVector<StrictLearningExercise> exercises;
    QStackedWidget *pageStack = nullptr;
    QListWidget *exerciseList = nullptr;
    QPushButton *startButton = nullptr;
    QLabel *listTitleLabel = nullptr;
    QTextEdit *previewText = nullptr;
    QLabel *practiceHeaderLabel = nullptr;
    QWidget *settingsBar = nullptr;
    QWidget *accuracySettings = nullptr;
    QWidget *timeSettings = nullptr;
    QWidget *speedSettings = nullptr;
    QLabel *targetAccuracyLabel = nullptr;
    QComboBox *targetAccuracyCombo = nullptr;
    QLabel *selectTimeLabel = nullptr;
    QComboBox *timeCombo = nullptr;
    QLabel *targetSpeedLabel = nullptr;
    QSpinBox *targetSpeedSpin = nullptr;
    QRadioButton *speedGoalRadio = nullptr;
    QRadioButton *accuracyGoalRadio = nullptr;
    QRadioButton *freePracticeRadio = nullptr;
    QLabel *timeLeftLabel = nullptr;
    TypingTickerStrip *tickerStrip = nullptr;
    QCheckBox *showKeyboardCheck = nullptr;
    VirtualKeyboardWidget *keyboard = nullptr;
    QWidget *freePracticeBottomHost = nullptr;
    QWidget *goalModeBottomHost = nullptr;
    QLabel *altKeyHelperLabel = nullptr;
    QLabel *finalAccuracyLabel = nullptr;
    QTableWidget *attemptHistoryTable = nullptr;
    QPushButton *freeRestartButton = nullptr;
    QPushButton *freeSubmitButton = nullptr;
    QPushButton *goalRestartButton = nullptr;
    QPushButton *goalSubmitButton = nullptr;
    QTimer *countdownTimer = nullptr;
    QTimer *errorFlashTimer = nullptr;
    QElapsedTimer elapsed;
    int currentExerciseIndex = -1;
    int cursorIndex = 0;
    QString referenceText;
    QString typedText;
    bool errorActive = false;
    int attemptCount = 0;
    bool evaluationPending = false;
    bool clockStarted = false;
    int secondsLeft = 0;
    bool keyCaptureInstalled = false;
    // Counts the attempts begun on the practice page. The automatic restart
    // after a failed goal attempt belongs to the attempt that failed: once a
    // newer attempt has begun (Restart, a mode change, another lesson), a
    // pending restart is dropped instead of wiping the new typing.
    quint64 attemptGeneration = 0;
};
