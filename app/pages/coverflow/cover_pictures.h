#pragma once

// The pictures of the covers on the stage: each cover's image decoded at the
// width it is shown at (the previous one kept while the next loads), drawn
// once per image and size into the square (a circle for artists), into its
// fading mirror and into the turned copies of the side places, so that a
// frame only copies them. A frame never waits for that work: images are
// asked for after the frame, a fresh image is made ready on a worker thread
// while its cover shows what it showed before (the placeholder at first),
// and the placeholder is made once for all covers of a kind.

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "pages/coverflow/stage_metrics.h"
#include "pages/coverflow/turned_copy.h"
#include "ui/image_service.h"

namespace coverflow {

struct CoverPicture {
    // The square (transparent outside the circle of an artist) and its
    // mirror: the lower part of the square upside down, fading out downwards.
    QImage face;
    QImage mirror;
    // The image is there (else the placeholder shows).
    bool loaded = false;
    // Copies turned for the left and the right side place, when made with
    // the picture.
    std::array<TurnedCopy, 2> turned;
};

class CoverPictures {
public:
    explicit CoverPictures(QWidget* owner) : owner_(owner) {}

    // The stage the turned copies are made for.
    void setStage(const StageMetrics& metrics);

    // The picture of the cover of the key: the image of the address shown
    // size x size at the pixel ratio (none: 2), or the placeholder with its
    // "user" or "music" glyph for an empty address, a failed image and while
    // the first image loads. A new image shows once it is made ready.
    const CoverPicture& _art(int key, const QString& url, bool isArtist, double size, double pixelRatio);

    // Covers not in the list are let go; their pictures are kept until
    // releaseRetired (freeing large pictures is slow enough to show in a
    // frame). Returns whether any was let go.
    bool keepOnly(const QList<int>& keys);
    void releaseRetired() { retired_.clear(); }
    void clear() { entries_.clear(); }
    // The image slot of a cover, when it has one (tests).
    const ImageSlot* slotOf(int key) const;
    // The cover shows the image its slot holds (tests).
    bool showsImage(int key) const;

private:
    // What a picture is made from.
    struct Source {
        QString url;
        bool artist = false;
        // The image's cache key: 0 for the placeholder.
        qint64 image = 0;
        QSize pixels;
        double ratio = 0;
        StageMetrics stage;
        bool operator==(const Source& o) const;
    };
    struct Entry {
        explicit Entry(QWidget* owner) : slot(owner), owner(owner) {}
        QString url;
        bool artist = false;
        ImageSlot slot;
        QPointer<QWidget> owner;
        // The address and width the slot is to ask for after the frame.
        QString wantedUrl;
        int wantedWidth = -1;
        bool asking = false;
        // The size and device px last asked for.
        double size = 0;
        QSize pixels;
        double ratio = 0;
        CoverPicture picture;
        // What the picture shows, and what is being made on a worker.
        std::optional<Source> shown;
        std::optional<Source> making;
    };

    void ask(int key, const std::shared_ptr<Entry>& entry);
    void make(const std::shared_ptr<Entry>& entry, const Source& source);
    const CoverPicture& placeholder(bool artist, QSize pixels, double size, double ratio);
    Source sourceOf(const Entry& e, QSize pixels, double ratio) const;

    QWidget* owner_;
    StageMetrics stage_;
    QHash<int, std::shared_ptr<Entry>> entries_;
    std::vector<std::shared_ptr<Entry>> retired_;
    // The placeholders by kind (artist or not), pixels and ratio.
    QHash<QString, CoverPicture> placeholders_;
};

// Makes the face, mirror and turned copies of an image shown size x size in
// `pixels` device px. Safe off the GUI thread, where it steps aside while
// strips run; never called from a strip.
CoverPicture makeCoverPicture(const QImage& image, bool artist, QSize pixels, double size, double ratio,
                              const StageMetrics& stage);

}  // namespace coverflow
