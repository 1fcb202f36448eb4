#pragma once

// The bar that stays over the top 80 px of the artist page once the page is
// scrolled down: the window drag strip across it, the back button, the small
// round picture, the name and the actions at 40 px, on the page's ground
// with a line beneath. Hidden it is transparent, 15 % of its height higher,
// and lets the pointer through; it fades and slides in and out in 180 ms.

#include <QPointer>
#include <QWidget>

#include "ui/cover.h"
#include "ui/motion.h"

class AppState;
class BackBtn;
class QGraphicsOpacityEffect;

namespace artist {

class Actions;

class CompactBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 80;
    static constexpr double kPicture = 40;
    static constexpr double kShift = 0.15;

    CompactBar(AppState& app, QWidget* parent = nullptr);

    void setArtist(const QString& name, const QString& imageUrl);
    // Takes the window's drag strip, laid across the whole bar.
    void setDragStrip(QWidget* strip);
    // Shows or hides the bar, animated unless told otherwise.
    void setShown(bool shown, bool animate = true);
    bool shown() const { return shown_; }
    // How far it is in (0 hidden, 1 shown).
    double presence() const { return t_.value(); }

    Actions* actions() const { return actions_; }
    BackBtn* backButton() const { return back_; }
    QWidget* dragStrip() const { return drag_; }

    // Takes its place over the page's width for the current presence.
    void apply();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QString name_;
    CoverArt picture_;
    QPointer<QWidget> drag_;
    BackBtn* back_;
    Actions* actions_;
    QGraphicsOpacityEffect* opacity_;
    bool shown_ = false;
    motion::AnimatedValue<double> t_;
};

}  // namespace artist
