#pragma once

// The artist line under the album's title: the cover as a small circle and
// the artist names. With an artist page the names take the accent colour
// under the pointer and a tap opens the page; without one (local albums) the
// line does not react.

#include <QString>
#include <functional>
#include <optional>

#include "ui/cover.h"
#include "ui/motion.h"
#include "ui/tap.h"

namespace album {

class ArtistLine : public Tap {
    Q_OBJECT

public:
    static constexpr double kHeight = 28;
    static constexpr double kGap = 10;
    // The names are measured no wider than this: the line is never given more.
    static constexpr double kWidest = 1024;

    explicit ArtistLine(QWidget* parent = nullptr);

    // The names, the small cover and what a tap does (none: the line does not react).
    void setLine(const QString& names, const QString& coverUrl, std::function<void()> onTap);

    const QString& names() const { return names_; }
    bool reacts() const { return hasOnTap(); }
    // The names' colour now.
    QColor nameColor() const { return color_.value(); }

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    QString names_;
    // The names' width, measured once.
    mutable std::optional<double> namesWidth_;
    CoverArt cover_;
    motion::AnimatedValue<QColor> color_;
};

}  // namespace album
