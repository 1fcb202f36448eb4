/*
 * Chooses what the number cell of a track row shows, paints it and cross-fades when the choice
 * changes. contentOf turns the hovered, current and playing flags into one content. RowIndexCell
 * keeps the shown and the outgoing content, the fade and the motion of the bars, and paints both
 * contents through row_index::paintContent. RowIndex wraps a cell in a widget, forwards the flags
 * to it and takes the mouse only while a tap has something to call.
 */
#include "ui/row_index.h"

#include "l10n/app_localizations.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace row_index {

QString label(const AppLocalizations& l10n, bool current, bool playing)
{
    return current && playing ? l10n.actionPause() : l10n.actionPlay();
}

Content contentOf(bool hovered, bool current, bool playing)
{
    if (hovered) return current && playing ? Content::pause : Content::play;
    if (current) return Content::bars;
    return Content::number;
}

namespace {

// Centres the size vertically and, unless a left or right flag is set, horizontally too. A 16 px
// icon in a box from 0 to 40 lands at x 12 when centred, 0 at the left and 24 at the right.
QRectF aligned(const QRectF& box, QSizeF size, Qt::Alignment align)
{
    double x = box.center().x() - size.width() / 2;
    if (align & Qt::AlignLeft) x = box.left();
    if (align & Qt::AlignRight) x = box.right() - size.width();
    return QRectF(QPointF(x, box.center().y() - size.height() / 2), size);
}

}  // namespace

void paintContent(QPainter& painter, Content content, const QRectF& box, Qt::Alignment align, int number,
                  const QColor& numberColor, double barsT, double barsAmplitude)
{
    switch (content) {
        case Content::play:
        case Content::pause: {
            const QRectF at = aligned(box, QSizeF(kIconSize, kIconSize), align);
            Ico(content == Content::pause ? QStringLiteral("pause") : QStringLiteral("play"), kIconSize,
                QColor::fromRgba(theme::P.text))
                .paint(painter, at.topLeft());
            return;
        }
        case Content::bars: {
            const QRectF at = aligned(box, QSizeF(playing_bars::kSide, playing_bars::kSide), align);
            playing_bars::paint(painter, at.topLeft(), theme::accent, barsT, barsAmplitude);
            return;
        }
        case Content::number: break;
    }
    // Only the number gets this far. It is measured with tabularWidth to match drawTabular, and
    // the point passed on lies on the baseline, hence the ascent added to the top.
    const theme::TextStyle style = theme::ts(kNumberSize, theme::Ts().w(600).tnum().c(numberColor));
    const QString text = QString::number(number);
    const QFontMetricsF metrics(style.font);
    const QSizeF size(theme::tabularWidth(style.font, text), metrics.height());
    const QRectF at = aligned(box, size, align);
    painter.save();
    painter.setPen(numberColor);
    theme::drawTabular(painter, QPointF(at.left(), at.top() + metrics.ascent()), style.font, text);
    painter.restore();
}

}  // namespace row_index

// RowIndexCell

RowIndexCell::RowIndexCell(QWidget* owner, bool hovered, bool current, bool playing, std::function<void()> onChange)
    : owner_(owner),
      onChange_(std::move(onChange)),
      playing_(playing),
      content_(row_index::contentOf(hovered, current, playing)),
      fade_(owner, 1.0, [this] {
          // The outgoing content is dropped once the fade has stopped at 1. The motion of the bars
          // may go only after that, since bars that are fading out are still painted from it.
          if (!fade_.running() && fade_.value() >= 1.0) previous_.reset();
          if (!previous_ && content_ != row_index::Content::bars) bars_.reset();
          changed();
      })
{
    // The fade starts at 1 with no outgoing content, so a new cell shows its first content at
    // once.
    if (content_ == row_index::Content::bars)
        bars_ = std::make_unique<PlayingBarsMotion>(owner_, playing, 0.0, [this] { changed(); });
}

void RowIndexCell::update(bool hovered, bool current, bool playing)
{
    playing_ = playing;
    const row_index::Content next = row_index::contentOf(hovered, current, playing);
    // Pausing the current row without hover keeps the bars as content, so nothing fades and only
    // their motion is told. With hover the same change turns pause into play and does fade.
    if (next != content_) {
        // The new content fades in over the old one; a third change drops the oldest.
        previous_ = content_;
        content_ = next;
        // Bars that return before their own fade-out has finished get a new motion in place of the
        // old one.
        if (content_ == row_index::Content::bars) {
            bars_ = std::make_unique<PlayingBarsMotion>(owner_, playing, 0.0, [this] { changed(); });
        }
        // The fade starts over from 0 even when an earlier one was still running.
        fade_.set(0.0);
        fade_.animateTo(1.0, theme::row_index::fadeMs, motion::Curve::linear());
    }
    // Outgoing bars keep what they showed while they fade.
    if (bars_ && content_ == row_index::Content::bars) bars_->update(playing, 0.0);
    changed();
}

// A current row without hover is not settled even when paused, because the motion object exists as
// long as the bars are shown.
bool RowIndexCell::settled() const { return !previous_ && !bars_ && !fade_.running(); }

void RowIndexCell::paint(QPainter& painter, const QRectF& box, Qt::Alignment align, int number,
                         std::optional<QColor> numberColor) const
{
    const QColor color = numberColor.value_or(QColor::fromRgba(theme::P.text3));
    const double t = bars_ ? bars_->t() : 0;
    const double amplitude = bars_ ? bars_->amplitude() : 0;
    const double v = fade_.value();
    // The two opacities add up to 1: at a fade of 0.25 the old content is drawn at 0.75 and the
    // new at 0.25. With no old content the new one is drawn in full, whatever the fade says.
    if (previous_) {
        icons::fadeOnly(painter, 1 - v, [&](QPainter& p) {
            row_index::paintContent(p, *previous_, box, align, number, color, t, amplitude);
        });
    }
    icons::fadeOnly(painter, previous_ ? v : 1.0, [&](QPainter& p) {
        row_index::paintContent(p, content_, box, align, number, color, t, amplitude);
    });
}

void RowIndexCell::changed()
{
    // With a callback the owner is not updated here, so the callback has to cause the repaint.
    if (onChange_)
        onChange_();
    else if (owner_)
        owner_->update();
}

// RowIndex

RowIndex::RowIndex(int number, bool hovered, bool current, bool playing, double width, Qt::Alignment align,
                   std::function<void()> onTap, std::optional<QColor> numberColor, QWidget* parent)
    : QWidget(parent),
      number_(number),
      hovered_(hovered),
      width_(width),
      align_(align),
      onTap_(std::move(onTap)),
      numberColor_(std::move(numberColor)),
      cell_(this, hovered, current, playing)
{
    syncTapping();
}

void RowIndex::setStates(bool hovered, bool current, bool playing)
{
    // Must be stored before syncTapping, which reads it through tappable.
    hovered_ = hovered;
    cell_.update(hovered, current, playing);
    syncTapping();
}

void RowIndex::setNumber(int number)
{
    number_ = number;
    update();
}

void RowIndex::setOnTap(std::function<void()> onTap)
{
    onTap_ = std::move(onTap);
    syncTapping();
}

void RowIndex::syncTapping()
{
    // Taps pass through to the row unless the cell is a target now.
    setAttribute(Qt::WA_TransparentForMouseEvents, !tappable());
    setCursor(tappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize RowIndex::sizeHint() const { return QSize(int(std::ceil(width_)), 40); }

void RowIndex::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The content is aligned within the requested width, not the widget's real one, so a layout
    // that stretches the widget does not move it.
    cell_.paint(painter, QRectF(0, 0, std::max(1.0, width_), height()), align_, number_, numberColor_);
}

void RowIndex::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes Qt send the release here too; ignoring it lets the parent handle
    // the click.
    if (tappable() && event->button() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void RowIndex::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the cell, or after the hover or the callback has gone, is no tap.
    if (!tappable() || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->accept();
    // Copied because the callback may replace onTap_ or destroy the cell while it runs. No member
    // is touched after the call.
    auto call = onTap_;
    call();
}
