#pragma once

// One album on the shelf: a narrow spine with its title running down and a
// small cover at the foot, or, face-out, the large cover with title, artists,
// year and the play and more buttons; in between while the shelf moves. It
// takes its colours from the cover's palette and is drawn at the shelf's
// scale (its sizes are virtual px). A hovered spine rises while the shelf
// rests; a right click opens the album's menu.

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <functional>
#include <optional>

#include "covers/cover_palette.h"
#include "pages/library/spine_picture.h"
#include "state/data.h"
#include "ui/buttons.h"
#include "ui/cover.h"
#include "ui/kept_picture.h"
#include "ui/motion.h"
#include "ui/press_scale.h"
#include "ui/tap.h"

class AppState;

namespace library {

// The face-out album's round play button.
class ShelfPlayButton : public Tap {
    Q_OBJECT

public:
    static constexpr double kSize = 56;
    static constexpr double kIconSize = 24;
    static constexpr double kPressScale = 0.92;
    static constexpr double kHoverScale = 1.06;
    // Room around the face for its hover growth.
    static constexpr double kGrowRoom = 2;

    explicit ShelfPlayButton(QWidget* parent = nullptr);

    void setScale(double scale);
    void setOpacity(double opacity);
    double faceScale() const { return press_.value(); }

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    void paintFace(QPainter& painter);

    double scale_ = 1;
    double opacity_ = 1;
    PressScale press_;
};

// The face-out album's more button: the medium icon button, drawn at the
// shelf's scale.
class ShelfMoreButton : public IconBtn {
    Q_OBJECT

public:
    explicit ShelfMoreButton(QWidget* parent = nullptr);

    void setScale(double scale);
    void setOpacity(double opacity);

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    double scale_ = 1;
    double opacity_ = 1;
};

class ShelfItem : public Tap {
    Q_OBJECT

public:
    // Hover lift of a spine, in virtual px.
    static constexpr double kLift = 10;
    // Face-out layout, in virtual px.
    static constexpr double kFaceInset = 20;
    static constexpr double kFaceCover = 380;
    // Spine layout, in virtual px.
    static constexpr double kSpineTextTop = SpineText::kTextTop;
    static constexpr double kSpineCoverInset = 6;
    // A spine's content fades out up to this focus; the face-out's fades in from kFaceFrom.
    static constexpr double kSpineUntil = 0.6;
    static constexpr double kFaceFrom = 0.4;

    ShelfItem(AppState& app, data::Album album, QWidget* parent = nullptr);

    const data::Album& album() const { return album_; }
    // The record again (a refreshed library); the key stays.
    void setAlbum(const data::Album& album);
    // Another album altogether: an item the shelf reuses for an album coming
    // into view starts over, as a new item would.
    void showAlbum(const data::Album& album);

    // Where the item stands: its outer box (margins included) in the shelf's
    // real px, before the hover lift; the focus (0 spine, 1 face-out), the
    // scale of virtual px, its entrance opacity, whether the shelf rests, and
    // whether the shelf is moving to it (only then is its large cover
    // decoded: albums the shelf passes show their spine's cover enlarged).
    void place(const QRectF& box, double focus, double scale, double opacity, bool settled, bool destination);
    double focusValue() const { return focus_; }
    bool settled() const { return settled_; }
    // The hover lift now, in virtual px.
    double lift() const { return lift_.value(); }
    double opacity() const { return opacity_; }
    // The item's own box (margins left out) in its widget's px.
    QRectF boxInWidget() const;

    // Gives the pixels of its pictures back (an item kept aside for another
    // album).
    void dropPictures();

    // Limits the pictures it makes per frame (none: no limit).
    void setPictureBudget(PictureBudget* budget) { budget_ = budget; }

    // The resting spine's picture on hand (its cache key; 0: none yet).
    qint64 _spinePictureKey() const { return spinePicture_.isNull() ? 0 : spinePicture_.cacheKey(); }

    // The palette it paints with (the default one until the cover's is known).
    const CoverPalette& palette() const { return *palette_; }

    // The buttons of the face-out album; null while its face is hidden.
    ShelfPlayButton* playButton() const { return play_; }
    ShelfMoreButton* moreButton() const { return more_; }

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    void refreshPalette();
    void dropFacePictures();
    // Cover slots for the album, holding nothing yet.
    void freshCovers();
    void followLift();
    void applyGeometry();
    void syncButtons();
    // The top of the button row in virtual px of the item.
    double buttonsTop() const;
    void paintSpine(QPainter& painter, const QRectF& box, double opacity);
    void paintFace(QPainter& painter, const QRectF& box, double opacity);
    // A moving album's rounded box in its tone.
    void paintMovingShape(QPainter& painter, const QRectF& box, double radius);
    // A resting spine is drawn from a picture made once per look (its bare
    // tone while the frame's budget allows no more), with its cover over it.
    void paintRestingSpine(QPainter& painter);
    void makeSpinePicture(double ratio);
    // The resting spine's cover, clipped once per image and size, on the
    // device pixels of a spine picture drawn at `origin` (device-aligned).
    void paintSpineCover(QPainter& painter, QPointF origin, double ratio);
    // Makes that picture when it is missing or stale; false while there is
    // nothing to show.
    bool readySpineCover(double ratio);
    // The face-out cover, its corners rounded.
    void paintFaceCover(QPainter& painter, const QRectF& box);
    void paintRoundedCover(QPainter& painter, const QPixmap& cover, QPointF at, double radius, double ratio);
    // The face-out's title, artists and year from a picture made once per
    // look, with their top left at a virtual point; and those lines drawn.
    void paintFaceText(QPainter& painter, QPointF at);
    void paintFaceLines(QPainter& painter, QPointF at) const;
    double faceTextHeight() const;

    AppState& app_;
    data::Album album_;
    CoverPaletteRef palette_;
    // Asks for an unknown palette once the frame the album came in is done.
    QTimer paletteAsk_;
    QRectF base_;
    QPointF offset_;
    double focus_ = 0;
    double scale_ = 1;
    double opacity_ = 1;
    bool settled_ = true;
    bool destination_ = false;
    motion::AnimatedValue<double> lift_;
    std::optional<CoverArt> spineArt_;
    std::optional<CoverArt> faceArt_;
    QPointer<ShelfPlayButton> play_;
    QPointer<ShelfMoreButton> more_;

    // What a cached picture was made from.
    struct PictureKey {
        QSize size;
        double ratio = 0;
        const CoverPalette* palette = nullptr;
        qint64 image = 0;
        int state = -1;
        int serial = 0;
        bool large = false;
        double scale = 0;
        bool operator==(const PictureKey&) const = default;
    };
    // The spine picture on hand and what it was made from, and its turned
    // text (moving spines draw it).
    PictureKey spineKey_;
    QImage spinePicture_;
    QImage spineText_;
    QSizeF spineTextBox_;
    PictureBudget* budget_ = nullptr;
    PictureKey spineCoverKey_;
    QPixmap spineCoverPicture_;
    QPoint spineCoverAt_;
    PictureKey faceCoverKey_;
    QPixmap faceCoverPicture_;
    // The rounded corners of the face-out cover, and what they were made of.
    QPixmap corners_[4];
    qint64 cornersKey_ = 0;
    double cornersRadius_ = 0;
    PictureKey faceTextKey_;
    QImage faceTextPicture_;
    // A passing album's small cover stretched to the face's size.
    PictureKey stretchedKey_;
    QImage stretchedPicture_;
    // Counts changes of what the pictures show of the record, so pictures of
    // the old one are not reused.
    int serial_ = 0;
};

}  // namespace library
