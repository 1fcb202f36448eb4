#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "ui/motion.h"
#include "ui/tap.h"

class CoverArt;

namespace remote {

// A card: the picture (round when circular) that grows a little under the
// pointer, the title of up to two lines that takes the accent colour then,
// and the subtitle when there is one. The widget holds room around the card
// on every side, so the grown picture keeps its round corners.
class Card : public Tap {
    Q_OBJECT

public:
    static constexpr double kWidth = 168;
    static constexpr double kTitleGap = 10;
    static constexpr double kSubtitleGap = 2;
    static constexpr int kTitleLines = 2;
    // Half of what the picture grows by, rounded up.
    static constexpr int kRoom = 3;

    Card(QString image, QString title, QString subtitle, std::function<void()> onTap, bool circular,
         QWidget* parent = nullptr);
    ~Card() override;

    const QString& image() const { return image_; }
    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }
    bool circular() const { return circular_; }
    double pictureScale() const { return scale_.value(); }
    // The card inside the widget's room; the picture and title in the widget.
    QRect cardRect() const;
    QRectF pictureRect() const;
    QRectF titleRect() const;

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    QString image_;
    QString title_;
    QString subtitle_;
    bool circular_;
    std::unique_ptr<CoverArt> cover_;
    motion::AnimatedValue<double> scale_;
    mutable std::optional<QSize> hint_;
};

}  // namespace remote
