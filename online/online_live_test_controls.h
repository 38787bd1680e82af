#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class OnlineLeaderboard;
class OnlineSyncClient;
class QComboBox;
class QPushButton;
class QWidget;

// The exams of the online live tests, in the order of the exam selector.
QStringList onlineLiveTestExams();
// The exam and exercise selectors of the online live-test page.
QComboBox *buildOnlineExamCombo(QWidget *parent);
QComboBox *buildOnlineExerciseCombo(QWidget *parent);
// The width at which a styled selector shows the page's own texts whole (the
// exams, "Loading exercises...", "No exercises available"); an exercise
// title of the service's that is longer is shortened with an ellipsis.
int onlineSelectorWidth(QComboBox *combo);
// "Start Live Test".
QPushButton *buildOnlineStartButton(QWidget *parent);

// What the online live-test page does with its selectors and its start
// button: the exercise list of the selected exam and language, and the
// live-start verification. At most one list request and one start check are
// pending; a reply from a client no longer held is ignored.
class OnlineLiveTestControls : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<bool()> onlineMode;      // the page shows the online live test
        std::function<bool()> englishSelected; // else Hindi
    };

    // page owns this object and its clients; leaderboard may be null.
    OnlineLiveTestControls(QWidget *page, QComboBox *examCombo, QComboBox *exerciseCombo,
                           QPushButton *startButton, OnlineLeaderboard *leaderboard, Hooks hooks);

    void refreshOnlineExerciseList();
    void applyOnlineExerciseList(const QVariantList &exercises);
    // The online half of the start button.
    void onStartTypingTestClicked();

    QString selectedOnlineExam() const;
    QVariantMap selectedOnlineExerciseData() const;
    bool exerciseListPending() const { return !onlineExerciseClient.isNull(); }
    bool startCheckPending() const { return !onlineStartCheckClient.isNull(); }

    // Shown when Start is pressed with no exercise to type.
    static QString noExerciseMessage();

signals:
    void startTypingTestRequested();

private:
    void onExamChanged();
    QString language() const;

    QWidget *page;
    QComboBox *cmb_online_exam;
    QComboBox *cmb_online_exercise;
    QPushButton *onlineStartButton;
    OnlineLeaderboard *leaderboard;
    Hooks hooks;
    QPointer<OnlineSyncClient> onlineExerciseClient;
    QPointer<OnlineSyncClient> onlineStartCheckClient;
};
