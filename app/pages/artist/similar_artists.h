#pragma once

// The similar artists: the section title and one row of at most eight
// entries spread over the width with equal space between them. Each entry
// is a 128 px round picture over the name; it shrinks while pressed, grows
// while hovered, and a tap opens the artist unless it has no route.

#include <QList>
#include <QWidget>
#include <functional>

#include "pages/artist/artist_data.h"
#include "ui/cover.h"
#include "ui/press_scale.h"
#include "ui/section_title.h"
#include "ui/tap.h"

namespace artist {

class SimilarArtist : public Tap {
    Q_OBJECT

public:
    static constexpr double kSide = 128;
    static constexpr double kNameGap = 10;
    static constexpr int kHeight = 128 + 10 + 20;

    SimilarArtist(ArtistRelated related, std::function<void(const QString&)> open, QWidget* parent = nullptr);

    const ArtistRelated& related() const { return related_; }
    double scale() const { return scale_.value(); }
    QSize sizeHint() const override { return {int(kSide), kHeight}; }

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    ArtistRelated related_;
    CoverArt picture_;
    PressScale scale_;
};

class SimilarArtists : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMax = 8;
    static constexpr int kTitleGap = 16;

    SimilarArtists(const QList<ArtistRelated>& related, std::function<void(const QString&)> open,
                   QWidget* parent = nullptr);

    const QList<SimilarArtist*>& entries() const { return entries_; }
    int heightFor() const { return SectionTitle::kHeight + kTitleGap + SimilarArtist::kHeight; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SectionTitle* title_;
    QList<SimilarArtist*> entries_;
};

}  // namespace artist
