#pragma once

// The small parts every home section shares: the heading row, the pager
// buttons, the card fills and the play count with its pill.

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>

class IconBtn;
class QPainter;

namespace home_sections {

// The card fill at rest and under the pointer.
QColor _card();
QColor _cardHover();

// A play count in the short form of the current locale ("12K").
QString playsText(qint64 count);

// The previous button, an 8 px gap and the next button.
QList<QWidget*> _pager(bool nextEnabled, std::function<void()> onNext, std::function<void()> onPrev, bool prevEnabled,
                       QWidget* parent = nullptr);

}  // namespace home_sections

// A section's heading row, 32 px high: title and subtitle on the left, cut
// with an ellipsis, the actions at the right end.
class Head : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 32;

    Head(QString title, QString subtitle, QList<QWidget*> actions = {}, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }
    // Where the title and the subtitle are drawn (empty: not drawn).
    QRectF titleRect() const;
    QRectF subtitleRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The width the texts may take: up to the first action.
    double textWidth() const;

    QString title_;
    QString subtitle_;
    QList<QWidget*> actions_;
};

// The headphones icon and a play count, white on a dark pill as wide as its
// content.
class PlaysPill : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 22;

    explicit PlaysPill(qint64 count, QWidget* parent = nullptr);

    qint64 count() const { return count_; }
    QString text() const { return home_sections::playsText(count_); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The pill of a count as drawn by a view that paints it itself (a card).
    static QSizeF sizeFor(qint64 count);
    static void paint(QPainter& painter, const QRectF& box, qint64 count, double ratio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 count_;
};
