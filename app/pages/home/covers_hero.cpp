/*
 * Draws a hero card with a fan of tilted covers at the right and a HeroText column over the rest.
 * The constructor settles from the mode what the card can do: open a playlist, play, both or
 * neither. The covers are painted by the card itself through one transform per slot, while the
 * text and the play pill are child widgets placed on resize.
 */
#include "pages/home/covers_hero.h"

#include <QPainter>
#include <algorithm>

#include "pages/home/hero_text.h"
#include "pages/home/mode_actions.h"
#include "pages/home/theme_home_tokens.h"
#include "ui/buttons.h"
#include "ui/cover.h"
#include "ui/shadow_painter.h"
#include "ui/squircle.h"

namespace home_sections {

namespace {

// The slots from the card's right edge and from its middle line (H/2 - 4):
// front, middle, back.
struct CoverSlot {
    // Distance of the cover's centre from the card's right edge, counted leftwards.
    double fromRight;
    double fromMiddle;
    // Positive angles turn clockwise, as y grows downwards.
    double degrees;
};
// Indexed like covers_ and art_, so the first cover takes the first slot; art_ has the same three
// places.
constexpr std::array<CoverSlot, 3> kSlots{{{104, 2, -3}, {160, -6, 6}, {224, 4, -9}}};

constexpr double kMiddleLift = 4;
constexpr double kNoteSize = 12;

}  // namespace

// The order of the members in the class matters: covers_, canPlay_ and fill_ are worked out from
// sourceId_ and mode_, which must be initialised before them. The parameters have been moved from
// by then.
CoversHero::CoversHero(AppState& app, QString sourceId, Mode mode, QWidget* parent)
    : Tap(parent),
      app_(app),
      sourceId_(std::move(sourceId)),
      mode_(std::move(mode)),
      covers_(heroCovers(sourceId_, mode_)),
      canPlay_(!mode_.playlist.isEmpty() || !playableTracks(sourceId_, mode_).isEmpty()),
      fill_(this,
            {.rest = theme::home_card::rest,
             .hover = canOpen() ? std::optional<QColor>(theme::home_card::hover) : std::nullopt},
            theme::home_card::hoverMs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(mode_.title);
    for (qsizetype i = 0; i < qsizetype(art_.size()); ++i) {
        art_[i] = std::make_unique<CoverArt>(this);
        // value() gives an empty string past the end, so a mode with fewer than three covers needs
        // no check here.
        art_[i]->setUrl(covers_.value(i));
    }
    if (canOpen()) {
        setOnTap([this] { openMode(app_, sourceId_, mode_); });
    } else {
        setCursorShape(Qt::ArrowCursor);
    }

    std::function<void()> onPlay;
    if (canPlay_) onPlay = [this] { playMode(app_, sourceId_, mode_); };
    play_ = new PlayPill(std::nullopt, QStringLiteral("play"), kPillHeight, std::move(onPlay));
    play_->setEnabled(canPlay_);
    auto* note = new HeroLabel(nullptr, theme::tx(mode_.note, kNoteSize, theme::Ts().w(600).c(theme::hero::muted)));
    // The note and the pill were made without a parent; HeroText adopts both.
    text_ = new HeroText(app_, note, mode_.title, mode_.subtitle, {play_}, std::nullopt, std::nullopt, this);
}

CoversHero::~CoversHero() = default;

// The translation is set first and the rotation second, so a point is turned about the cover's
// centre and then moved into place. In a 600 x 240 card slot 0 is centred at (496, 118), slot 1 at
// (440, 110) and slot 2 at (376, 120). A slot outside 0 to 2 makes at() throw.
QTransform CoversHero::slotTransform(int slot, QSizeF card)
{
    const CoverSlot& s = kSlots.at(std::size_t(slot));
    QTransform transform;
    transform.translate(card.width() - s.fromRight, card.height() / 2 - kMiddleLift + s.fromMiddle);
    transform.rotate(s.degrees);
    return transform;
}

void CoversHero::resizeEvent(QResizeEvent*)
{
    // The back cover, turned by 9 degrees, reaches about 224 + 73 = 297 px from the right edge,
    // just inside the 300 kept free.
    text_->setGeometry(0, 0, std::max(0, width() - int(kCoverRoom)), height());
}

void CoversHero::onStatesChanged()
{
    fill_.follow({.hovered = hovered()});
    update();
}

void CoversHero::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    if (rect.width() < 1 || rect.height() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPainterPath card = theme::squirclePath(rect, theme::hero::radius);
    painter.fillPath(card, fill_.value());
    // Clips the covers and their shadows to the rounded card. It is set before the slot
    // transforms, in the card's own coordinates.
    painter.setClipPath(card);
    const QRectF box(-kCover / 2, -kCover / 2, kCover, kCover);
    const theme::BoxShadow shadow(theme::hero::coverShadow, QPointF(0, 6), 18, -4);
    // Back to front, so the first cover lies on top.
    for (int slot = int(std::min<qsizetype>(covers_.size(), kSlots.size())) - 1; slot >= 0; --slot) {
        painter.save();
        // The slot's transform is applied first and the painter's own after it, so an offset or
        // scale already set on the painter is kept.
        painter.setTransform(slotTransform(slot, rect.size()) * painter.transform());
        theme::drawShadow(painter, box, theme::hero::coverRadius, shadow);
        art_[std::size_t(slot)]->paint(painter, box, theme::hero::coverRadius);
        painter.restore();
    }
}

}  // namespace home_sections
