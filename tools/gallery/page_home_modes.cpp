// The home modes page: the modes section of the fixture's home page (a
// station hero with its preview, a covers hero and three tiles), a second
// section whose station is playing beside a playlist hero, and a section of
// one mode (a hero half the row wide, with a single picture and nothing to
// play). The shot waits for the previews and the station to start.
#include <QPainter>
#include <QTimer>

#include "core/async.h"
#include "gallery.h"
#include "pages/home/modes_section.h"
#include "pages/home/station_hero.h"
#include "support/fixture_pages.h"
#include "support/view_fixture.h"
#include "ui/cover.h"
#include "ui/image_service.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {

using theme::Ts;

constexpr int kModesMargin = 40;
constexpr int kModesTop = 24;
constexpr int kModesCaption = 24;
constexpr int kModesSectionGap = 28;
// How long the page waits at most for the previews and the station.
constexpr int kMaxWaitMs = 10000;
constexpr int kPollMs = 100;

enum FixtureMode { kDailyRadio, kFreshFinds, kStarStation, kCityPop, kQuietHours };

class HomeModesPage : public QWidget {
public:
    HomeModesPage()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        ImageService::instance().setLoader({});
        AppState& app = *app_;
        const QString source = app_.fixture.sourceId();
        const QList<Mode> modes =
            Browse::fromJson(view_fixture::homePage(app_.fixture.catalogue())).sections.value(0).modes;

        const int width = gallery::kWidth - 2 * kModesMargin;
        int y = kModesTop;
        const auto add = [&](const QString& caption, QList<Mode> shown) {
            captions_ << qMakePair(caption, y);
            auto* section = new ModesSection(app, source, std::move(shown), this);
            section->setGeometry(kModesMargin, y + kModesCaption, width, section->height());
            y += kModesCaption + section->height() + kModesSectionGap;
            return section;
        };
        const ModesSection* all = add(QStringLiteral("Modes section: a station preview, a mix, three tiles"), modes);
        const ModesSection* playing =
            add(QStringLiteral("The station playing, a playlist"), {modes.value(kStarStation), modes.value(kCityPop)});
        add(QStringLiteral("One mode with a picture only"), {modes.value(kQuietHours)});

        auto* preview = qobject_cast<home_sections::StationHero*>(all->heroes().value(0));
        auto* current = qobject_cast<home_sections::StationHero*>(playing->heroes().value(0));
        const Mode star = modes.value(kStarStation);
        async::start(app.playStation(source, star.station, star.title), QStringLiteral("gallery: "));

        // Holds the shot until the preview shows and the station plays with
        // both covers loaded, then a little longer for the other pictures.
        gallery::delayShot(this, 3 * kPollMs);
        auto* poll = new QTimer(this);
        poll->start(kPollMs);
        connect(poll, &QTimer::timeout, this, [this, poll, preview, current] {
            waited_ += kPollMs;
            const auto loaded = [](const home_sections::StationHero* hero) {
                return hero && hero->shown().track && hero->cover().slot().state() == ImageSlot::State::loaded;
            };
            const bool ready = loaded(preview) && loaded(current) && current->shown().playing;
            if (ready || waited_ >= kMaxWaitMs) {
                poll->stop();
                gallery::delayShot(this, 600);
            } else {
                gallery::delayShot(this, 3 * kPollMs);
            }
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        for (const auto& [text, y] : captions_)
            theme::tx(text, 12, Ts().w(600).c(QColor::fromRgba(theme::P.text3)))
                .paint(p, QRectF(kModesMargin, y, 600, 16));
    }

private:
    FixtureApp app_;
    QList<QPair<QString, int>> captions_;
    int waited_ = 0;
};

[[maybe_unused]] const bool homeModesRegistered = gallery::addPage(
    QStringLiteral("home-modes"),
    QStringLiteral("the modes section: station heroes previewing and playing, covers heroes, mode tiles, one "
                   "mode alone"),
    [] { return new HomeModesPage; });

}  // namespace
