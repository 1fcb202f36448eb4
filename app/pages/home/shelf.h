#pragma once

// A home section of style "shelf": the section's playlists, albums, tracks
// and artists as cards in one or two rows of a horizontal strip. A strip
// wider than the page gets page arrows in the heading, and its ends fade
// out where there is more to scroll to.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "music/models.h"
#include "pages/home/shelf_card.h"
#include "ui/buttons.h"
#include "ui/motion.h"

class AppState;
class Head;

class QGraphicsOpacityEffect;
class QScrollArea;

namespace shelf_layout {

inline constexpr double kGap = 24;
inline constexpr double kRowGap = 28;
inline constexpr int kMinColumns = 3;
inline constexpr int kMaxColumns = 10;

// Cards a page shows at the width: one per 204 px, 3 to 10.
int columns(double width);
// The card width at which that many cards and half of the next fill the width.
double cardWidth(double width, int columns);
// Two rows once the items fill two pages' worth of columns.
int rows(qsizetype items, int columns);

}  // namespace shelf_layout

class Shelf : public QWidget {
    Q_OBJECT

public:
    static constexpr int kStripGap = 10;
    static constexpr int kStripInset = 6;

    Shelf(AppState& app, QString sourceId, Section section, QWidget* parent = nullptr);

    // The cards of the section at the card width, in display order.
    QList<home_sections::ShelfCardData> _cards(double width);
    // Reads whether the strip can scroll either way.
    void _edges();
    // Scrolls the strip a page step the way of the direction (-1 or +1).
    void _page(int direction, double step);

    const QString& sourceId() const { return sourceId_; }
    const Section& section() const { return section_; }

    int columns() const { return columns_; }
    double cardWidth() const { return cardWidth_; }
    int rows() const { return rows_; }
    double pageStep() const { return (cardWidth_ + shelf_layout::kGap) * columns_; }
    // The strip is wider than the page.
    bool overflow() const { return overflow_; }
    bool canScrollLeft() const { return canScrollLeft_; }
    bool canScrollRight() const { return canScrollRight_; }
    // The ends of the strip drawn faded out.
    bool leftFaded() const { return canScrollLeft_; }
    bool rightFaded() const { return overflow_ && canScrollRight_; }

    Head* head() const { return head_; }
    // The pager's buttons, null without a pager.
    IconBtn* previousButton() const { return prev_; }
    IconBtn* nextButton() const { return next_; }
    QScrollArea* strip() const { return strip_; }
    const QList<home_sections::ShelfCard*>& cards() const { return cards_; }
    // The strip's horizontal offset.
    int offset() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lays the heading and the strip out for the width.
    void relayout();
    // The width of the shelf's place, its widget less the room on both sides.
    int placeWidth() const;
    int stripTop() const;
    void rebuildHead();
    void applyFade();
    // The strip's height for cards of the width in that many rows.
    int stripHeight(const QList<home_sections::ShelfCardData>& cards, int rows) const;

    AppState& app_;
    QString sourceId_;
    Section section_;
    int columns_ = shelf_layout::kMinColumns;
    double cardWidth_ = 0;
    int rows_ = 1;
    bool overflow_ = false;
    bool canScrollLeft_ = false;
    bool canScrollRight_ = true;
    int laidOutWidth_ = -1;
    Head* head_ = nullptr;
    QPointer<IconBtn> prev_;
    QPointer<IconBtn> next_;
    QScrollArea* strip_;
    QWidget* content_;
    QGraphicsOpacityEffect* fade_;
    QList<home_sections::ShelfCard*> cards_;
    motion::AnimatedValue<double> scroll_;
};
