#pragma once

// The number cell of track rows: the row's number, the play or pause icon
// while the row is hovered, or the playing bars on the current row. A change
// of content cross-fades. RowIndexCell holds that state for painted lists;
// RowIndex is the widget, a tap target only while hovered with a callback.

#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ui/motion.h"
#include "ui/playing_bars.h"

class AppLocalizations;

namespace row_index {

enum class Content { number, play, pause, bars };

// First match wins: hovered (pause when current and playing, else play),
// current (the bars), else the number.
Content contentOf(bool hovered, bool current, bool playing);
// The name of the play button a hovered cell shows: what a tap does.
QString label(const AppLocalizations& l10n, bool current, bool playing);

inline constexpr double kIconSize = 16;
inline constexpr double kNumberSize = 13;

// Draws one content aligned in the box; bars at their phase and amplitude.
void paintContent(QPainter& painter, Content content, const QRectF& box, Qt::Alignment align, int number,
                  const QColor& numberColor, double barsT, double barsAmplitude);

}  // namespace row_index

class RowIndexCell {
public:
    RowIndexCell(QWidget* owner, bool hovered, bool current, bool playing, std::function<void()> onChange = {});

    void update(bool hovered, bool current, bool playing);

    row_index::Content content() const { return content_; }
    // The content fading out, while it does.
    std::optional<row_index::Content> previous() const { return previous_; }
    // The bars of the current row, while they are shown.
    const PlayingBarsMotion* bars() const { return bars_.get(); }
    // Nothing fades and no bars move: the cell is drawn like a plain number.
    bool settled() const;

    void paint(QPainter& painter, const QRectF& box, Qt::Alignment align, int number,
               std::optional<QColor> numberColor = std::nullopt) const;

private:
    void changed();

    QWidget* owner_;
    std::function<void()> onChange_;
    bool playing_ = false;
    row_index::Content content_;
    std::optional<row_index::Content> previous_;
    motion::AnimatedValue<double> fade_;
    std::unique_ptr<PlayingBarsMotion> bars_;
};

class RowIndex : public QWidget {
    Q_OBJECT

public:
    RowIndex(int number, bool hovered, bool current, bool playing, double width, Qt::Alignment align = Qt::AlignCenter,
             std::function<void()> onTap = {}, std::optional<QColor> numberColor = std::nullopt,
             QWidget* parent = nullptr);

    void setStates(bool hovered, bool current, bool playing);
    void setNumber(int number);
    void setOnTap(std::function<void()> onTap);

    const RowIndexCell& cell() const { return cell_; }
    // Taps reach the cell (else they pass to the row).
    bool tappable() const { return hovered_ && bool(onTap_); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void syncTapping();

    int number_;
    bool hovered_;
    double width_;
    Qt::Alignment align_;
    std::function<void()> onTap_;
    std::optional<QColor> numberColor_;
    RowIndexCell cell_;
};
