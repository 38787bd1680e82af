#include "app/calculation_guides.h"

#include "app/calculation_guide_html.h"
#include "app/result_dashboard_helpers.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScopedPointer>
#include <QVBoxLayout>

namespace {

void run_guide(QWidget *parent, int method, const QString &html)
{
    QScopedPointer<QDialog> dialog(create_calculation_guide_dialog(parent, method, html));
    resize_and_center_dialog(dialog.data(), calculation_guide_frame(method).size, parent);
    dialog->exec();
}

} // namespace

QDialog *create_calculation_guide_dialog(QWidget *parent, int method, const QString &html)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("CalculationGuideDialog"));
    dialog->setWindowTitle(calculation_guide_frame(method).windowTitle);
    dialog->setModal(true);
    dialog->setStyleSheet(QStringLiteral("QDialog { background-color: #F0F0F0; color: #2C3E50; }QLabel { "
                                         "background-color: transparent; color: "
                                         "#2C3E50; }QPushButton {  background-color: %1;  color: #FFFFFF;  "
                                         "border: none;  border-radius: 3px;  "
                                         "padding: 6px 16px;  font-weight: bold;}QPushButton:hover { "
                                         "background-color: #666666; }QPushButton:pressed "
                                         "{ background-color: #3F3F3F; }")
                              .arg(kResultDashboardMatteGray));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(12);
    auto *text = new QLabel(dialog);
    text->setObjectName(QStringLiteral("CalculationGuideText"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    if (method == 2 || method == 3 || method == 5)
        text->setOpenExternalLinks(false);
    text->setText(html);
    layout->addWidget(text);
    auto *close = new QPushButton(QStringLiteral("Close"), dialog);
    close->setObjectName(QStringLiteral("CalculationGuideCloseButton"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    return dialog;
}

void show_method1_calculation_guide(QWidget *parent, const Method1ResultView &view, double minutes)
{
    run_guide(parent, 1, method1_calculation_guide_html(view, minutes));
}

void show_method2_calculation_guide(QWidget *parent, const Method2ResultView &view, bool hindi)
{
    run_guide(parent, 2, method2_calculation_guide_html(view, hindi));
}

void show_method3_calculation_guide(QWidget *parent, const Method3ResultView &view, double minutes)
{
    run_guide(parent, 3, method3_calculation_guide_html(view, minutes));
}

void show_method4_calculation_guide(QWidget *parent, const Method4ResultView &view, double minutes)
{
    run_guide(parent, 4, method4_calculation_guide_html(view, minutes));
}

void show_method5_calculation_guide(QWidget *parent, double typedCharacters, double grossWpm, double mistakes,
                                    double netWpm, double marks, const QString &status)
{
    run_guide(parent, 5,
              method5_calculation_guide_html(typedCharacters, grossWpm, mistakes, netWpm, marks, status));
}
