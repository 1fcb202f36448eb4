#pragma once

// The layout blocks every settings tab is made of: a titled section with its
// card, a row of label, hint and control, and the separator line.

#include <QString>
#include <QWidget>

namespace settings {

// A title and, 10 px below it, a full-width card holding the child.
class Section : public QWidget {
    Q_OBJECT

public:
    Section(QString title, QWidget* child, QWidget* parent = nullptr);

    const QString& title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};

// One row: label (and hint 4 px below it) on the left, the control on the
// right, vertically centred; a height of 0 lets the row take what it needs.
QWidget* row(const QString& label, QWidget* control, int height, const QString& hint = {});

// A 1 px separator line.
QWidget* rule();

// Two columns of 512 px, 24 px apart, sections 28 px apart in each.
QWidget* twoColumns(const QList<QWidget*>& left, const QList<QWidget*>& right);

}  // namespace settings
