#pragma once

#include <QComboBox>

// A combo box that, given less room than its current text needs, shows the
// text shortened with an ellipsis instead of cut off mid-letter; its list
// opens wide enough for every item whole.
class ElidingComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ElidingComboBox(QWidget *parent = nullptr);

    // The current text as it is drawn in the room the box has now.
    QString shownText() const;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRoom() const;
};
