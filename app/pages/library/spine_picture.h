#pragma once

// A resting spine as one picture, without its cover: the album's tone in its
// rounded shape, and the title and artists written level and turned a
// quarter turn clockwise so that they read from top to bottom. The cover is
// drawn over it on its own, so a cover that arrives later does not make the
// text again.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>

class QObject;

namespace library {

// Everything a spine picture is made from.
struct SpineLook {
    QString title;
    QString artists;
    // The spine's width and height, in virtual px.
    double spine = 0;
    double height = 0;
    // Real px per virtual px, and device px per real px.
    double scale = 1;
    double ratio = 1;
    QColor tone;
    QColor ink;
    QColor artistsInk;
    QFont titleFont;
    QFont artistsFont;
    // The spine's bare tone in its rounded shape, at the picture's size.
    QImage bare;
};

struct SpinePicture {
    // The whole spine, at the look's ratio; null when its size is empty.
    QImage picture;
    // The turned text alone, device px at scale x ratio, and the virtual box
    // it fills (its left edge centred on the spine, its top at kTextTop).
    QImage text;
    QSizeF textBox;
};

struct SpineText {
    // The text's top, the room the spine's foot leaves below it, and the gap
    // between the title and the artists, in virtual px.
    static constexpr double kTextTop = 18;
    static constexpr double kTextFoot = 30;
    static constexpr double kTextGap = 10;
};

// The picture's size in device px.
QSize spinePixels(double spine, double height, double scale, double ratio);

SpinePicture makeSpinePicture(const SpineLook& look);

// How many pictures the albums of the shelf may make in one frame. An album
// the shelf passes in a long spring is in view for a frame or two: making
// the pictures of all that come into view at once would make those frames
// late, so those over the budget draw a stand-in and ask for another frame.
class PictureBudget {
public:
    // `again` is called (once, from the event loop, while `context` lives)
    // when pictures were refused in a frame.
    PictureBudget(QObject* context, std::function<void()> again);

    // A frame begins that may make `count` pictures.
    void newFrame(int count) { left_ = count; }
    // True when one more picture may be made in this frame.
    bool take();

private:
    int left_ = 0;
    QObject* context_;
    std::function<void()> again_;
    bool asked_ = false;
};

}  // namespace library
