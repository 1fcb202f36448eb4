#pragma once

// A mode as a small tile of the modes section: its cover (or a placeholder
// with a broadcast or note glyph), its title and subtitle, and a play
// button. A tap opens the mode's playlist, or plays the mode without one.

#include <QString>
#include <memory>

#include "music/models.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class AppState;
class CoverArt;
class IconBtn;
class StateBinding;

namespace home_sections {

class ModeRow : public Tap {
    Q_OBJECT

public:
    static constexpr double kInset = 8;
    static constexpr double kRightInset = 16;
    static constexpr double kCover = 64;
    static constexpr double kCoverGap = 14;
    static constexpr double kButtonGap = 12;

    ModeRow(AppState& app, QString sourceId, Mode mode, QWidget* parent = nullptr);
    ~ModeRow() override;

    const Mode& mode() const { return mode_; }
    bool isStation() const { return !mode_.station.isEmpty(); }
    // The mode's station plays, and it plays now.
    bool current() const { return current_; }
    bool playing() const { return playing_; }
    // The cover drawn; empty: the placeholder.
    const QString& coverUrl() const { return coverUrl_; }
    IconBtn* playButton() const { return play_; }
    QColor currentFill() const { return fill_.value(); }
    QRectF coverRect() const;
    QRectF titleRect() const;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    double textTop() const;

    AppState& app_;
    QString sourceId_;
    Mode mode_;
    bool current_ = false;
    bool playing_ = false;
    QString coverUrl_;
    std::unique_ptr<CoverArt> cover_;
    StateFill fill_;
    IconBtn* play_;
    StateBinding* binding_;
};

}  // namespace home_sections
