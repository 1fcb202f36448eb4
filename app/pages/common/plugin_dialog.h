#pragma once

// The modal host of the plug-in dialogs (install, settings): one at a time
// for the whole program, over a dimming barrier that closes it when tapped,
// closed also by Escape and by its own close action. The card is as wide as
// asked (else as its content), at most the window's height less a margin,
// and follows changes of its content's height with an animation.

#include <QWidget>
#include <functional>
#include <optional>

#include "ui/modal_layer.h"
#include "ui/motion.h"

namespace plugin_ui {

// Closes the dialog it belongs to; nothing once that one is closed or replaced.
using CloseDialog = std::function<void()>;
using DialogBuilder = std::function<QWidget*(CloseDialog close)>;

// Removes a shown plug-in dialog at once, then shows the builder's content in
// a new one over the context's window. Returns the new dialog's close action.
CloseDialog showPluginDialog(QWidget* context, const DialogBuilder& builder, std::optional<int> width = std::nullopt);

class PluginDialogLayer;
// The plug-in dialog shown now, or null.
PluginDialogLayer* shownPluginDialog();

// The card: its content clipped to the card's animated height.
class PluginDialogCard : public QWidget {
    Q_OBJECT

public:
    explicit PluginDialogCard(QWidget* parent);

    QWidget* content() const { return content_; }
    void setContent(QWidget* content);
    // The content's own height at the width.
    int naturalHeight(int width) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* content_ = nullptr;
};

// The whole-window overlay entry: the barrier and the card in its middle.
class PluginDialogLayer : public ModalLayer {
    Q_OBJECT

public:
    explicit PluginDialogLayer(std::optional<int> width);

    PluginDialogCard* card() const { return card_; }
    void setContent(QWidget* content);
    // The card's height now and the one it moves to.
    double cardHeight() const { return height_.value(); }
    double targetHeight() const { return height_.target(); }
    // Measures the content again and moves the card to its new height.
    void relayout(bool animate);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int cardWidth() const;
    void placeCard();

    std::optional<int> width_;
    PluginDialogCard* card_;
    bool measured_ = false;
    motion::AnimatedValue<double> height_;
};

}  // namespace plugin_ui
