// The fixture page: what the view fixture's source holds, so the drawn covers
// and the names (Japanese, Chinese, Korean, very long ones, emoji) can be
// seen rendering in the theme's text styles. Items without a picture show
// the cover placeholder. The page stands on a FixtureApp the way a page of
// the app would, and its header line is read from that state.
#include <QPainter>

#include "gallery.h"
#include "music/lrc.h"
#include "support/fixture_pages.h"
#include "support/fixture_texts.h"
#include "support/view_fixture.h"
#include "ui/cover.h"
#include "ui/image_service.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {

using theme::Ts;

// Shows the fixture catalogue in two layers: cover pictures as child widgets, placed once in the
// constructor, and all text, painted afresh in paintEvent. Both read the same catalogue from the
// page's own FixtureApp and share the section tops at the end of the class, which keeps captions
// in line with their covers. The lower part of the page samples album names, a playlist name,
// comments and lyrics in two columns.
constexpr int kFixtureMargin = 40;
constexpr int kAlbumCover = 92;
constexpr int kSmallCover = 64;
constexpr int kGap = 14;

// A missing key gives an empty string, so an item without a name draws as blank text.
QString nameOf(const Json& item) { return json::toQString(item.value("name", std::string())); }
QString imageOf(const Json& item) { return json::toQString(item.value("imageUrl", std::string())); }

class FixturePage : public QWidget {
public:
    FixturePage()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The image service is a shared instance, so this setting is not limited to the page; it
        // is made before the first Cover is created.
        ImageService::instance().setLoader({});
        // app_ is a member and so is fully built before this body runs, although it is declared at
        // the end of the class.
        const view_fixture::Catalogue& c = app_.fixture.catalogue();

        int x = kFixtureMargin;
        int y = 120;
        for (const Json& album : c.albums) {
            // Wraps when the next cover would cross the right margin. Rows start at 120 and 226,
            // and the second ends at 318, above the artists caption at 356; a third row would
            // reach 424 and run into the artist covers at 380.
            if (x + kAlbumCover > gallery::kWidth - kFixtureMargin) {
                x = kFixtureMargin;
                y += kAlbumCover + kGap;
            }
            (new Cover(imageOf(album), kAlbumCover, kAlbumCover, 12, this))->move(x, y);
            x += kAlbumCover + kGap;
        }

        x = kFixtureMargin;
        // Artists and playlists each stay on a single row and do not wrap, taking 78 pixels per
        // cover. The artist radius of half the size, 32, makes those covers round.
        for (const Json& artist : c.artists) {
            (new Cover(imageOf(artist), kSmallCover, kSmallCover, kSmallCover / 2.0, this))->move(x, kArtistsTop);
            x += kSmallCover + kGap;
        }
        x = kFixtureMargin;
        for (const Json& playlist : c.playlists) {
            (new Cover(imageOf(playlist), kSmallCover, kSmallCover, 10, this))->move(x, kPlaylistsTop);
            x += kSmallCover + kGap;
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        const view_fixture::Catalogue& c = app_.fixture.catalogue();
        const Ts label = Ts().w(700).c(QColor::fromRgba(theme::P.text3)).f(theme::F::semi);
        const auto caption = [&](const QString& text, int y) {
            theme::tx(text, 13, label).paint(p, QRectF(kFixtureMargin, y, 1000, 20));
        };

        theme::tx(QStringLiteral("Fixture source"), 30, Ts().w(800).f(theme::F::wide))
            .paint(p, QRectF(kFixtureMargin, 28, 1000, 40));
        const QString id = app_->sourceId();
        // The two-string arg fills %1 and %2 in one pass, so a marker inside the first name cannot
        // be replaced by the second. The calls after it fill the lowest marker left, so the counts
        // have to stay in the order of the text.
        theme::tx(QStringLiteral("%1 · %2 · %3 artists · %4 albums · %5 tracks · %6 playlists · %7 home sections")
                      .arg(app_->sources().get(id)->info().name, app_->accounts().value(id).name)
                      .arg(c.artists.size())
                      .arg(c.albums.size())
                      .arg(c.tracks.size())
                      .arg(c.playlists.size())
                      .arg(view_fixture::homePage(c)["sections"].size()),
                  14, Ts().w(500).c(QColor::fromRgba(theme::P.text2)))
            .paint(p, QRectF(kFixtureMargin, 70, 1200, 20));
        caption(QStringLiteral("ALBUMS"), 96);
        caption(QStringLiteral("ARTISTS"), kArtistsTop - 24);
        caption(QStringLiteral("PLAYLISTS"), kPlaylistsTop - 24);
        caption(QStringLiteral("NAMES"), kNamesTop - 24);

        // Names in the styles the pages use: card titles, artist lines, rows.
        const Ts title = Ts().w(700).f(theme::F::semi);
        const Ts secondary = Ts().w(500).c(QColor::fromRgba(theme::P.text2));
        const QStringList albums{QStringLiteral("al-natsu"), QStringLiteral("al-yuguang"), QStringLiteral("al-byeol"),
                                 QStringLiteral("al-long")};
        double y = kNamesTop;
        for (const QString& id : albums) {
            // The ids listed above must be in the catalogue and each album needs at least one
            // artist, because the artist name is read below without a check.
            const Json& album = c.albumById.value(id);
            theme::tx(nameOf(album), 18, title).paint(p, QRectF(kFixtureMargin, y, 560, 26));
            theme::tx(nameOf(album["artists"][0]), 13, secondary).paint(p, QRectF(kFixtureMargin, y + 26, 560, 18));
            y += 54;
        }
        // y has moved on by 54 for each of the four albums, so the playlist name stands at 816,
        // under the last of them.
        const QString emojiPlaylist = nameOf(c.playlistById.value(QStringLiteral("pl-night-drive")));
        theme::tx(emojiPlaylist, 18, title).paint(p, QRectF(kFixtureMargin, y, 560, 26));

        // The right column: a comment with emoji, the long comment on two
        // lines, and lyric lines with their translations.
        const double right = 660;
        const Json comments = view_fixture::comments(c, view_fixture::kCommentTrack, 0, QStringLiteral("new"));
        y = kNamesTop;
        // These are positions in the returned list, read without a bounds check: the fixture has
        // to return at least five comments, and a change in their order changes which two are
        // shown.
        for (int i : {1, 4}) {
            const Json& comment = comments["comments"][std::size_t(i)];
            theme::tx(nameOf(comment["user"]), 13, Ts().w(700)).paint(p, QRectF(right, y, 580, 18));
            const Ts body = Ts().w(500);
            theme::tx(json::toQString(comment["text"]), 14, body, {2}).paint(p, QRectF(right, y + 20, 580, 40));
            y += 66;
        }
        const Lyrics lyrics = Lyrics::fromJson(view_fixture::lyrics(view_fixture::kSameStampTrack));
        const QList<LyricLine> lines = lrc::lyricLines(lyrics);
        // The size check lets a lyric with fewer than two lines draw what it has.
        for (int i = 0; i < 2 && i < lines.size(); ++i) {
            theme::tx(lines.at(i).text, 24, Ts().w(800)).paint(p, QRectF(right, y, 580, 32));
            theme::tx(lines.at(i).translation, 14, secondary).paint(p, QRectF(right, y + 32, 580, 20));
            y += 60;
        }
    }

private:
    // Captions stand 24 above these tops. Covers are 64 high, so artists end at 444 before the
    // caption at 466, and playlists end at 554 before the caption at 576; a larger cover size
    // means moving these.
    static constexpr int kArtistsTop = 380;
    static constexpr int kPlaylistsTop = 490;
    static constexpr int kNamesTop = 600;

    FixtureApp app_;
};

[[maybe_unused]] const bool fixtureRegistered =
    gallery::addPage(QStringLiteral("fixture"), QStringLiteral("the covers and names of the view fixture"),
                     [] { return new FixturePage; });

}  // namespace
