// The browse parts page: the album timeline with a hovered album, the year
// scrubber with a hovered tick, the notices (an error with Retry, loading, a
// missing plug-in), artwork tiles with and without a picture, link lines
// with a hovered name, a line cut at its box, and a library tab's empty
// state. The pointer is simulated so the shot shows the hover states.
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "gallery.h"
#include "l10n/l10n.h"
#include "pages/common/art.h"
#include "pages/common/error_text.h"
#include "pages/common/notice.h"
#include "pages/common/source_helpers.h"
#include "pages/library/empty_state.h"
#include "pages/library/timeline.h"
#include "pages/library/year_scrubber.h"
#include "state/routes.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/empty_message.h"
#include "ui/image_service.h"
#include "ui/link_text.h"
#include "ui/links.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {

using theme::Ts;

// Albums by year: a few per year with gaps between years, as the albums tab lays them out.
struct Shelf {
    // One entry per album, in step with `years`: index i in both lists is the same album. A
    // position counts album steps, not pixels.
    QList<double> positions;
    QList<int> years;
    // One tick per year, at the position of that year's first album.
    QList<library::TimelineTick> ticks;
    double maximum = 0;
};

// Builds the made-up shelf. `current` is an album index and must be below the sum of `counts`
// (38), since it indexes `years` directly to find the year whose tick is marked.
Shelf shelf(int current)
{
    Shelf s;
    const int counts[] = {2, 3, 1, 4, 2, 2, 5, 1, 3, 2, 4, 3, 1, 2, 3};
    // Positions run on with one extra step after a year: 2009 takes 0 and 1, 2 stays empty, and
    // 2010 starts at 3.
    double pos = 0;
    int year = 2009;
    for (int count : counts) {
        for (int i = 0; i < count; ++i) {
            s.positions << pos;
            s.years << year;
            pos += 1;
        }
        pos += 1;  // a gap between years
        ++year;
    }
    // Taken from the last album, not from `pos`, which has already moved past the closing gap: 51
    // rather than 53.
    s.maximum = s.positions.last();
    // No album has the year -1, so the first one always starts a tick. Albums of one year lie side
    // by side, so comparing with the year before is enough to skip repeats.
    int seen = -1;
    for (int i = 0; i < s.positions.size(); ++i) {
        if (s.years[i] == seen) continue;
        seen = s.years[i];
        // Decades get level 2, other years divisible by five level 1, the rest 0: 2010 gives 2,
        // 2015 gives 1, 2016 gives 0. The decade test comes first because a decade also divides by
        // five.
        const int level = seen % 10 == 0 ? 2 : seen % 5 == 0 ? 1 : 0;
        s.ticks << library::TimelineTick{level, s.positions[i], s.years[i] == s.years[current], QString::number(seen)};
    }
    return s;
}

// `at` is in the widget's own coordinates; the global position is derived from it so both agree.
// sendEvent delivers before it returns, so the event can live on the stack.
void moveTo(QWidget* widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(widget, &move);
}

class BrowsePartsPage : public QWidget {
public:
    BrowsePartsPage()
    {
        // Qt no longer clears the background before painting, so paintEvent has to fill the whole
        // rectangle.
        setAttribute(Qt::WA_OpaquePaintEvent);
        ImageService::instance().setLoader({});
        AppState& app = *app_;
        const view_fixture::Catalogue& c = app_.fixture.catalogue();

        // Index 17 is the fourth album of 2015, at position 23, so the 2015 tick is the marked
        // one.
        constexpr int kCurrent = 17;
        const Shelf albums = shelf(kCurrent);
        timeline_ = new library::Timeline(
            albums.positions, albums.maximum, kCurrent, [](int) {},
            [years = albums.years](int i) { return QStringLiteral("Album %1 · %2").arg(i + 1).arg(years.value(i)); },
            albums.ticks, this);
        timeline_->setGeometry(0, 44, 1140, int(library::TicksPainter::kHeight));

        // The label turns a fraction into an index over the seven years: 0.3 gives int(0.3 * 6) =
        // 1, so "2023", and 1.0 gives the last, "2008".
        const QStringList years{"2024", "2023", "2021", "2019", "2016", "2012", "2008"};
        scrubber_ = new library::YearScrubber(
            0.3, years, [](double) {}, [years](double f) { return years.value(int(f * (years.size() - 1))); }, this);
        scrubber_->move(1196, 150);

        const int top = 130;
        addCaption(QStringLiteral("Notices"), 40, top);
        // The error is wrapped without being thrown here, so the notice shows the text errorText
        // gives for a failed source.
        const QString failure = remote::errorText(std::make_exception_ptr(SourceError(SourceErrorKind::failed)));
        place(new Notice(
                  failure, l10n::L().actionRetry(), [] {}, this),
              40, top);
        place(new Notice(l10n::L().stateLoading(), std::nullopt, {}, this), 380, top);
        place(remote::_missing(QStringLiteral("netease"), this), 720, top);

        const int artTop = 380;
        addCaption(QStringLiteral("Artwork and link texts"), 40, artTop);
        const QString cover = json::toQString(c.albums.value(0).value("imageUrl", std::string()));
        (new Art(cover, 96, false, this))->move(40, artTop + 24);
        (new Art(QString(), 96, false, this))->move(152, artTop + 24);
        (new Art(QString(), 96, true, this))->move(264, artTop + 24);

        const theme::TextStyle line = theme::ts(14, Ts().w(500).c(QColor::fromRgba(theme::P.text2)));
        const data::Track track = app_.fixture.entry(c.trackIds().value(0));
        // A copy of the track gets a second artist before it is converted, so `duet` carries both
        // while `track` keeps the fixture's own artists.
        Track two = app_.fixture.track(c.trackIds().value(0));
        two.artists << app_.fixture.artist(c.artistIds().value(3));
        const data::Track duet = data::Track::of(two);
        hovered_ = new LinkText(app, links::joinLinks({links::artistLinks(app, duet), links::albumLinks(app, duet)}),
                                line, std::nullopt, this);
        hovered_->setGeometry(40, artTop + 136, 400, 24);
        (new LinkText(app, links::joinLinks({links::artistLinks(app, track), links::albumLinks(app, track)}), line,
                      std::nullopt, this))
            ->setGeometry(40, artTop + 166, 400, 24);
        // All the catalogue's artists go into one line, in a box 60 px narrower than the two
        // above, to show the cut.
        QList<LinkSegment> many;
        for (const QString& id : c.artistIds())
            many << LinkSegment{Route::remote(Route::Kind::remoteArtist, c.sourceId, id).text(),
                                app_.fixture.artist(id).name};
        (new LinkText(app, links::joinLinks({many}), line, std::nullopt, this))->setGeometry(40, artTop + 196, 340, 24);

        addCaption(QStringLiteral("Library tab, empty"), 480, artTop);
        auto* search = new Btn(l10n::L().actionGoSearch(), BtnSize::m, BtnKind::secondary);
        search->setOnTap([] {});
        library::_emptyAt(new EmptyMessage(l10n::L().libraryNoAlbums(), std::nullopt, {search}), this)
            ->setGeometry(480, artTop + 24, 560, 460);

        // Pointers at rest: an album of the timeline, a tick of the scrubber, an artist.
        QTimer::singleShot(0, this, [this] {
            // These moves run from the event loop, after showView has shown the page. Each point
            // is local to the widget that receives it; segment 2 is counted from 0.
            moveTo(timeline_, QPoint(library::Timeline::kInset + 330, 40));
            moveTo(scrubber_, QPoint(12, int(library::VTicks::tickMiddle(42))));
            moveTo(hovered_, hovered_->segmentRect(2).center());
            // The hover labels fade in.
            gallery::delayShot(this, 400);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        const auto caption = [&](const QString& text, int x, int y) {
            theme::tx(text, 12, Ts().w(600).c(QColor::fromRgba(theme::P.text3))).paint(p, QRectF(x, y, 400, 16));
        };
        caption(QStringLiteral("Album timeline"), 40, 16);
        caption(QStringLiteral("Year scrubber"), 1150, 126);
        for (const auto& [text, at] : captions_) caption(text, at.x(), at.y());
    }

private:
    // Only records the caption; paintEvent draws it later.
    void addCaption(const QString& text, int x, int y) { captions_ << qMakePair(text, QPoint(x, y)); }
    // The width is fixed at 320 and the height follows from the wrapped text. The notices start
    // 340 apart, which leaves 20 px between them.
    void place(Notice* notice, int x, int y) { notice->setGeometry(x, y, 320, notice->heightForWidth(320)); }

    FixtureApp app_;
    library::Timeline* timeline_ = nullptr;
    library::YearScrubber* scrubber_ = nullptr;
    LinkText* hovered_ = nullptr;
    QList<QPair<QString, QPoint>> captions_;
};

// Runs before main, while no QApplication exists yet, so it registers only a factory; the widget
// is made when the page is asked for.
[[maybe_unused]] const bool browsePartsRegistered = gallery::addPage(
    QStringLiteral("browse-parts"),
    QStringLiteral("the album timeline and year scrubber hovered, notices, artwork tiles, link texts, a tab's "
                   "empty state"),
    [] { return new BrowsePartsPage; });

}  // namespace
