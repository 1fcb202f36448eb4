/*
 * Hosts one content widget on a painted card in the middle of a modal layer and animates the
 * card's height when the content's height changes. A layout request that reaches the card makes
 * the layer measure again. The layer gives the content its full target height at once, while the
 * animated value moves only the card, which clips or reveals the content on the way. A resize of
 * the layer measures again without animation.
 */
#include "pages/common/plugin_dialog.h"

#include <QEvent>
#include <QPainter>

#include "pages/common/theme_plugin_dialog_tokens.h"
#include "ui/overlay_host.h"
#include "ui/squircle.h"

namespace plugin_ui {

namespace plugin_dialog_look = theme::plugin_dialog;

PluginDialogLayer* shownPluginDialog()
{
    // The cast holds only while every layer opened under this kind is a PluginDialogLayer.
    return static_cast<PluginDialogLayer*>(ModalLayer::openLayer(OverlayHost::Kind::pluginDialog));
}

PluginDialogCard::PluginDialogCard(QWidget* parent) : QWidget(parent) {}

void PluginDialogCard::setContent(QWidget* content)
{
    content_ = content;
    if (!content_) return;
    content_->setParent(this);
    content_->installEventFilter(this);
    content_->show();
}

int PluginDialogCard::naturalHeight(int width) const
{
    if (!content_) return 1;
    // Content that wraps is measured at the card's width, since its size hint may belong to
    // another width.
    const int wanted = content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
    return std::max(1, wanted);
}

bool PluginDialogCard::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        if (auto* layer = qobject_cast<PluginDialogLayer*>(parentWidget())) layer->relayout(true);
    return QWidget::event(event);
}

void PluginDialogCard::resizeEvent(QResizeEvent*) {}

void PluginDialogCard::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(plugin_dialog_look::radius)
        .fill(plugin_dialog_look::fill)
        .outline(theme::Side(plugin_dialog_look::outline))
        .paint(painter, QRectF(rect()));
}

// The callback of height_ uses card_ and width_; the header declares both before height_, so they
// are set before it is constructed. Keep that order.
PluginDialogLayer::PluginDialogLayer(std::optional<int> width)
    : ModalLayer(OverlayHost::Kind::pluginDialog, {plugin_dialog_look::barrier,
                                                   plugin_dialog_look::radius,
                                                   {plugin_dialog_look::shadow},
                                                   plugin_dialog_look::entranceMs}),
      width_(width),
      card_(new PluginDialogCard(this)),
      height_(this, 1.0, [this] { placeCard(); })
{
    setCard(card_);
}

void PluginDialogLayer::setContent(QWidget* content)
{
    card_->setContent(content);
    relayout(false);
}

int PluginDialogLayer::cardWidth() const
{
    if (width_) return std::max(1, *width_);
    return std::max(1, card_->content() ? card_->content()->sizeHint().width() : 1);
}

void PluginDialogLayer::relayout(bool animate)
{
    const int width = cardWidth();
    // The floor of 1 keeps the limit positive while the layer is unsized or lower than the margin.
    const int most = std::max(1, height() - plugin_dialog_look::windowMargin);
    const double target = std::min(card_->naturalHeight(width), most);
    // Until one pass has run with the layer at a real height, the value is set directly, so the
    // card does not grow from the initial 1.0 when it opens.
    if (!animate || !measured_ || height() < 1)
        height_.set(target);
    else
        height_.animateTo(target, plugin_dialog_look::resizeMs, motion::Curve::easeOutCubic());
    measured_ = measured_ || height() > 0;
    if (QWidget* content = card_->content()) content->setGeometry(0, 0, width, int(target));
    placeCard();
}

void PluginDialogLayer::placeCard()
{
    const int width = cardWidth();
    const int height = std::max(1, int(std::lround(height_.value())));
    // A card 400 wide in a layer 1000 wide starts at x = 300.
    card_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    update();
}

void PluginDialogLayer::resizeEvent(QResizeEvent*) { relayout(false); }

CloseDialog showPluginDialog(QWidget* context, const DialogBuilder& builder, std::optional<int> width)
{
    auto* layer = new PluginDialogLayer(width);
    // The builder receives the close action, so that is taken first; the content is built and
    // measured only after the layer has been shown.
    const CloseDialog close = layer->closeAction();
    layer->showClosable(context);
    if (builder) layer->setContent(builder(close));
    return close;
}

}  // namespace plugin_ui
