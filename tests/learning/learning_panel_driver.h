#pragma once

#include "learning/kruti_alt_code_helpers.h"
#include "learning/strict_learning_panel.h"
#include "tests/learning/alt_code_typing.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QtTest>

// Finds the panel's controls the way a student sees them, and types into it.
struct LearningPanelDriver
{
    StrictLearningPanel *panel;

    template <typename T> T *visibleNamed(const QString &text) const
    {
        for (T *w : panel->findChildren<T *>()) {
            if (w->text() == text && w->isVisible())
                return w;
        }
        return nullptr;
    }
    QRadioButton *mode(const QString &text) const
    {
        for (QRadioButton *radio : panel->findChildren<QRadioButton *>()) {
            if (radio->text() == text)
                return radio;
        }
        return nullptr;
    }
    QPushButton *button(const QString &text) const { return visibleNamed<QPushButton>(text); }
    QListWidget *list() const { return panel->findChild<QListWidget *>(); }
    QSpinBox *targetSpeed() const { return panel->findChild<QSpinBox *>(); }
    QComboBox *comboWithItem(const QString &item) const
    {
        for (QComboBox *combo : panel->findChildren<QComboBox *>()) {
            if (combo->findText(item) >= 0)
                return combo;
        }
        return nullptr;
    }
    QLabel *altHelper() const { return panel->findChild<QLabel *>(QStringLiteral("learningAltKeyHelper")); }

    // Selects a lesson on the list page and starts it.
    void start(int row) const
    {
        list()->setCurrentRow(row);
        QTest::mouseClick(button(QStringLiteral("Start Selected Exercise")), Qt::LeftButton);
    }

    void typeChar(QChar ch) const
    {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(panel, char(ch.unicode()));
            return;
        }
        // A character that needs an Alt code: the student reads the code from the hint.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Alt \\+ (\\d{4})")).match(altHelper()->text());
        QVERIFY2(altHelper()->isVisible() && m.hasMatch(), "no Alt-code hint for the next character");
        typeAltCode(panel, m.captured(1));
    }

    // Types the rest of the reference as it stands now (Free Practice appends
    // the lesson again at its end), right key after right key, following the hints.
    void typeToEnd() const
    {
        const int end = panel->currentReferenceText().size();
        while (panel->currentCursorIndex() < end && !panel->isEvaluationPending()) {
            const int before = panel->currentCursorIndex();
            typeChar(panel->currentReferenceText().at(before));
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(panel->currentCursorIndex() == before + 1,
                     qPrintable(QStringLiteral("the caret did not move at %1").arg(before)));
        }
    }
};
