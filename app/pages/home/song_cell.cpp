#include "pages/home/song_cell.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "l10n/l10n.h"
#include "pages/home/theme_home_tokens.h"
#include "state/app_state.h"
#include "ui/cover.h"
#include "ui/icons.h"
#include "ui/link_text.h"
#include "ui/links.h"
#include "ui/menu.h"
#include "ui/playing_bars.h"
#include "ui/squircle.h"
#include "ui/state_binding.h"
#include "ui/text.h"
#include "ui/track_menu.h"

namespace home_sections {

namespace {

constexpr double kCellNameSize = 14;
constexpr double kCellArtistsSize = 12;
constexpr double kDurationSize = 13;
constexpr double kCellGlyph = 20;

theme::Tx cellNameText(const QString& name, bool current)
{
    const QColor color = current ? theme::accent : QColor::fromRgba(theme::P.text);
    return theme::tx(name, kCellNameSize, theme::Ts().w(700).c(color));
}

theme::Ts cellArtistsStyle() { return theme::Ts().w(500).c(theme::song_cell::artists); }

double cellArtistsLineHeight()
{
    return theme::tx(QStringLiteral("A"), kCellArtistsSize, cellArtistsStyle()).lineHeight();
}

theme::Tx durationTx(const QString& text)
{
    return theme::tx(text, kDurationSize, theme::Ts().w(600).c(theme::song_cell::duration).tnum(), {1, Qt::AlignRight});
}

}  // namespace

SongCell::SongCell(AppState& app, data::Track track, std::function<void()> play, QWidget* parent)
    : Tap(parent),
      app_(app),
      track_(std::move(track)),
      play_(std::move(play)),
      art_(std::make_unique<CoverArt>(this)),
      fill_(this, {.rest = theme::colors::clear, .hover = theme::song_cell::hover}, theme::song_cell::hoverMs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(track_.name);
    art_->setUrl(track_.imageUrl);
    setOnDoubleTap([this] { runPlay(); });
    setOnSecondaryTap(
        [this](QPoint windowPos) { menu::showMenu(this, windowPos, menus::trackMenu(this, app_, track_)); });

    cover_ = new Tap(this);
    cover_->setAccessibleName(track_.name);
    cover_->setBuilder([this](QPainter& painter, const QRectF& rect, bool, bool) { paintCover(painter, rect); });
    cover_->setOnTap([this] { runPlay(); });
    bars_ = std::make_unique<PlayingBarsMotion>(cover_, false, 0.0);

    heart_ = new Tap(this);
    heart_->setBuilder([this](QPainter& painter, const QRectF& rect, bool, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QString icon = liked_ ? QStringLiteral("heart-filled") : QStringLiteral("heart");
        Ico(icon, kHeart, liked_ ? theme::song_cell::liked : theme::song_cell::heart).paintCentered(painter, rect);
    });
    heart_->setOnTap([this] { app_.toggleLike(track_); });
    heart_->hide();

    artists_ = new LinkText(app_, links::artistLine(app_, track_), theme::ts(kCellArtistsSize, cellArtistsStyle()),
                            std::nullopt, this);

    if (unavailable()) {
        auto* faint = new QGraphicsOpacityEffect(this);
        faint->setOpacity(theme::song_cell::unavailableOpacity);
        setGraphicsEffect(faint);
    }
    binding_ =
        new StateBinding(this, app_, StateArea::playback | StateArea::queue | StateArea::likes, [this] { refresh(); });
    binding_->refreshNow();
}

SongCell::~SongCell() = default;

void SongCell::runPlay()
{
    if (unavailable() || !play_) return;
    auto play = play_;
    play();
}

void SongCell::refresh()
{
    current_ = app_.track().key() == track_.key();
    playing_ = current_ && app_.playing();
    liked_ = app_.liked().contains(track_.key());
    bars_->update(playing_, 0.0);
    heart_->setTooltip(liked_ ? l10n::L().actionUnlike() : l10n::L().actionLike());
    layoutParts();
    update();
    cover_->update();
    heart_->update();
}

QSize SongCell::sizeHint() const { return QSize(300, kHeight); }

bool SongCell::overlayShown() const { return (hovered() && !unavailable()) || current_; }

bool SongCell::barsShown() const { return overlayShown() && current_ && !hovered(); }

QString SongCell::durationText() const
{
    return track_.seconds >= 1 ? data::fmtTime(double(track_.seconds)) : QString();
}

QRectF SongCell::durationRect() const
{
    if (durationText().isEmpty()) return {};
    return QRectF(width() - kInset - kDuration, 0, kDuration, height());
}

QRectF SongCell::nameRect() const
{
    const double left = kInset + kCover + kCoverGap;
    double right = width() - kInset - kDuration - kGap;
    if (heart_->isVisibleTo(this)) right = heart_->geometry().left() - kGap;
    const theme::Tx name = cellNameText(track_.name, current_);
    const double top = (height() - name.lineHeight() - kNameGap - cellArtistsLineHeight()) / 2;
    return QRectF(left, top, std::max(0.0, right - left), name.lineHeight());
}

void SongCell::layoutParts()
{
    cover_->setGeometry(QRectF(kInset, (height() - kCover) / 2, kCover, kCover).toRect());
    const bool heartShown = hovered() || liked_;
    const double heartLeft = width() - kInset - kDuration - kGap - kHeart;
    heart_->setGeometry(QRectF(heartLeft, (height() - kHeart) / 2, kHeart, kHeart).toRect());
    heart_->setVisible(heartShown);
    const QRectF name = nameRect();
    const double h = std::ceil(cellArtistsLineHeight());
    artists_->setGeometry(QRectF(name.left(), name.bottom() + kNameGap, name.width(), h).toRect());
}

void SongCell::resizeEvent(QResizeEvent*) { layoutParts(); }

void SongCell::onStatesChanged()
{
    fill_.follow({.hovered = hovered() && !unavailable()});
    layoutParts();
    update();
    cover_->update();
}

void SongCell::paintCover(QPainter& painter, const QRectF& rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    art_->paint(painter, rect, theme::song_cell::coverRadius);
    if (!overlayShown()) return;
    theme::squircle(theme::song_cell::coverRadius).fill(theme::song_cell::overlay).paint(painter, rect);
    if (barsShown()) {
        const QPointF at(rect.center().x() - playing_bars::kSide / 2, rect.center().y() - playing_bars::kSide / 2);
        playing_bars::paint(painter, at, theme::song_cell::overlayInk, bars_->t(), bars_->amplitude());
        return;
    }
    const QString icon = current_ && playing_ ? QStringLiteral("pause") : QStringLiteral("play");
    Ico(icon, kCellGlyph, theme::song_cell::overlayInk).paintCentered(painter, rect);
}

void SongCell::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    if (rect.width() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(theme::song_cell::radius).fill(fill_.value()).paint(painter, rect);
    const QRectF name = nameRect();
    if (name.width() >= 1) cellNameText(track_.name, current_).paint(painter, name);
    if (const QRectF box = durationRect(); !box.isEmpty()) {
        const theme::Tx text = durationTx(durationText());
        const double h = text.lineHeight();
        text.paint(painter, QRectF(box.left(), (height() - h) / 2, box.width(), h));
    }
}

}  // namespace home_sections
