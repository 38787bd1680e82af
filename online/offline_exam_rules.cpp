/*
 * Turns an exam title into the rules shown for it, and builds and refills the label columns that
 * show them. A lookup picks a pair of rule sets by title and falls back to a default pair. A rule
 * set carries either two ready bulleted texts or separate values, and the two column functions
 * reduce both forms to plain text. The frame builder tags its labels with a role property, and the
 * refill function finds them again by that tag, so a frame must be built before its content can be
 * applied.
 */
#include "online/offline_exam_rules.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// Puts a bullet before each line and joins them with newlines, so "a" and "b" give "• a\n• b". An
// empty list gives an empty string, which the column functions read as no ready text.
QString bullets(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        out << QStringLiteral("• ") + line;
    return out.join(QLatin1Char('\n'));
}

// Fills only the two ready texts. One non-empty list is enough to make the column functions ignore
// the separate values.
TypingRulesConfig overrides(const QStringList &one, const QStringList &two)
{
    TypingRulesConfig config;
    config.columnOneText = bullets(one);
    config.columnTwoText = bullets(two);
    return config;
}

OfflineExamConfig both(const TypingRulesConfig &config)
{
    return OfflineExamConfig{config, config};
}

} // namespace

OfflineExamConfig defaultOfflineExamConfig()
{
    const QStringList one = {QStringLiteral("Time: 10 Minutes"), QStringLiteral("Max Marks: 25"),
                             QStringLiteral("Minimum Passing Marks: 9")};
    // Both halves of the pair reach the same 25 marks: 500 words at 0.05 and 400 words at 0.0625.
    return OfflineExamConfig{
        overrides(one, {QStringLiteral("Passage: 500 Words"), QStringLiteral("Scoring: 0.05 marks/word")}),
        overrides(one, {QStringLiteral("Passage: 400 Words"), QStringLiteral("Scoring: 0.0625 marks/word"),
                        QStringLiteral("Font: DevLys 010")})};
}

// The whole title must match, ignoring case: "ssc cgl" finds its rules, while a trailing space or
// an empty title ends at the default pair.
OfflineExamConfig offlineExamConfigFor(const QString &title)
{
    auto is = [&title](const char *name) {
        return title.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("SSC CGL")) {
        // This exam sets the separate values instead of ready texts, so its bullets come from the
        // templates in the column functions. The figures agree with each other: 400 words in 15
        // minutes is 26.66 WPM.
        TypingRulesConfig config;
        config.time = QStringLiteral("15 Minutes");
        config.requiredKeystrokes = QStringLiteral("2000");
        config.requiredWords = QStringLiteral("400");
        config.qualifyingSpeed = QStringLiteral("26.66 WPM");
        config.errorTolerance = QStringLiteral("20% UR | 25% OBC | 30% SC/ST");
        return both(config);
    }
    if (is("SSC CHSL"))
        return both(overrides({QStringLiteral("Time: 10 Minutes"), QStringLiteral("Req. Keystrokes: 1750"),
                               QStringLiteral("Req. Words: 350")},
                              {QStringLiteral("Qualifying Speed: 35 WPM"),
                               QStringLiteral("Error Tolerance: LDC: 7% UR, 10% Oth | DEO: 5% UR, 7% Oth")}));
    // The two exams share the speed lines and differ in time and marks. The pass mark is 45
    // percent in both: 22.5 of 50 and 11.25 of 25.
    if (is("High Court LDC") || is("High Court Steno")) {
        const bool steno = is("High Court Steno");
        const QString time = steno ? QStringLiteral("Time: 10 Minutes") : QStringLiteral("Time: 5 Minutes");
        const QStringList two =
            steno ? QStringList{QStringLiteral("Max Marks: 50"), QStringLiteral("Min. Pass Marks: 22.5")}
                  : QStringList{QStringLiteral("Max Marks: 25"), QStringLiteral("Min. Pass Marks: 11.25")};
        return OfflineExamConfig{overrides({time, QStringLiteral("Min. Speed: 35 WPM"),
                                            QStringLiteral("Target for Full Marks: 67 WPM")},
                                           two),
                                 overrides({time, QStringLiteral("Min. Speed: 30 WPM"),
                                            QStringLiteral("Target for Full Marks: 67 WPM")},
                                           two)};
    }
    if (is("Delhi Police")) {
        const QStringList two = {QStringLiteral("Max Marks: 25"), QStringLiteral("Min. Pass Marks: 10")};
        return OfflineExamConfig{
            overrides({QStringLiteral("Time: 10 Minutes"), QStringLiteral("Min. Speed: 30 WPM"),
                       QStringLiteral("Full Marks: >50 WPM")},
                      two),
            overrides({QStringLiteral("Time: 10 Minutes"), QStringLiteral("Min. Speed: 25 WPM"),
                       QStringLiteral("Full Marks: >45 WPM")},
                      two)};
    }
    if (is("DSSSB LDC"))
        return both(overrides({QStringLiteral("Time: 10 Minutes"), QStringLiteral("Req. Net Speed: 35 WPM"),
                               QStringLiteral("Req. Net Keystrokes: 1750")},
                              {QStringLiteral("Total Penalty = Total Error * 2"),
                               QStringLiteral("Net Speed = Gross Speed - Total Penalty")}));
    return defaultOfflineExamConfig();
}

QString rulesColumnOneText(const TypingRulesConfig &config)
{
    // Tests both ready texts, not just its own, so a config with only column two filled leaves
    // this column blank instead of showing template labels with no values. The test in
    // rulesColumnTwoText must stay the same, or the columns could mix the two forms.
    if (!config.columnOneText.isEmpty() || !config.columnTwoText.isEmpty())
        return config.columnOneText;
    return QStringLiteral("• Time: %1\n• Req. Keystrokes: %2\n• Req. Words: %3")
        .arg(config.time, config.requiredKeystrokes, config.requiredWords);
}

QString rulesColumnTwoText(const TypingRulesConfig &config)
{
    if (!config.columnOneText.isEmpty() || !config.columnTwoText.isEmpty())
        return config.columnTwoText;
    // The values hold percent signs of their own; passing them in one arg call keeps inserted text
    // from being searched for placeholders.
    return QStringLiteral("• Qualifying Speed: %1\n• Error Tolerance: %2")
        .arg(config.qualifyingSpeed, config.errorTolerance);
}

QLabel *makeBulletLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("examDetailsRulesBullets"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps the newlines between bullets and shows signs such as the one in ">50 WPM"
    // literally.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The labels are direct children of the frame, which applyRulesColumnContent relies on to find
// them. The frame belongs to the parent passed in.
QFrame *makeRulesColumn(QWidget *parent, const QString &objectName, const QString &heading,
                        const QString &columnOne, const QString &columnTwo)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setFrameShape(QFrame::NoFrame);
    // Maximum stops the layout from stretching the frame wider than its size hint.
    frame->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(10);
    auto *title = new QLabel(heading, frame);
    title->setObjectName(QStringLiteral("examDetailsRulesHeading"));
    title->setProperty("rulesContentRole", QStringLiteral("heading"));
    title->setWordWrap(true);
    layout->addWidget(title);
    auto *row = new QHBoxLayout();
    row->setSpacing(20);
    QLabel *one = makeBulletLabel(columnOne, frame);
    // Both bullet labels share one object name, so this role is what tells them apart. The role
    // strings must match those in applyRulesColumnContent.
    one->setProperty("rulesContentRole", QStringLiteral("column_one"));
    QLabel *two = makeBulletLabel(columnTwo, frame);
    two->setProperty("rulesContentRole", QStringLiteral("column_two"));
    row->addWidget(one);
    row->addWidget(two);
    layout->addLayout(row);
    return frame;
}

// Rewrites the texts in place, keeping the widgets. A null frame is ignored, and labels without a
// known role are left as they are.
void applyRulesColumnContent(QFrame *frame, const QString &heading, const TypingRulesConfig &config)
{
    if (!frame)
        return;
    QString columnOne = rulesColumnOneText(config);
    // The lead line stands above the first bullet and gets no bullet itself.
    if (!config.leadLine.isEmpty())
        columnOne = config.leadLine + QLatin1Char('\n') + columnOne;
    for (QLabel *label : frame->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString role = label->property("rulesContentRole").toString();
        if (role == QLatin1String("heading"))
            label->setText(heading);
        else if (role == QLatin1String("column_one"))
            label->setText(columnOne);
        else if (role == QLatin1String("column_two"))
            label->setText(rulesColumnTwoText(config));
    }
}
