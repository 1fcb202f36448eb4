#pragma once

// Children in rows that wrap at the box's width, each at its size hint, with
// fixed gaps between them and between the rows; as tall as its rows.

#include <QList>
#include <QWidget>

class WrapBox : public QWidget {
    Q_OBJECT

public:
    WrapBox(double gap, double runGap, QWidget* parent = nullptr);

    // The box takes the widget.
    void add(QWidget* widget);
    const QList<QWidget*>& items() const { return items_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(1, heightForWidth(width())); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the items at the width (or only measures) and gives the height.
    int place(int width, bool apply) const;

    double gap_;
    double runGap_;
    QList<QWidget*> items_;
};
