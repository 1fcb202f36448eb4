#pragma once

// A card of a shelf and of the card grid: a square cover (round for
// artists) that grows a little under the pointer, the play count over its
// corner, a title of up to two lines and a one-line subtitle. The widget has
// room on every side for the grown cover: its contents stand that far in.

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

#include "ui/motion.h"
#include "ui/tap.h"

class CoverArt;

namespace home_sections {

// What a card shows and does.
struct ShelfCardData {
    double width = 0;
    bool circular = false;
    QString imageUrl;
    QString title;
    QString subtitle;
    std::function<void()> onTap;
    // Receives the pointer's position in the window; none: no secondary action.
    std::function<void(QPoint windowPos)> onSecondaryTap;
    qint64 plays = 0;
};

class ShelfCard : public Tap {
    Q_OBJECT

public:
    static constexpr double kTitleGap = 12;
    static constexpr double kSubtitleGap = 4;
    static constexpr double kPillInset = 8;
    static constexpr int kTitleLines = 2;
    // Holds the cover of a card up to 266 px wide at its hover scale (the
    // widest at pages about 2900 px wide).
    static constexpr int kRoom = 4;

    explicit ShelfCard(ShelfCardData data, QWidget* parent = nullptr);
    ~ShelfCard() override;

    // New contents; the card takes the height they need at their width.
    void setData(ShelfCardData data);
    const ShelfCardData& data() const { return data_; }

    // The height of a card of that data, without the room.
    static double heightFor(const ShelfCardData& data);

    QRectF coverRect() const;
    QRectF titleRect() const;
    // Empty without a subtitle.
    QRectF subtitleRect() const;
    // Empty without a play count.
    QRectF pillRect() const;
    double coverScale() const { return scale_.value(); }
    const CoverArt& cover() const { return *cover_; }
    double coverRadius() const;

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    void apply();

    ShelfCardData data_;
    std::unique_ptr<CoverArt> cover_;
    motion::AnimatedValue<double> scale_;
};

}  // namespace home_sections
