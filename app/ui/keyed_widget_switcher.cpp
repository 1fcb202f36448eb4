#include "ui/keyed_widget_switcher.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "ui/kept_layer_fade.h"
#include "ui/kept_layers.h"
#include "ui/theme_tokens.h"

namespace {

// The part of the widget that its ancestors let show: a screenful of a tall
// body in a scroll view.
QRect shownPartOf(const QWidget* widget)
{
    QRect part = widget->rect();
    QPoint origin;
    for (const QWidget* w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        origin += w->pos();
        part &= w->parentWidget()->rect().translated(-origin);
    }
    return part;
}

// What the widget paints where it shows, over transparency: like the live
// widget, the picture lets what lies beneath show where the widget paints
// nothing. (QWidget::grab would fill that with the palette's light window
// colour.) The picture is a kept image, lent for as long as it is drawn.
kept_layers::Loan pictureOf(QWidget* widget, const QRect& part)
{
    const qreal ratio = widget->devicePixelRatioF();
    kept_layers::Loan picture = kept_layers::borrow(part.size() * ratio, ratio);
    picture.image().fill(theme::colors::clear);
    widget->render(&picture.image(), QPoint(), QRegion(part), QWidget::DrawChildren);
    return picture;
}

}  // namespace

KeyedWidgetSwitcher::KeyedWidgetSwitcher(motion::SwitchOptions options, QWidget* parent)
    : QWidget(parent), switcher_(this, std::move(options), [this] {
          place();
          update();
      })
{}

void KeyedWidgetSwitcher::showWidget(const QString& key, QWidget* widget, bool animate)
{
    QPointer<QWidget> leaving = current_;
    const bool sameKey = !switcher_.isEmpty() && switcher_.currentKey() == key;
    if (leaving == widget) leaving = nullptr;
    motion::KeyedSwitcher::Painter picture;
    const bool fades = leaving && !sameKey && animate;
    if (!fades) prepareForSwitch();
    if (fades) {
        // The picture at full opacity: the look gives it its own.
        setOpacity(1.0);
        const QRect part = shownPartOf(leaving);
        picture = [shot = pictureOf(leaving, part), at = QPointF(part.topLeft())](
                      QPainter& painter, const QRectF& rect) { painter.drawImage(rect.topLeft() + at, shot.image()); };
    }
    if (leaving) {
        leaving->hide();
        leaving->deleteLater();
    }
    effect_ = nullptr;
    current_ = widget;
    if (widget) {
        widget->setParent(this);
        widget->setGeometry(rect());
    }
    // The entry that leaves now paints its picture (or nothing).
    if (!sameKey && !switcher_.isEmpty()) switcher_.show(switcher_.currentKey(), picture);
    switcher_.show(key, {}, animate);
    if (widget) {
        widget->show();
        widget->raise();
    }
    place();
}

void KeyedWidgetSwitcher::place()
{
    if (!current_) return;
    motion::SwitchLook look;
    const QList<motion::KeyedSwitcher::Shown> shown = switcher_.shown(QSizeF(size()));
    if (!shown.isEmpty()) look = shown.last().look;
    const QPoint offset(int(std::lround(look.offset.x())), int(std::lround(look.offset.y())));
    current_->setGeometry(rect().translated(offset));
    setOpacity(std::clamp(look.opacity, 0.0, 1.0));
}

void KeyedWidgetSwitcher::setOpacity(double opacity)
{
    if (!current_) return;
    if (opacity >= 1.0) {
        // A settled widget paints without the effect's offscreen pass.
        if (effect_) current_->setGraphicsEffect(nullptr);
        effect_ = nullptr;
        return;
    }
    if (!effect_) effect_ = new KeptLayerFade(current_);
    effect_->setOpacity(opacity);
}

void KeyedWidgetSwitcher::prepareForSwitch()
{
    if (size().isEmpty()) return;
    // The next switch fades through a layer over a picture, and a page's
    // loading placeholder paints its bones, their coverage and its band in
    // three more.
    kept_layers::prepare(size() * devicePixelRatioF(), 5);
    prepared_ = true;
}

void KeyedWidgetSwitcher::resizeEvent(QResizeEvent*)
{
    place();
    if (!prepared_ && current_) prepareForSwitch();
}

void KeyedWidgetSwitcher::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1 || switcher_.entryCount() < 2) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switcher_.paint(painter, QRectF(rect()));
}
