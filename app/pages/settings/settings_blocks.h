#pragma once

// The layout blocks every settings tab is made of: a titled section with its
// card, a row of label, hint and control, and the separator line.

#include <QString>
#include <QWidget>
#include <functional>

class AppLocalizations;

namespace settings {

// A text of the current message table, looked up whenever it is drawn, so a
// change of language relabels what is shown (a message getter fits).
using Text = std::function<QString(const AppLocalizations&)>;

// A title and, 10 px below it, a full-width card holding the child (the
// columns of twoColumns fade it in when first shown).
class Section : public QWidget {
    Q_OBJECT

public:
    Section(Text title, QWidget* child, QWidget* parent = nullptr);

    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Text title_;
};

// One row: label (and hint 4 px below it) on the left, the control on the
// right, vertically centred; a height of 0 lets the row take what it needs,
// and a row whose texts wrap grows past its height.
QWidget* row(Text label, QWidget* control, int height, Text hint = {});

// A 1 px separator line.
QWidget* rule();

// Two columns of 512 px, 24 px apart and centred, sections 28 px apart in
// each; where the width is short of that the columns narrow equally.
QWidget* twoColumns(const QList<QWidget*>& left, const QList<QWidget*>& right);

}  // namespace settings
