#pragma once

// A resting spine as one picture, without its cover: the album's tone in its
// rounded shape, and the title and artists written level and turned a
// quarter turn clockwise so that they read from top to bottom. The cover is
// drawn over it on its own, so a cover that arrives later does not make the
// text again.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>

class QObject;
class QPainter;

namespace library {

// A spine's bare tone in its rounded shape, kept as its two rounded ends and
// a band of the rows between them, which are all alike: it is drawn and
// copied without a picture of its whole height, whose fresh pages would cost
// the frame that makes it a millisecond or more.
struct BareSpine {
    // The first and the last rows, and a band of copies of the straight row
    // between them; a spine too short for that is all in `top`.
    QImage top;
    QImage band;
    QImage bottom;
    QSize pixels;

    bool isNull() const { return top.isNull(); }
    // Row y of the whole spine.
    const uchar* row(int y) const;
    // Drawn with its top left at a point on whole device pixels.
    void paint(QPainter& painter, QPointF origin) const;
};

// The bare spine of a width and height (virtual px) and corner radius at a
// scale and ratio, in a tone: row for row what filling its squircle in a
// picture of the whole spine gives.
BareSpine makeBareSpine(double spine, double height, double radius, double scale, double ratio, const QColor& tone);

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
    BareSpine bare;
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
