/*
 * Draws one mode as a tappable tile and keeps it in step with playback. A binding on the playback
 * and queue areas runs refresh, which stores the flags and the cover address that paintContent
 * later draws from. The text geometry hangs on the play button: resizeEvent places it, titleRect
 * ends to its left, and the painting of both text lines starts from titleRect.
 */
#include "pages/home/mode_row.h"

#include <QPainter>
#include <algorithm>

#include "l10n/l10n.h"
#include "pages/home/mode_actions.h"
#include "pages/home/section_parts.h"
#include "pages/home/theme_home_tokens.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/cover.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/state_binding.h"
#include "ui/text.h"

namespace home_sections {

namespace {

constexpr double kModeTitleSize = 15;
constexpr double kModeSubtitleSize = 12;
constexpr double kLineGap = 4;
constexpr double kGlyph = 20;
constexpr double kBroadcast = 16;
constexpr double kBroadcastGap = 5;

theme::Tx subtitleText(const QString& text)
{
    return theme::tx(text, kModeSubtitleSize, theme::Ts().w(500).c(theme::hero::muted));
}

}  // namespace

ModeRow::ModeRow(AppState& app, QString sourceId, Mode mode, QWidget* parent)
    : Tap(parent),
      app_(app),
      sourceId_(std::move(sourceId)),
      mode_(std::move(mode)),
      cover_(std::make_unique<CoverArt>(this)),
      fill_(this, {.rest = _card(), .hover = _cardHover()}, theme::home_card::hoverMs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(mode_.title);
    setOnTap([this] { openMode(app_, sourceId_, mode_); });
    play_ = new IconBtn(QStringLiteral("play"), BtnSize::s, this);
    play_->setOnTap([this] { playMode(app_, sourceId_, mode_); });
    // refresh writes to the play button and the cover, so both must exist before the binding that
    // calls it.
    binding_ = new StateBinding(this, app_, StateArea::playback | StateArea::queue, [this] { refresh(); });
    binding_->refreshNow();
}

// Defined here because the header only forward-declares CoverArt, and unique_ptr needs the
// complete type to delete it.
ModeRow::~ModeRow() = default;

void ModeRow::refresh()
{
    // Only a station can be current. A tile with a playlist or loose tracks keeps the play icon
    // and the plain title colour even while its music plays.
    current_ = isStation() && isCurrentStation(app_, sourceId_, mode_.station);
    playing_ = current_ && app_.playing();
    coverUrl_ = tileCoverUrl(app_, sourceId_, mode_);
    cover_->setUrl(coverUrl_);
    play_->setIcon(playing_ ? QStringLiteral("pause") : QStringLiteral("play"));
    play_->setTooltip(playing_ ? l10n::L().actionPause() : l10n::L().actionPlay());
    update();
}

// Centred vertically. At a tile height of 80 the top is (80 - 64) / 2 = 8, the same as the left
// inset.
QRectF ModeRow::coverRect() const { return QRectF(kInset, (height() - kCover) / 2, kCover, kCover); }

double ModeRow::textTop() const
{
    // Centres the title, the gap and the second line as one block. For a station the second line
    // is at least as high as the broadcast glyph; paintContent uses the same rule, and the two
    // must agree or the block sits off centre.
    const double title = theme::tx(mode_.title, kModeTitleSize, theme::Ts().w(700).f(theme::F::semi)).lineHeight();
    const double line = std::max(isStation() ? kBroadcast : 0.0, subtitleText(mode_.subtitle).lineHeight());
    return (height() - title - kLineGap - line) / 2;
}

QRectF ModeRow::titleRect() const
{
    // The left edge is 8 + 64 + 14 = 86. The right edge depends on the button's geometry, so it is
    // right only after resizeEvent has placed the button; on a very narrow tile the width stops at
    // 0.
    const double left = coverRect().right() + kCoverGap;
    const double right = play_->geometry().left() - kButtonGap;
    const double h = theme::tx(mode_.title, kModeTitleSize, theme::Ts().w(700).f(theme::F::semi)).lineHeight();
    return QRectF(left, textTop(), std::max(0.0, right - left), h);
}

void ModeRow::resizeEvent(QResizeEvent*)
{
    const QSize size = play_->sizeHint();
    play_->setGeometry(
        QRectF(width() - kRightInset - size.width(), (height() - size.height()) / 2.0, size.width(), size.height())
            .toRect());
}

void ModeRow::onStatesChanged()
{
    fill_.follow({.hovered = hovered()});
    update();
}

// The two flags stay unnamed because the hover colour already comes from fill_, which
// onStatesChanged steers.
void ModeRow::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(theme::hero::tileRadius).fill(fill_.value()).paint(painter, rect);

    const QRectF cover = coverRect();
    if (coverUrl_.isEmpty()) {
        theme::squircle(theme::hero::tileCoverRadius).fill(theme::hero::placeholder).paint(painter, cover);
        Ico(isStation() ? QStringLiteral("broadcast") : QStringLiteral("music"), kGlyph, theme::hero::muted)
            .paintCentered(painter, cover);
    } else {
        cover_->paint(painter, cover, theme::hero::tileCoverRadius);
    }

    const QRectF title = titleRect();
    // Without room for the title there is none for the second line either, as both share the same
    // left and right limits.
    if (title.width() < 1) return;
    const QColor titleColor = current_ ? theme::accent : QColor::fromRgba(theme::P.text);
    theme::tx(mode_.title, kModeTitleSize, theme::Ts().w(700).f(theme::F::semi).c(titleColor)).paint(painter, title);

    const theme::Tx subtitle = subtitleText(mode_.subtitle);
    const double lineTop = title.bottom() + kLineGap;
    const double lineHeight = std::max(isStation() ? kBroadcast : 0.0, subtitle.lineHeight());
    double left = title.left();
    if (isStation()) {
        Ico(QStringLiteral("broadcast"), kBroadcast, theme::hero::muted)
            .paint(painter, QPointF(left, lineTop + (lineHeight - kBroadcast) / 2));
        // The subtitle of a station moves right by 16 + 5 = 21 to clear the glyph, and its width
        // shrinks by as much.
        left += kBroadcast + kBroadcastGap;
    }
    const double width = title.right() - left;
    if (width >= 1)
        subtitle.paint(painter,
                       QRectF(left, lineTop + (lineHeight - subtitle.lineHeight()) / 2, width, subtitle.lineHeight()));
}

}  // namespace home_sections
