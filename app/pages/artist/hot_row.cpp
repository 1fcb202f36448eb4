/*
 * Paints one track row by hand and works out from pointer positions which part of it is meant,
 * since the heart, the play button and the album link are not widgets of their own. Painting, taps
 * and tips share the same boxes, so what is drawn and what reacts stay in step. A press stores its
 * position, and the tap that follows picks its action from that point. The album box is written
 * while painting, so it is empty and catches no tap until the row has been painted.
 */
#include "pages/artist/hot_row.h"

#include <QMouseEvent>
#include <QPainter>

#include "l10n/app_localizations.h"
#include "pages/artist/theme_artist_tokens.h"
#include "ui/heart_small.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/text_fit.h"
#include "ui/theme.h"

namespace artist {

namespace {

// In px from the left: the number from 12 to 36, the cover from 48 to 88, the text from 102. From
// the right edge inwards: 16 of margin, 44 for the duration, 6 of gap, then the 32 px play box.
constexpr double kHotNumberLeft = 12;
constexpr double kHotNumberWidth = 24;
constexpr double kHotCoverLeft = 48;
constexpr double kHotTextGap = 14;
constexpr double kHotRight = 16;
constexpr double kHotDurationWidth = 44;
constexpr double kHotPlayBox = 32;
constexpr double kHotPartGap = 6;
constexpr double kHotIcon = 18;

theme::TextStyle hotNumberStyle() { return theme::ts(14, theme::Ts().w(600).tnum()); }
theme::TextStyle hotTitleStyle() { return theme::ts(15, theme::Ts().w(600)); }
theme::TextStyle hotAlbumStyle() { return theme::ts(13, theme::Ts().w(500)); }
theme::TextStyle hotDurationStyle() { return theme::ts(13, theme::Ts().w(500).tnum()); }

}  // namespace

HotRow::HotRow(int index, data::Track track, Actions actions, QWidget* parent)
    : Tap(parent), index_(index), track_(std::move(track)), actions_(std::move(actions)), cover_(this), fill_(this, 0)
{
    // Reads track_ and not the parameter, which has been moved from by now.
    cover_.setUrl(track_.imageUrl);
    setOnTap([this] { tapped(); });
    // Each action may be left empty and is tested first, because calling an empty std::function
    // throws.
    setOnDoubleTap([this] {
        if (actions_.play) actions_.play();
    });
    setOnSecondaryTap([this](QPoint at) {
        if (actions_.menu) actions_.menu(at);
    });
    setCursorShape(Qt::ArrowCursor);
    // Without tracking, Qt sends moves only while a button is held, and the tip and the album
    // underline would not follow the pointer.
    setMouseTracking(true);
    setMinimumHeight(kHeight);
}

void HotRow::setStates(bool current, bool liked, bool playing)
{
    // Repeated states stop here. A real change goes through onStatesChanged so that the tip
    // follows too, for example from play to pause under a resting pointer.
    if (current == current_ && liked == liked_ && playing == playing_) return;
    current_ = current;
    liked_ = liked;
    playing_ = playing;
    onStatesChanged();
}

void HotRow::setAlbumLinks(QList<LinkSegment> links)
{
    links_ = std::move(links);
    update();
}

QString HotRow::playIcon() const { return current_ && playing_ ? QStringLiteral("pause") : QStringLiteral("play"); }

QRectF HotRow::playBox() const
{
    // In a row 400 px wide, right is 400 - 16 - 44 - 6 = 334, so the box spans 302 to 334 and
    // starts (52 - 32) / 2 = 10 px down.
    const double right = width() - kHotRight - kHotDurationWidth - kHotPartGap;
    return {right - kHotPlayBox, (kHeight - kHotPlayBox) / 2, kHotPlayBox, kHotPlayBox};
}

QRectF HotRow::heartBox() const
{
    // Placed from the play box whether or not that button is shown, so the heart of a liked row
    // does not jump when hovering starts.
    const QRectF play = playBox();
    return {play.left() - kHotPartGap - heart_small::kBox, (kHeight - heart_small::kBox) / 2, heart_small::kBox,
            heart_small::kBox};
}

QString HotRow::albumRoute() const
{
    // The first segment with a route stands for the whole album line; an empty result means the
    // line is plain text.
    for (const LinkSegment& segment : links_)
        if (segment.isLink()) return *segment.route;
    return {};
}

void HotRow::mousePressEvent(QMouseEvent* event)
{
    // Stored before the base class sees the press, so that tapped() reads this press and not an
    // earlier one.
    pressAt_ = event->position();
    pointer_ = pressAt_;
    Tap::mousePressEvent(event);
}

void HotRow::mouseMoveEvent(QMouseEvent* event)
{
    pointer_ = event->position();
    syncTip();
    update();
    Tap::mouseMoveEvent(event);
}

void HotRow::onStatesChanged()
{
    syncTip();
    Tap::onStatesChanged();
}

void HotRow::resizeEvent(QResizeEvent*) { update(); }

// Judges by where the press began, not by where the button was let go. The play box needs
// hovering, while the heart of a liked row reacts without it.
void HotRow::tapped()
{
    // A single click on the row itself does nothing; its parts act.
    if (hovered() && playBox().contains(pressAt_)) {
        if (actions_.play) actions_.play();
    } else if (heartShown() && heartBox().contains(pressAt_)) {
        if (actions_.like) actions_.like();
    } else if (albumBox_.contains(pressAt_)) {
        const QString route = albumRoute();
        if (!route.isEmpty() && actions_.open) actions_.open(route);
    }
}

void HotRow::paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed)
{
    Q_UNUSED(pressed);
    const double target = current_ || hovered ? 1.0 : 0.0;
    // Painting runs many times during the fade, so the animation is started only when its target
    // differs.
    if (fill_.target() != target) fill_.animateTo(target, theme::artist::fillMs);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = std::max(1.0, rect.width());
    if (fill_.value() > 0) {
        painter.save();
        // The opacity belongs to the raised surface alone; restore() brings the text and icons
        // back to full strength.
        painter.setOpacity(fill_.value());
        theme::squircle(theme::artist::rowRadius)
            .fill(theme::artist::rowRaised)
            .paint(painter, QRectF(0, 0, w, kHeight));
        painter.restore();
    }

    const QColor accent = theme::accent;
    const theme::TextStyle number = hotNumberStyle();
    const QFontMetricsF numberMetrics(number.font);
    painter.setPen(current_ ? accent : theme::artist::rowNumber);
    const QString digits = QString::number(index_ + 1);
    // Digits 16 px wide start at 12 + (24 - 16) / 2 = 16, which centres them in the number column.
    const double digitsWidth = theme::tabularWidth(number.font, digits);
    theme::drawTabular(painter,
                       QPointF(kHotNumberLeft + (kHotNumberWidth - digitsWidth) / 2,
                               (kHeight - numberMetrics.height()) / 2 + numberMetrics.ascent()),
                       number.font, digits);

    const QRectF coverBox(kHotCoverLeft, (kHeight - kCover) / 2, kCover, kCover);
    cover_.paint(painter, coverBox, 8);

    const double textLeft = coverBox.right() + kHotTextGap;
    // Without a heart the text may run up to the play box: in a 400 px row it ends at 302 - 6 =
    // 296, which leaves 194 px from 102. A visible heart shortens that room.
    const double textRight = (hovered || liked_ ? heartBox().left() : playBox().left()) - kHotPartGap;
    const double room = std::max(0.0, textRight - textLeft);
    const theme::TextStyle title = hotTitleStyle();
    const QFontMetricsF titleMetrics(title.font);
    const theme::TextStyle album = hotAlbumStyle();
    const QFontMetricsF albumMetrics(album.font);
    // With font heights of 20 and 17, the two lines and their 2 px gap start at (52 - 20 - 2 - 17)
    // / 2 = 6.5.
    const double blockTop = (kHeight - titleMetrics.height() - 2 - albumMetrics.height()) / 2;
    painter.setFont(title.font);
    painter.setPen(current_ ? accent : theme::artist::rowTitle);
    painter.drawText(QPointF(textLeft, blockTop + titleMetrics.ascent()),
                     theme::shownLine(track_.name, title.font, room));

    QString albumText;
    for (const LinkSegment& segment : links_) albumText += segment.text;
    albumText = theme::shownLine(albumText, album.font, room);
    const double albumTop = blockTop + titleMetrics.height() + 2;
    // Measured from the fitted text, so the clickable area ends with the words drawn. It must be
    // set before overAlbum is tested against it.
    albumBox_ = QRectF(textLeft, albumTop, albumMetrics.horizontalAdvance(albumText), albumMetrics.height());
    const bool overAlbum = hovered && !albumRoute().isEmpty() && albumBox_.contains(pointer_);
    QFont albumFont = album.font;
    albumFont.setUnderline(overAlbum);
    painter.setFont(albumFont);
    painter.setPen(theme::artist::rowMuted);
    painter.drawText(QPointF(textLeft, albumTop + albumMetrics.ascent()), albumText);

    if (hovered || liked_)
        heart_small::paint(painter, heartBox(), liked_, hovered && heartBox().contains(pointer_), 1.0,
                           theme::artist::rowMuted);
    if (hovered) {
        const QRectF box = playBox();
        // The pixmap is requested for the screen's pixel ratio and then drawn into an 18 px
        // logical box, which keeps it sharp on dense screens.
        const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QPixmap icon = icons::pixmap(playIcon(), kHotIcon, theme::artist::rowIcon, ratio);
        painter.drawPixmap(QRectF(box.center().x() - kHotIcon / 2, box.center().y() - kHotIcon / 2, kHotIcon, kHotIcon),
                           icon, QRectF(icon.rect()));
    }

    const theme::TextStyle duration = hotDurationStyle();
    const QFontMetricsF durationMetrics(duration.font);
    const QString time = data::fmtTime(double(track_.seconds));
    painter.setPen(theme::artist::rowMuted);
    // Right-aligned: a time 30 px wide in a 400 px row starts at 400 - 16 - 30 = 354.
    theme::drawTabular(painter,
                       QPointF(w - kHotRight - theme::tabularWidth(duration.font, time),
                               (kHeight - durationMetrics.height()) / 2 + durationMetrics.ascent()),
                       duration.font, time);
}

void HotRow::syncTip()
{
    // The tip names the part under the pointer.
    const AppLocalizations& l = AppLocalizations::of(this);
    const QPointF at = pointer_;
    // Stays without a value when the pointer is over neither part, which clears the tip.
    std::optional<QString> tip;
    if (hovered() && playBox().contains(at))
        tip = current_ && playing_ ? l.actionPause() : l.actionPlay();
    else if (heartShown() && heartBox().contains(at))
        tip = heart_small::label(l, liked_);
    // This runs on each mouse move, so an unchanged tip is not set again.
    if (tip != tooltip()) setTooltip(tip);
}

}  // namespace artist
