#pragma once

// The current-track segment of the player bar: the cover (a veil with an
// upward chevron over it while hovered), the track and artist names and the
// like heart. A tap opens the now-playing view, a secondary click the
// track's menu; the tile stays highlighted while that menu is open.

#include <QString>
#include <functional>
#include <memory>

#include "ui/cover.h"
#include "ui/keyed_switcher.h"
#include "ui/mini_segments.h"
#include "ui/smooth_mask.h"

class HeartButton;

namespace shell {

class NowSeg : public Tap {
    Q_OBJECT

public:
    static constexpr double kWidth = 264;
    static constexpr double kInset = 8;
    static constexpr double kCover = 48;
    static constexpr double kCoverGap = 12;
    static constexpr double kHeartBox = 32;

    NowSeg(std::function<void()> onOpen, std::function<void(QPoint windowPos)> onMenu, std::function<void()> onLike,
           QWidget* parent = nullptr);

    void setTrack(const QString& name, const QString& artists, const QString& imageUrl);
    void setLiked(bool liked);

    const QString& name() const { return name_; }
    const QString& artists() const { return artists_; }
    QString imageUrl() const;
    HeartButton* heart() const { return heart_; }
    const Seg& tile() const { return tile_; }
    double veil() const { return veil_.value(); }
    // 0 while a new cover fades in over the old one, 1 when it stands alone.
    double coverFade() const { return covers_.isEmpty() ? 1.0 : covers_.currentValue(); }
    // The covers, keyed by their image address.
    const motion::KeyedSwitcher& covers() const { return covers_; }
    const SmoothRRectMask& coverMask() const { return mask_; }
    QRectF coverRect() const;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    void paintCover(QPainter& painter, const QRectF& box);

    QString name_;
    QString artists_;
    Seg tile_;
    std::shared_ptr<CoverArt> cover_;
    bool hasTrack_ = false;
    motion::KeyedSwitcher covers_;
    motion::AnimatedValue<double> veil_;
    motion::AnimatedValue<double> chevron_;
    SmoothRRectMask mask_;
    HeartButton* heart_;
};

}  // namespace shell
