#pragma once

// The pictures of the covers on the stage: each cover's image decoded at the
// width it is shown at (the previous one kept while the next loads), drawn
// once per image and size into the square (a circle for artists) and into
// its fading mirror, so that a frame only copies them in perspective.

#include <QHash>
#include <QImage>
#include <QString>
#include <memory>

#include "ui/image_service.h"

namespace coverflow {

struct CoverPicture {
    // The square (transparent outside the circle of an artist) and its
    // mirror: the lower part of the square upside down, fading out downwards.
    QImage face;
    QImage mirror;
    // The image is there (else the placeholder shows).
    bool loaded = false;
};

class CoverPictures {
public:
    explicit CoverPictures(QWidget* owner) : owner_(owner) {}

    // The picture of the cover of the key: the image of the address shown
    // size x size at the pixel ratio (none: 2), or the placeholder with its
    // "user" or "music" glyph for an empty address, a failed image and while
    // the first image loads.
    const CoverPicture& _art(int key, const QString& url, bool isArtist, double size, double pixelRatio);

    // Covers not asked for since the last call are let go.
    void keepOnly(const QList<int>& keys);
    void clear() { entries_.clear(); }
    // The image slot of a cover, when it has one (tests).
    const ImageSlot* slotOf(int key) const;

private:
    struct Entry {
        explicit Entry(QWidget* owner) : slot(owner) {}
        QString url;
        bool artist = false;
        ImageSlot slot;
        CoverPicture picture;
        // What the picture was drawn from.
        qint64 image = -1;
        int state = -1;
        QSize pixels;
        double ratio = 0;
    };

    static void draw(Entry& entry, double size, double ratio);
    static QImage albumFace(const Entry& entry);

    QWidget* owner_;
    QHash<int, std::shared_ptr<Entry>> entries_;
};

}  // namespace coverflow
