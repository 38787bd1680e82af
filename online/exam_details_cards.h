#pragma once

#include <QSizePolicy>
#include <QString>

// The exam details page's side margins; narrower where the online page
// needs the room (a 1024 px screen).
constexpr int kPageSideMargin = 32;
constexpr int kNarrowPageSideMargin = 16;

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The card pieces that both middle pages of the exam details page are built
// from: a transparent wrapper that carries a card and its floating step
// badge, the green card look, the card headers, the language card and the
// segment buttons.

struct CardOuterWrapper
{
    QWidget *wrapper;
    QVBoxLayout *layout;
};

struct LanguageSelectorCard
{
    QWidget *wrapper;
    QFrame *card;
    QPushButton *englishButton;
    QPushButton *hindiButton;
    QLabel *badge;
};

// Its layout leaves 27 pixels above and left of the card, so that a 54x54
// badge at (0, 0) sits centred on the card's top-left corner.
CardOuterWrapper makeCardOuterWrapper(QWidget *parent, const QString &name, QSizePolicy::Policy h,
                                      QSizePolicy::Policy v);
QLabel *makeFloatingCardBadge(const QString &text, QWidget *parent);
void applyCardGreenStyle(QFrame *frame);
void applyCardSettingsStyle(QFrame *frame);
QWidget *makeCardHeaderRow(const QString &title, const QString &icon, QWidget *parent);
QWidget *makeOnlineSelectorCardHeader(const QString &title, QWidget *parent);
// compact: the narrower card of the online page's right column.
LanguageSelectorCard makeLanguageSelectorCard(QWidget *parent, const QString &wrapperName,
                                              const QString &badgeText, bool compact);
void refreshSettingsGroupBoxLayout(QGroupBox *box);

// A flat button of a two-part segment control and its look.
QPushButton *makeExamDetailsSegment(const QString &text, const QString &name, QWidget *parent);
QString examDetailsSegmentStyle(bool active, bool left);
