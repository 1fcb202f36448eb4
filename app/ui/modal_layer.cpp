/*
 * Shows a card over a barrier as an overlay entry and records the open layer of each kind in one
 * program-wide table. showIn empties the kind's slot, closes the former layer, then enters the new
 * one and hands it to the overlay host. Closing clears the slot only while it still names the
 * layer being closed. Without a card nothing is painted, so setCard belongs before showing.
 */
#include "ui/modal_layer.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

namespace {

QPointer<ModalLayer>& openSlot(OverlayHost::Kind kind)
{
    static QHash<OverlayHost::Kind, QPointer<ModalLayer>> open;
    return open[kind];
}

}  // namespace

// This callback replaces AnimatedValue's default repaint, so it has to call update() itself.
ModalLayer::ModalLayer(OverlayHost::Kind kind, ModalLook look)
    : kind_(kind), look_(std::move(look)), entrance_(this, 0.0, [this] {
          if (card_) entrance::applyTo(card_, entrance_.value());
          update();
      })
{
    setFocusPolicy(Qt::StrongFocus);
}

ModalLayer* ModalLayer::openLayer(OverlayHost::Kind kind) { return openSlot(kind); }

bool ModalLayer::isOpen() const { return openSlot(kind_) == this; }

void ModalLayer::setCard(QWidget* card)
{
    card_ = card;
    card_->setGraphicsEffect(new EntranceEffect(card_));
}

void ModalLayer::showIn(QWidget* context, OverlayHost::Options options)
{
    if (ModalLayer* open = openSlot(kind_)) {
        // Emptied first, so that during replaced() the old layer no longer counts as open and its
        // closeAction does nothing.
        openSlot(kind_) = nullptr;
        open->replaced();
        open->close();
    }
    openSlot(kind_) = this;
    options.place = [](QWidget* entry) { entry->setGeometry(entry->parentWidget()->rect()); };
    options.onClosed = [self = QPointer<ModalLayer>(this), kind = kind_, onClosed = std::move(options.onClosed)] {
        // A newer layer may hold the slot by now and must keep it; the caller's onClosed runs in
        // any case.
        if (self && openSlot(kind) == self) openSlot(kind) = nullptr;
        if (onClosed) onClosed();
    };
    OverlayHost::of(context)->showEntry(kind_, this, std::move(options));
}

void ModalLayer::showClosable(QWidget* context)
{
    setOnBarrierTap(closeAction());
    OverlayHost::Options options;
    options.barrier = true;
    options.eatOutsidePress = true;
    options.focus = true;
    options.escape = true;
    showIn(context, std::move(options));
}

std::function<void()> ModalLayer::closeAction()
{
    return [mine = QPointer<ModalLayer>(this)] {
        if (mine && mine->isOpen()) mine->close();
    };
}

void ModalLayer::close()
{
    if (isOpen()) openSlot(kind_) = nullptr;
    auto* host = qobject_cast<OverlayHost*>(parentWidget());
    // A layer the host does not hold has to remove itself; deleteLater lets a close that came from
    // its own mouse handler return first.
    if (host && host->entry(kind_) == this) {
        host->closeEntry(kind_);
    } else if (isVisible()) {
        hide();
        deleteLater();
    }
}

void ModalLayer::showEvent(QShowEvent*)
{
    // Starts only from 0, so showing the layer again after its entrance does not replay it.
    if (entrance_.value() == 0 && !entrance_.running())
        entrance_.animateTo(1.0, look_.entranceMs, motion::Curve::easeOutCubic());
}

void ModalLayer::paintEvent(QPaintEvent*)
{
    if (!card_) return;
    QPainter painter(this);
    entrance::paintBackdrop(painter, rect(), look_.barrier, card_->geometry(), look_.radius, look_.shadows,
                            entrance_.value());
}

void ModalLayer::mousePressEvent(QMouseEvent* event) { barrierTap_.press(event, card_ ? card_->geometry() : QRect()); }

void ModalLayer::mouseReleaseEvent(QMouseEvent* event)
{
    if (barrierTap_.release(event, card_ ? card_->geometry() : QRect()) && onBarrierTap_) onBarrierTap_();
}

void ModalLayer::wheelEvent(QWheelEvent* event) { event->accept(); }
