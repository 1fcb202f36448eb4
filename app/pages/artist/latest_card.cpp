/*
 * Paints the release panel by hand and keeps a real child button on top of it. One animated value
 * from 0 to 1 drives the hover: it moves the panel up, fades in the shadow and, through placePlay,
 * carries the button along. The panel colour comes from the cover's palette, and a palette change
 * repaints the card.
 */
#include "pages/artist/latest_card.h"

#include <QPainter>

#include "covers/cover_tone.h"
#include "l10n/app_localizations.h"
#include "pages/artist/play_disc.h"
#include "pages/artist/theme_artist_tokens.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/text_fit.h"
#include "ui/theme.h"

namespace artist {

namespace {
constexpr double kLatestLineGap = 6;
theme::TextStyle latestKindStyle() { return theme::ts(13, theme::Ts().w(700).c(theme::artist::latestText)); }
theme::TextStyle latestLineStyle() { return theme::ts(13, theme::Ts().w(500).c(theme::artist::latestMuted)); }
}  // namespace

LatestCard::LatestCard(ArtistDisc disc, std::function<void()> onOpen, std::function<void()> onPlay, QWidget* parent)
    : Tap(parent), disc_(std::move(disc)), cover_(this), lift_(this, 0.0, [this] { placePlay(); })
{
    cover_.setUrl(disc_.imageUrl);
    tone_ = new CoverTone(disc_.imageUrl, this);
    connect(tone_, &CoverTone::paletteChanged, this, qOverload<>(&QWidget::update));
    setOnTap(std::move(onOpen));
    play_ = new PlayDisc(kPlay, std::move(onPlay), this);
    // The button's hover changes count for the card as well, so they are sent through the same
    // handler.
    connect(play_, &Tap::statesChanged, this, [this] { onStatesChanged(); });
    resize(sizeHint());
    placePlay();
}

// The extra 4 px leave room above the resting panel for it to rise into.
QSize LatestCard::sizeHint() const { return {int(kWidth), int(kHeight + kRise)}; }

QStringList LatestCard::lines() const
{
    // A release without a kind is shown as an album. The kind must stay first, as painting gives
    // the first line the bold style.
    const QString kind = disc_.kind.isEmpty() ? AppLocalizations::of(this).albumKindAlbum() : disc_.kind;
    return {kind, disc_.date, disc_.count};
}

void LatestCard::onStatesChanged()
{
    // Being over the button counts as being over the card; otherwise the card could sink while the
    // pointer rests on its button.
    const bool over = hovered() || play_->pointerInside();
    lift_.animateTo(over ? 1.0 : 0.0, theme::artist::latestHoverMs, motion::Curve::easeOutCubic());
    Tap::onStatesChanged();
}

void LatestCard::placePlay()
{
    // The button is at x = 400 - 24 - 56 = 320. Its y is 4 + 276 - 24 - 56 = 200 at rest and 196
    // when fully raised.
    const double top = kRise - lift();
    play_->setGeometry(int(kWidth - kPad - kPlay), int(std::round(top + kHeight - kPad - kPlay)), int(kPlay),
                       int(kPlay));
    update();
}

void LatestCard::paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed)
{
    Q_UNUSED(rect);
    Q_UNUSED(hovered);
    Q_UNUSED(pressed);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel(0, kRise - lift(), kWidth, kHeight);
    const double t = lift_.value();
    if (t > 0) {
        painter.save();
        painter.setOpacity(t);
        theme::squircle(kRadius).shadow(theme::artist::latestShadow).paint(painter, panel);
        painter.restore();
    }
    theme::squircle(kRadius).fill(tone_->palette().deep).paint(painter, panel);

    const QRectF coverBox(panel.left() + kPad, panel.top() + kPad, kCover, kCover);
    painter.save();
    painter.setClipPath(theme::squirclePath(coverBox, kCoverRadius));
    // The blank colour lies under the cover, so the square is filled even where no picture is
    // drawn.
    painter.fillRect(coverBox, theme::artist::coverBlank);
    painter.restore();
    cover_.paint(painter, coverBox, kCoverRadius);

    const double textLeft = coverBox.right() + 20;
    const double textWidth = std::max(1.0, panel.right() - kPad - textLeft);
    double y = coverBox.top() + 4;
    const QStringList shown = lines();
    for (int i = 0; i < shown.size(); ++i) {
        const theme::TextStyle style = i == 0 ? latestKindStyle() : latestLineStyle();
        const QFontMetricsF metrics(style.font);
        painter.setFont(style.font);
        painter.setPen(style.color);
        painter.drawText(QPointF(textLeft, y + metrics.ascent()), theme::shownLine(shown[i], style.font, textWidth));
        // The step is taken for an empty date or count too, so the lines below keep their places.
        y += metrics.height() + kLatestLineGap;
    }

    const theme::Tx name =
        theme::tx(disc_.name, 26, theme::Ts().w(800).f(theme::F::semi).c(theme::artist::latestText).h(1.1), {2});
    // 400 - 48 - 56 - 16 = 280, so the name ends at 304, 16 px before the button.
    const double nameWidth = kWidth - 2 * kPad - kPlay - 16;
    const QSizeF nameSize = name.sizeFor(nameWidth);
    // Anchored at the bottom padding: a taller name grows upwards.
    name.paint(painter,
               QRectF(panel.left() + kPad, panel.bottom() - kPad - nameSize.height(), nameWidth, nameSize.height()));
}

}  // namespace artist
