#include "pages/common/plugin_dialog.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include "pages/common/theme_plugin_dialog_tokens.h"
#include "ui/entrance_effect.h"
#include "ui/overlay_host.h"
#include "ui/squircle.h"

namespace plugin_ui {

namespace plugin_dialog_look = theme::plugin_dialog;

namespace {

QPointer<PluginDialogLayer>& openLayer()
{
    static QPointer<PluginDialogLayer> layer;
    return layer;
}

void removeLayer(PluginDialogLayer* layer)
{
    if (auto* host = qobject_cast<OverlayHost*>(layer->parentWidget()))
        if (host->entry(OverlayHost::Kind::pluginDialog) == layer) host->closeEntry(OverlayHost::Kind::pluginDialog);
}

}  // namespace

PluginDialogLayer* shownPluginDialog() { return openLayer(); }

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

PluginDialogLayer::PluginDialogLayer(std::optional<int> width)
    : width_(width),
      card_(new PluginDialogCard(this)),
      entrance_(this, 0.0,
                [this] {
                    entrance::applyTo(card_, entrance_.value());
                    update();
                }),
      height_(this, 1.0, [this] { placeCard(); })
{
    card_->setGraphicsEffect(new EntranceEffect(card_));
    setFocusPolicy(Qt::StrongFocus);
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
    const int most = std::max(1, height() - plugin_dialog_look::windowMargin);
    const double target = std::min(card_->naturalHeight(width), most);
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
    card_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    update();
}

void PluginDialogLayer::resizeEvent(QResizeEvent*) { relayout(false); }

void PluginDialogLayer::showEvent(QShowEvent*)
{
    if (entrance_.value() == 0 && !entrance_.running())
        entrance_.animateTo(1.0, plugin_dialog_look::entranceMs, motion::Curve::easeOutCubic());
}

void PluginDialogLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    entrance::paintBackdrop(painter, rect(), plugin_dialog_look::barrier, card_->geometry(), plugin_dialog_look::radius,
                            {plugin_dialog_look::shadow}, entrance_.value());
}

void PluginDialogLayer::mousePressEvent(QMouseEvent* event) { barrierTap_.press(event, card_->geometry()); }

void PluginDialogLayer::mouseReleaseEvent(QMouseEvent* event)
{
    if (barrierTap_.release(event, card_->geometry()) && onDismiss_) onDismiss_();
}

void PluginDialogLayer::wheelEvent(QWheelEvent* event) { event->accept(); }

CloseDialog showPluginDialog(QWidget* context, const DialogBuilder& builder, std::optional<int> width)
{
    if (PluginDialogLayer* open = openLayer()) {
        openLayer() = nullptr;
        removeLayer(open);
    }
    auto* layer = new PluginDialogLayer(width);
    const QPointer<PluginDialogLayer> mine(layer);
    // Set once the dialog closed by any road; a later close does nothing.
    const auto closed = std::make_shared<bool>(false);
    openLayer() = layer;
    CloseDialog close = [mine, closed] {
        if (*closed) return;
        *closed = true;
        if (openLayer() == mine) openLayer() = nullptr;
        if (mine) removeLayer(mine);
    };
    layer->setOnDismiss(close);

    OverlayHost::Options options;
    options.barrier = true;
    options.eatOutsidePress = true;
    options.focus = true;
    options.escape = true;
    options.place = [](QWidget* entry) { entry->setGeometry(entry->parentWidget()->rect()); };
    // Escape and a replacement remove the entry without the close action.
    options.onClosed = [mine, closed] {
        *closed = true;
        if (openLayer() == mine) openLayer() = nullptr;
    };
    OverlayHost::of(context)->showEntry(OverlayHost::Kind::pluginDialog, layer, options);
    if (builder) layer->setContent(builder(close));
    return close;
}

}  // namespace plugin_ui
