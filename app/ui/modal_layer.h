#pragma once

// A modal layer: the whole-window overlay entry that holds one card over a
// barrier. The card enters (fades in and grows to its size) as the layer
// first shows, while the barrier and the card's shadows darken with it; a tap
// on the barrier (pressed and released outside the card) dismisses, and wheel
// turns stop at the layer. One layer of each overlay kind is open at a time
// for the whole program.

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

#include "ui/entrance_effect.h"
#include "ui/motion.h"
#include "ui/overlay_host.h"
#include "ui/squircle.h"

struct ModalLook {
    QColor barrier;
    double radius = 0;
    QList<theme::BoxShadow> shadows;
    int entranceMs = 0;
};

class ModalLayer : public QWidget {
    Q_OBJECT

public:
    ModalLayer(OverlayHost::Kind kind, ModalLook look);

    // The open layer of the kind, or null.
    static ModalLayer* openLayer(OverlayHost::Kind kind);

    // Shows the layer over the whole of the context's window as the overlay
    // entry of its kind, first removing the open layer of that kind at once
    // (which hears replaced()). The options' onClosed runs once the overlay
    // removed the layer (closed, replaced, Escape).
    void showIn(QWidget* context, OverlayHost::Options options);
    // Shows the layer as above, taking the keyboard and the presses around
    // it; a tap on the barrier and Escape close it.
    void showClosable(QWidget* context);
    // Whether this is the open layer of its kind.
    bool isOpen() const;
    // Removes the layer at once.
    void close();
    // Closes the layer while it is the open one of its kind; nothing once it
    // was closed or replaced.
    std::function<void()> closeAction();

    void setOnBarrierTap(std::function<void()> onTap) { onBarrierTap_ = std::move(onTap); }
    // The entrance's progress, 0..1.
    double entrance() const { return entrance_.value(); }

protected:
    // The card the layer centres and brings in; the layer's child.
    void setCard(QWidget* card);
    QWidget* modalCard() const { return card_; }
    // A newer layer of the kind takes this one's place; it is removed next.
    virtual void replaced() {}

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    OverlayHost::Kind kind_;
    ModalLook look_;
    QWidget* card_ = nullptr;
    std::function<void()> onBarrierTap_;
    entrance::BarrierTap barrierTap_;
    motion::AnimatedValue<double> entrance_;
};
