/*
 * Shows hover tips above controls. TipAnchor::update stores the wanted state and sync compares it
 * with the pill on screen: it starts or stops the timer, or queues the hiding. When the timer
 * fires, showTip hands a new TipPill to the OverlayHost, which calls back into place for its
 * position. The anchor holds the pill through a guarded pointer, which hideTip and the host's
 * onClosed callback clear.
 */
#include "ui/tip.h"

#include <QPainter>
#include <QTimer>

#include "ui/overlay_host.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_overlay_tokens.h"

namespace {

constexpr char kScopeProperty[] = "mlvTipScope";

// One wait shared by all anchors, returned by reference so that setDelay can assign to it. A new
// value counts from the next timer start.
std::chrono::milliseconds& tipDelay()
{
    static std::chrono::milliseconds delay = TipAnchor::kDelay;
    return delay;
}

theme::Tx pillText(const QString& text)
{
    return theme::tx(text, 12, theme::Ts().w(700).c(theme::tip::label).tnum(), theme::TxOptions(1, Qt::AlignCenter));
}

}  // namespace

void TipScope::mark(QWidget* view, bool on) { view->setProperty(kScopeProperty, on); }

// TipAnchor does not read the mark itself. An unset property reads as false, and a null view gives
// false.
bool TipScope::enabled(const QWidget* view)
{
    for (const QWidget* w = view; w; w = w->parentWidget())
        if (w->property(kScopeProperty).toBool()) return true;
    return false;
}

TipPill::TipPill(QString text, bool onCover, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), onCover_(onCover), appear_(this, 0.0)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    const QSize box = boxSize();
    // The widget is larger than its box by the shadow room on each side: a 40.3 px text gives a
    // box of 41 + 28 = 69 px and a widget of 117 by 78 px.
    resize(box.width() + 2 * kShadowRoom, box.height() + 2 * kShadowRoom);
    appear_.animateTo(1.0, theme::tip::fadeMs, motion::Curve::easeOutCubic());
}

void TipPill::setText(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    const QSize box = boxSize();
    resize(box.width() + 2 * kShadowRoom, box.height() + 2 * kShadowRoom);
    update();
}

QSize TipPill::boxSize() const
{
    const double width = pillText(text_).sizeFor(10000).width();
    return {int(std::ceil(width)) + 2 * kInset, kHeight};
}

void TipPill::paintEvent(QPaintEvent*)
{
    const double v = appear_.value();
    if (v <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(std::clamp(v, 0.0, 1.0));
    // Starts 4 px low and rises: 2 px low at v = 0.5, in place at 1.
    p.translate(0, (1 - v) * 4);
    const QRectF box(kShadowRoom, kShadowRoom, width() - 2 * kShadowRoom, kHeight);
    theme::Squircle face = theme::squircle(theme::tip::radius);
    if (onCover_)
        face.fill(theme::tip::coverFill);
    else
        face.fill(theme::tip::fill).shadow(theme::tip::shadow);
    face.paint(p, box);
    pillText(text_).paint(p, box);
}

TipAnchor::TipAnchor(QWidget* anchor) : QObject(anchor), anchor_(anchor)
{
    connect(&timer_, &motion::ClockTimer::timeout, this, [this] {
        if (anchor_ && show_) showTip();
    });
}

TipAnchor::~TipAnchor() { hideTip(); }

void TipAnchor::setDelay(std::chrono::milliseconds delay) { tipDelay() = delay; }
std::chrono::milliseconds TipAnchor::delay() { return tipDelay(); }

void TipAnchor::update(const QString& text, bool show, bool onCover, std::optional<double> x)
{
    // Compared before x_ is overwritten below.
    const bool moved = x_ != x;
    text_ = text;
    show_ = show;
    onCover_ = onCover;
    x_ = x;
    if (tip_) {
        tip_->setText(text);
        if (moved) place(tip_);
    }
    sync();
}

void TipAnchor::sync()
{
    if (show_ && !tip_) {
        timer_.start(x_ ? 0 : tipDelay().count());
        return;
    }
    if (show_) return;
    timer_.stop();
    if (!tip_) return;
    // Hidden after the frame, when show is still off then.
    QTimer::singleShot(0, this, [this] {
        // Checked again because an update with show on may have come in the same turn; the pill
        // then stays without a flicker.
        if (anchor_ && !show_) hideTip();
    });
}

void TipAnchor::showTip()
{
    if (!anchor_ || !anchor_->isVisible()) return;
    OverlayHost* host = OverlayHost::of(anchor_);
    // No tip over an open menu, unless it is for something inside the menu.
    for (const OverlayHost::Kind kind : {OverlayHost::Kind::menu, OverlayHost::Kind::submenu})
        if (QWidget* open = host->entry(kind); open && !open->isAncestorOf(anchor_)) return;
    auto* pill = new TipPill(text_, onCover_);
    OverlayHost::Options options;
    options.anchor = anchor_;
    options.escape = false;
    options.place = [this](QWidget* entry) { place(entry); };
    options.onClosed = [this] { tip_ = nullptr; };
    // Set before showEntry, so that an onClosed during that call is not overwritten.
    tip_ = pill;
    host->showEntry(OverlayHost::Kind::tip, pill, options);
}

void TipAnchor::hideTip()
{
    if (!tip_) return;
    TipPill* tip = tip_;
    tip_ = nullptr;
    // The host may already show another anchor's tip, and closing goes by kind, so the entry must
    // still be this pill.
    if (auto* host = qobject_cast<OverlayHost*>(tip->parentWidget()))
        if (host->entry(OverlayHost::Kind::tip) == tip) host->closeEntry(OverlayHost::Kind::tip);
}

void TipAnchor::place(QWidget* entry)
{
    if (!anchor_ || !entry->parentWidget()) return;
    auto* host = static_cast<OverlayHost*>(entry->parentWidget());
    const double along = x_ ? *x_ : anchor_->width() / 2.0;
    // With the anchor's top at y = 200 the widget starts at 200 - 10 - 30 - 24 = 136, so the box
    // spans 160 to 190.
    const QPoint top = host->mapFromWidget(anchor_, QPoint(int(std::lround(along)), 0));
    const QSize size = entry->size();
    // The pill's bottom centre (inside the shadow room) kGap above the point.
    QRect rect(top.x() - size.width() / 2, top.y() - kGap - TipPill::kHeight - TipPill::kShadowRoom, size.width(),
               size.height());
    // Kept inside the window sideways, the pill box 8 px from the edges.
    const QRect box = host->keepInside(rect.adjusted(TipPill::kShadowRoom, 0, -TipPill::kShadowRoom, 0), 8);
    // Takes over the sideways correction alone. A box held at x = 8 puts the widget at -16, its
    // shadow room past the edge.
    rect.moveLeft(box.left() - TipPill::kShadowRoom);
    entry->setGeometry(rect);
}
