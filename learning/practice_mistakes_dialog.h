#pragma once

#include "learning/mistake_words.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QStackedWidget;

// Two pages: the drill style, then the session length.
class PracticeMistakesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PracticeMistakesDialog(QWidget *parent = nullptr);

    DrillMode mode() const { return selectedMode; }
    int minutes() const { return selectedMinutes; }

    void goDuration(DrillMode mode);
    void selectDuration(int minutes);
    void acceptStart();
    void applyTheme();

    QStackedWidget *pageStack() const { return pages; }
    const QList<QPushButton *> &chips() const { return durationChips; }

private:
    QStackedWidget *pages = nullptr;
    QList<QPushButton *> durationChips;
    DrillMode selectedMode = LineByLine;
    int selectedMinutes = 1;
};

// After a test: a "Perfect!" box when there is nothing to practise, else the
// style and length choice and then the timed drill, all modal.
void openPracticeMistakesFlow(QWidget *parent, const MistakeWords &words);
