/*
 * Builds and styles the widgets of a page of cards: two-part switches, cards with a round badge
 * over one corner, header rows and settings boxes. makeLanguageSelectorCard shows how the parts
 * fit: a transparent wrapper leaves room for the badge, the framed card goes into its layout, and
 * the badge is placed on top by hand. The builders hand back plain pointers to widgets that belong
 * to their Qt parents. No signals are connected here, so reacting to clicks and restyling the
 * switch is up to the caller.
 */
#include "online/exam_details_cards.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QVBoxLayout>

// Builds the style of one half of a two-part switch. The corner part must follow the colour part:
// its "border-right: none" overrides the full border set just before, so the left half has no
// right edge and the two halves share a single dividing line.
QString examDetailsSegmentStyle(bool active, bool left)
{
    const QString colours = active
                                ? QStringLiteral("background-color: #3B82F6; color: white; border: 1px solid "
                                                 "#3B82F6;")
                                : QStringLiteral("background-color: transparent; color: black; border: 1px "
                                                 "solid #000000;");
    const QString corners =
        left ? QStringLiteral(
                   "border-right: none; border-top-left-radius: 5px; border-bottom-left-radius: 5px; "
                   "border-top-right-radius: 0px; border-bottom-right-radius: 0px;")
             : QStringLiteral("border-top-left-radius: 0px; border-bottom-left-radius: 0px; "
                              "border-top-right-radius: 5px; border-bottom-right-radius: 5px;");
    return QStringLiteral("QPushButton { %1 %2 padding: 6px 14px; font-size: 10pt; font-weight: 600; "
                          "min-height: 28px; }")
        .arg(colours, corners);
}

// The button comes without a segment style, since that depends on which half is active; the caller
// sets it with examDetailsSegmentStyle. A click leaves the keyboard focus where it was.
QPushButton *makeExamDetailsSegment(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

CardOuterWrapper makeCardOuterWrapper(QWidget *parent, const QString &name, QSizePolicy::Policy h,
                                      QSizePolicy::Policy v)
{
    auto *wrapper = new QWidget(parent);
    wrapper->setObjectName(name);
    // A sheet without a selector also reaches the child widgets, so the card and the badge bring
    // their own colours and borders.
    wrapper->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    wrapper->setSizePolicy(h, v);
    auto *layout = new QVBoxLayout(wrapper);
    // The left and top margins are half of the 54 pixel badge. The badge sits at 0,0 of the
    // wrapper, so its centre falls on 27,27, exactly the card's top-left corner.
    layout->setContentsMargins(27, 27, 0, 0);
    layout->setSpacing(0);
    return {wrapper, layout};
}

// Makes a circle, as the radius of 27 is half of the fixed side. The badge is in no layout and
// keeps its place at the parent's origin.
QLabel *makeFloatingCardBadge(const QString &text, QWidget *parent)
{
    auto *badge = new QLabel(text, parent);
    badge->setObjectName(QStringLiteral("examDetailsCardBadge"));
    badge->setFixedSize(54, 54);
    badge->setStyleSheet(QStringLiteral("background-color: #3B82F6; color: white; border: 4px solid "
                                        "#FFFFFF;border-radius: 27px; font-weight: bold; font-size: "
                                        "14pt;qproperty-alignment: AlignCenter;"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setAutoFillBackground(true);
    badge->setAttribute(Qt::WA_StyledBackground, true);
    badge->move(0, 0);
    // This lifts the badge above the siblings that exist now, so it should be created after the
    // card it overlaps.
    badge->raise();
    return badge;
}

// The frame needs its object name before this call, because the name is written into the selector.
// Selecting by name keeps the green box off the labels inside the card, which are QFrame
// subclasses too.
void applyCardGreenStyle(QFrame *frame)
{
    if (!frame)
        return;
    frame->setFrameShape(QFrame::NoFrame);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: #ECFDF5; border: 1px solid #10B981; "
                                        "border-radius: 8px; }")
                             .arg(frame->objectName()));
}

// Styles the settings card and, by widget type, the group boxes, buttons and spin boxes inside it.
// The rule for the frame itself is tied to the name card_settings, so a frame with another name
// gets only the styles of its contents.
void applyCardSettingsStyle(QFrame *frame)
{
    if (!frame)
        return;
    frame->setFrameShape(QFrame::NoFrame);
    // Paths are made absolute from the program's folder, because a relative one would depend on
    // the working directory. Backslashes are turned round since they start an escape in a style
    // sheet, and the quotes around each url allow for spaces in the path.
    const auto picture = [](const char *name) {
        QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(name));
        return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    };
    frame->setStyleSheet(
        QStringLiteral(
            "QFrame#card_settings { background-color: #ECFDF5; border: 1px solid #10B981; border-radius: "
            "8px; }"
            "QGroupBox { background-color: #CBE2FF; border: 1px solid #93C5FD; border-radius: 6px; "
            "margin-top: 22px; padding-top: 8px; }"
            "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 10px; top: "
            "-2px; "
            "color: #1E3A8A; font-weight: bold; }"
            "QRadioButton, QCheckBox { background: transparent; min-height: 25px; margin-left: 8px; "
            "padding-left: 4px; spacing: 8px; }"
            "QRadioButton::indicator { width: 14px; height: 14px; background: white; border: 1px solid "
            "#888888; "
            "border-radius: 7px; }"
            "QRadioButton::indicator:checked { border: 1px solid #888888; border-radius: 7px; "
            "background: qradialgradient(cx:0.5, cy:0.5, radius:0.4, fx:0.5, fy:0.5, stop:0 black, "
            "stop:0.5 black, stop:0.6 white, stop:1 white); image: none; }"
            "QCheckBox::indicator { width: 14px; height: 14px; background: white; border: 1px solid #888888; "
            "border-radius: 3px; }"
            "QCheckBox::indicator:checked { image: url(\"%1\"); }"
            "QSpinBox { background: white; color: black; border: 1px solid #A0A0A0; padding: 2px; "
            "min-width: 55px; }"
            // A styled frame leaves the step buttons bare: they are drawn here.
            "QSpinBox::up-button, QSpinBox::down-button { subcontrol-origin: border; width: 16px; "
            "background: #F3F4F6; border-left: 1px solid #A0A0A0; }"
            "QSpinBox::up-button { subcontrol-position: top right; border-bottom: 1px solid #D1D5DB; }"
            "QSpinBox::down-button { subcontrol-position: bottom right; }"
            "QSpinBox::up-button:hover, QSpinBox::down-button:hover { background: #DBEAFE; }"
            "QSpinBox::up-arrow { image: url(\"%2\"); width: 9px; height: 6px; }"
            "QSpinBox::down-arrow { image: url(\"%3\"); width: 9px; height: 6px; }")
            .arg(picture("icons/checkbox_tick.png"), picture("icons/up_arrow.png"),
                 picture("icons/down_arrow.png")));
}

// The title takes all the spare width and the icon only what it needs, so the title is centred in
// the space beside the icon and not in the whole row.
QWidget *makeCardHeaderRow(const QString &title, const QString &icon, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("examDetailsCardHeaderRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = new QLabel(title, row);
    label->setObjectName(QStringLiteral("examDetailsCardHeader"));
    label->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    label->setAlignment(Qt::AlignCenter);
    auto *iconLabel = new QLabel(icon, row);
    iconLabel->setObjectName(QStringLiteral("examDetailsCardHeaderIcon"));
    iconLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    layout->addWidget(iconLabel, 0);
    return row;
}

QWidget *makeOnlineSelectorCardHeader(const QString &title, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("examDetailsCardHeaderRow"));
    auto *layout = new QHBoxLayout(row);
    // The compact cards are narrow: the title keeps clear of the step badge
    // that covers the card's top-left corner.
    layout->setContentsMargins(18, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = new QLabel(title, row);
    label->setObjectName(QStringLiteral("examDetailsOnlineSelectorCardHeader"));
    label->setAlignment(Qt::AlignCenter);
    // Wrapping lets a long title grow downwards instead of forcing the narrow card wider.
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("border: none; background: transparent; color: #0f172a;font-size: "
                                        "10pt; font-weight: bold;"));
    layout->addWidget(label, 1);
    return row;
}

// Assembles the card from the outside in. The compact form has tighter margins and a header
// without an icon, and its Maximum policy lets it shrink below its preferred width; the other form
// stays fixed at that width. Both halves of the switch are returned unstyled and with neither
// marked as chosen.
LanguageSelectorCard makeLanguageSelectorCard(QWidget *parent, const QString &wrapperName,
                                              const QString &badgeText, bool compact)
{
    const QSizePolicy::Policy horizontal = compact ? QSizePolicy::Maximum : QSizePolicy::Fixed;
    const CardOuterWrapper outer = makeCardOuterWrapper(parent, wrapperName, horizontal, QSizePolicy::Fixed);
    auto *card = new QFrame(outer.wrapper);
    card->setObjectName(QStringLiteral("card_language"));
    // This comes after the card is named, since the style is bound to that name.
    applyCardGreenStyle(card);
    card->setSizePolicy(horizontal, QSizePolicy::Fixed);
    card->setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QVBoxLayout(card);
    if (compact) {
        layout->setContentsMargins(6, 6, 6, 6);
        layout->setSpacing(3);
        layout->addWidget(makeOnlineSelectorCardHeader(QStringLiteral("SELECT LANGUAGE"), card));
        layout->addSpacing(2);
    } else {
        layout->setContentsMargins(15, 15, 15, 15);
        layout->setSpacing(8);
        layout->addWidget(makeCardHeaderRow(QStringLiteral("SELECT LANGUAGE"), QStringLiteral("🌐"), card));
        layout->addSpacing(8);
    }
    auto *segments = new QWidget(card);
    segments->setObjectName(QStringLiteral("examDetailsLanguageSegmentContainer"));
    auto *segmentsLayout = new QHBoxLayout(segments);
    segmentsLayout->setContentsMargins(0, 0, 0, 0);
    segmentsLayout->setSpacing(0);
    QPushButton *english = makeExamDetailsSegment(QStringLiteral("English"),
                                                  QStringLiteral("examDetailsLanguageEnglish"), segments);
    QPushButton *hindi =
        makeExamDetailsSegment(QStringLiteral("Hindi"), QStringLiteral("examDetailsLanguageHindi"), segments);
    segmentsLayout->addWidget(english);
    segmentsLayout->addWidget(hindi);
    // The alignment keeps the switch at its preferred width in the middle; without it the two
    // halves would stretch across the card.
    layout->addWidget(segments, 0, Qt::AlignHCenter);
    outer.layout->addWidget(card);
    // Made after the card, so that it is stacked above it and covers the corner.
    QLabel *badge = makeFloatingCardBadge(badgeText, outer.wrapper);
    badge->setFixedSize(54, 54);
    return {outer.wrapper, card, english, hindi, badge};
}

// Sets the least width at which both the contents and the title fit, then tightens the inner
// layout. The title is measured through the current style, so the style sheet should be in place
// before this call. A null box is ignored, and a box without a layout gets only the size limits.
void refreshSettingsGroupBoxLayout(QGroupBox *box)
{
    if (!box)
        return;
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Limits from an earlier call or from elsewhere are lifted first; 16777215 is Qt's value for
    // no maximum.
    box->setMaximumSize(16777215, 16777215);
    box->setMinimumSize(0, 0);
    // Never narrower than its contents and its title: three columns share
    // the row evenly, and at 1366 pixels "Backspace Options" lost its last
    // letter and "Apply Word Limit" its end.
    int least = box->sizeHint().width();
    if (!box->title().isEmpty()) {
        // Applies the style sheet's font and margins now, as a box that has not been shown yet may
        // still carry unstyled metrics.
        box->ensurePolished();
        QStyleOptionGroupBox option;
        option.initFrom(box);
        // The rectangle is far wider than a title needs, so the measured label is not cut to the
        // present width of the box.
        option.rect = QRect(0, 0, 4096, 200);
        option.text = box->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title =
            box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        // QRect::right() is the last pixel inside, hence the 1. The left inset is added again as
        // room on the right: a title at 10 and 140 wide ends at 149, which asks for 150 + 10 = 160
        // pixels. A negative inset adds nothing.
        least = qMax(least, title.right() + 1 + qMax(0, title.left()));
    }
    box->setMinimumWidth(least);
    if (QLayout *layout = box->layout()) {
        layout->setContentsMargins(12, 5, 5, 5);
        layout->setSpacing(6);
    }
}
