#pragma once

// A home section of style "grid": the section's playlists, albums and round
// artists as cards that wrap over rows and fill the width exactly. Only a
// titled section has a heading.

#include <QList>
#include <QString>
#include <QWidget>

#include "music/models.h"
#include "pages/home/shelf_card.h"

class AppState;
class Head;

namespace grid_layout {

inline constexpr double kGap = 24;
inline constexpr double kRowGap = 32;

// One column per 204 px, 3 to 10.
int columns(double width);
// The card width at which that many cards fill the width.
double cardWidth(double width, int columns);

}  // namespace grid_layout

class CardGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeadGap = 10;
    static constexpr int kInset = 6;

    CardGrid(AppState& app, QString sourceId, Section section, QWidget* parent = nullptr);

    // The cards of the section at the card width, in display order.
    QList<home_sections::ShelfCardData> _cards(double width) const;

    const QString& sourceId() const { return sourceId_; }
    const Section& section() const { return section_; }
    // Null for a section without a title.
    Head* head() const { return head_; }
    const QList<home_sections::ShelfCard*>& cards() const { return cards_; }
    int columns() const { return columns_; }
    double cardWidth() const { return cardWidth_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    // The top of the cards: below the heading when there is one.
    int cardsTop() const;

    AppState& app_;
    QString sourceId_;
    Section section_;
    Head* head_ = nullptr;
    QList<home_sections::ShelfCard*> cards_;
    int columns_ = 3;
    double cardWidth_ = 0;
    int laidOutWidth_ = -1;
};
