#pragma once

// What lies over the lower part of the cover-flow stage and lets the pointer
// through: the floor fading the mirrors into black, the black below it, and
// the caption of the selected cover, which slides in from the side the stage
// moved to while the old one leaves the other way.

#include <QImage>
#include <QString>
#include <QWidget>

#include "pages/coverflow/stage_metrics.h"
#include "pages/coverflow/strip_workers.h"
#include "ui/keyed_switcher.h"

namespace coverflow {

class StageFloor : public QWidget {
    Q_OBJECT

public:
    // Room left free on both sides of the title, the gap under it, and how
    // far a caption slides.
    static constexpr double kTitleInset = 80;
    static constexpr double kTitleGap = 10;
    static constexpr double kSlide = 72;

    explicit StageFloor(QWidget* parent = nullptr);

    void setMetrics(const StageMetrics& metrics);
    // The threads that lay the fade and the black with the painting thread
    // (the stage's); without them the painting thread lays them alone.
    void setStrips(StripWorkers* strips) { strips_ = strips ? strips : &alone_; }
    // The caption under the key; a new key switches to it, coming in from the
    // direction (-1, 0 or +1). Without animate it stands at once.
    void showCaption(const QString& key, const QString& title, const QString& subtitle, int direction, bool animate);
    void clearCaption();

    const motion::KeyedSwitcher& caption() const { return caption_; }
    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The floor's fade as a column of its device rows: filling a gradient on
    // every frame costs several times more than laying it.
    const QImage& fadeColumn(double ratio);

    StageMetrics metrics_;
    StripWorkers alone_{0};
    StripWorkers* strips_ = &alone_;
    QImage fade_;
    double fadeHeight_ = 0;
    motion::KeyedSwitcher caption_;
    QString title_;
    QString subtitle_;
};

}  // namespace coverflow
