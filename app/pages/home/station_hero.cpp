/*
 * Keeps the card in step with the app through refresh(), which reads the station's state into
 * shown_ and passes it to the cover, bars, label, buttons, texts and menu; paintContent() draws
 * from the same shown_. The binding runs it again on changes of playback, queue or sources. Beside
 * that, the constructor starts a coroutine that fetches the station's tracks, stores them in the
 * shared preview map and refreshes through the binding, so the binding must exist before the
 * coroutine starts.
 */
#include "pages/home/station_hero.h"

#include <QLinearGradient>
#include <QPainter>

#include "core/async.h"
#include "core/lifetime.h"
#include "l10n/l10n.h"
#include "pages/home/hero_text.h"
#include "pages/home/station_preview.h"
#include "pages/home/theme_home_tokens.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/cover.h"
#include "ui/links.h"
#include "ui/menu.h"
#include "ui/playing_bars.h"
#include "ui/squircle.h"
#include "ui/state_binding.h"
#include "ui/track_menu.h"

namespace home_sections {

namespace {

QColor fadeAt(double alpha)
{
    // Replaces the alpha of the theme colour, so the gradient stops below share one hue and differ
    // only in opacity.
    QColor c = theme::hero::fade;
    c.setAlphaF(float(alpha));
    return c;
}

}  // namespace

StationHero::StationHero(AppState& app, QString sourceId, Mode mode, QWidget* parent)
    : Tap(parent),
      app_(app),
      sourceId_(std::move(sourceId)),
      mode_(std::move(mode)),
      cover_(std::make_unique<CoverArt>(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(mode_.title);
    setCursorShape(Qt::ArrowCursor);

    bars_ = new PlayingBars(false, std::nullopt, kBarsRest);
    label_ = new HeroLabel(bars_, theme::tx(mode_.title, kLabelSize));
    play_ = new PlayPill(std::nullopt, QStringLiteral("play"), kPillHeight,
                         [this] { startStation(app_, sourceId_, mode_); });
    next_ = new IconBtn(QStringLiteral("next"), BtnSize::m);
    next_->setTooltip(l10n::L().actionNext());
    next_->setOnTap([this] { nextInStation(app_, sourceId_, mode_); });
    text_ = new HeroText(app_, label_, mode_.title, mode_.subtitle, {play_, next_}, std::nullopt, std::nullopt, this);

    binding_ = new StateBinding(this, app_, StateArea::playback | StateArea::queue | StateArea::sources,
                                [this] { refresh(); });
    binding_->refreshNow();
    async::start(preview(), QStringLiteral("home: "));
}

// CoverArt is complete here, as the unique_ptr needs to delete it.
StationHero::~StationHero() = default;

QCoro::Task<void> StationHero::preview()
{
    const lifetime::Guard alive(this);
    const QString key = stationKey(sourceId_, mode_.station);
    // An empty kept list counts as no preview, so a hero built later for the same station asks
    // again.
    if (!_stationPreview().value(key).isEmpty()) co_return;
    try {
        QCoro::Task<QList<data::Track>> batch = app_.stationBatch(sourceId_, mode_.station);
        QList<data::Track> tracks = co_await std::move(batch);
        // Stands before any use of members, because the hero may have been deleted during the
        // wait.
        co_await alive;
        _stationPreview().insert(key, std::move(tracks));
        binding_->refreshNow();
    } catch (const std::exception&) {
        // No preview: the hero shows the mode until it is built anew.
    }
}

void StationHero::refresh()
{
    shown_ = stationShown(app_, sourceId_, mode_);
    const std::optional<data::Track>& track = shown_.track;
    cover_->setUrl(track ? track->imageUrl : QString());
    bars_->setPlaying(shown_.playing);
    label_->setText(theme::tx(mode_.title, kLabelSize, theme::Ts().w(700).c(theme::accent)));

    play_->setIcon(shown_.playing ? QStringLiteral("pause") : QStringLiteral("play"));
    play_->setLabel(shown_.playing ? l10n::L().actionPause() : l10n::L().actionPlay());
    // Depends on being current, not on playing: a paused current station shows the play icon but
    // resumes through togglePlay(), while a station that is not current is started.
    if (shown_.current)
        play_->setOnTap([this] { app_.togglePlay(); });
    else
        play_->setOnTap([this] { startStation(app_, sourceId_, mode_); });
    next_->setEnabled(track.has_value());

    if (track) {
        text_->setTitle(track->name, QList<LinkSegment>{LinkSegment{app_.albumRouteOf(*track), track->name}});
        text_->setSubtitle(track->artists, links::artistLine(app_, *track));
    } else {
        text_->setTitle(mode_.title);
        text_->setSubtitle(mode_.subtitle);
    }

    if (track) {
        setOnSecondaryTap([this](QPoint windowPos) {
            // Looks at shown_ when the click comes, not when the handler was set, so the menu is
            // for the track shown at that moment.
            if (!shown_.track) return;
            menu::showMenu(this, windowPos, menus::trackMenu(this, app_, *shown_.track));
        });
    } else {
        setOnSecondaryTap({});
    }
    update();
}

void StationHero::resizeEvent(QResizeEvent*) { text_->setGeometry(rect()); }

void StationHero::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    if (rect.width() < 1 || rect.height() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPainterPath card = theme::squirclePath(rect, theme::hero::radius);
    painter.fillPath(card, theme::home_card::rest);
    if (!shown_.track) return;
    // The clip rounds the cover, which is why that is painted with radius 0, and it holds for both
    // gradients too.
    painter.setClipPath(card);
    cover_->paint(painter, rect, 0);
    // Hides the cover behind the texts and clears to the right. On a card 1000 px wide the fade is
    // full up to 360, 0.8 at 490, 0.6 at 620 and gone at the right edge.
    QLinearGradient across(rect.topLeft(), rect.topRight());
    across.setColorAt(0, fadeAt(1));
    across.setColorAt(0.36, fadeAt(1));
    across.setColorAt(0.62, fadeAt(0.6));
    across.setColorAt(1, fadeAt(0));
    painter.fillRect(rect, across);
    // Darkens just the lower half, on top of the first fade: three quarters of the way down its
    // alpha is 0.2.
    QLinearGradient down(rect.topLeft(), rect.bottomLeft());
    down.setColorAt(0.5, fadeAt(0));
    down.setColorAt(1, fadeAt(0.4));
    painter.fillRect(rect, down);
}

}  // namespace home_sections
