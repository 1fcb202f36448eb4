/*
 * Draws a bar whose whole appearance hangs on one animated number, 0 for hidden and 1 for shown.
 * setShown() stores the wanted state and moves the number, and apply() turns both into opacity,
 * height on the page, visibility and mouse handling. The ground, the picture and the name are
 * painted here, while the buttons are child widgets set by place(). Painting reads the geometry of
 * those children to find where the picture starts and how much room the name has, so they must be
 * placed first.
 */
#include "pages/artist/compact_bar.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

#include "pages/artist/artist_actions.h"
#include "pages/artist/theme_artist_tokens.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/text_fit.h"
#include "ui/theme.h"

namespace artist {

namespace {
constexpr int kBarSide = 40;
constexpr int kBarGap = 16;
theme::TextStyle barNameStyle() { return theme::ts(20, theme::Ts().w(800).f(theme::F::semi).c(theme::artist::name)); }
}  // namespace

CompactBar::CompactBar(AppState& app, QWidget* parent)
    : QWidget(parent), picture_(this), t_(this, 0.0, [this] { apply(); })
{
    setObjectName(QStringLiteral("artist_compact_bar"));
    back_ = new BackBtn([&app] { app.back(); }, this);
    back_->resize(back_->sizeHint());
    actions_ = new Actions(app, kPicture, this);
    opacity_ = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(opacity_);
    // apply() uses the effect and both button widgets, so it can run only once all of them exist.
    apply();
}

void CompactBar::setDragStrip(QWidget* strip)
{
    // The bar owns its strip: a new one replaces and deletes the former, and null just removes it.
    delete drag_;
    drag_ = strip;
    if (!strip) return;
    strip->setParent(this);
    strip->show();
    place();
}

void CompactBar::setArtist(const QString& name, const QString& imageUrl)
{
    name_ = name;
    picture_.setUrl(imageUrl);
    update();
}

void CompactBar::setShown(bool shown, bool animate)
{
    shown_ = shown;
    if (animate)
        t_.animateTo(shown ? 1.0 : 0.0, theme::artist::barMs, motion::Curve::linear());
    else
        t_.set(shown ? 1.0 : 0.0);
    // Mouse handling follows shown_, not the number, so it has to switch now and not when the
    // animation ends.
    apply();
}

void CompactBar::apply()
{
    const double t = t_.value();
    opacity_->setOpacity(t);
    // While hidden (or leaving) the pointer goes to the page beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown_);
    // Fading in, the bar must be visible while t is still 0; fading out, it stays until t gets
    // there.
    setVisible(t > 0 || shown_);
    // Hidden, the bar lies at -0.15 * 80 = -12 px, half way in at -6, and fully in at 0.
    if (parentWidget()) setGeometry(0, int(std::round(-kShift * kHeight * (1 - t))), parentWidget()->width(), kHeight);
    // The actions may have changed their width (Follow, Following) without
    // the bar changing its size.
    place();
}

bool CompactBar::event(QEvent* event)
{
    // Qt posts this event to the parent when a child's size hint changes, so the actions are
    // measured again.
    if (event->type() == QEvent::LayoutRequest) place();
    return QWidget::event(event);
}

void CompactBar::resizeEvent(QResizeEvent*) { place(); }

void CompactBar::place()
{
    const int w = std::max(1, width());
    if (drag_) {
        drag_->setGeometry(0, 0, w, kHeight);
        // Kept beneath its siblings, or it would cover the buttons and take their clicks.
        drag_->lower();
    }
    back_->move(kBarSide, (kHeight - back_->height()) / 2);
    const QSize actions = actions_->sizeHint();
    actions_->setGeometry(w - kBarSide - actions.width(), (kHeight - actions.height()) / 2, actions.width(),
                          actions.height());
}

void CompactBar::paintEvent(QPaintEvent*)
{
    if (width() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), theme::artist::barFill);
    painter.fillRect(QRectF(0, kHeight - 1, width(), 1), theme::artist::barDivider);
    // QRect::right() is the last pixel inside, so + 1 gives the true edge.
    const double left = back_->geometry().right() + 1 + kBarGap;
    const QRectF circle(left, (kHeight - kPicture) / 2, kPicture, kPicture);
    painter.save();
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip);
    painter.fillRect(circle, theme::artist::pictureBlank);
    picture_.paint(painter, circle, 0);
    // Ends the round clip, which would otherwise cut away the name beside it.
    painter.restore();
    const theme::TextStyle name = barNameStyle();
    const QFontMetricsF metrics(name.font);
    painter.setFont(name.font);
    painter.setPen(name.color);
    const double textLeft = circle.right() + 12;
    const double room = std::max(0.0, actions_->geometry().left() - kBarGap - textLeft);
    painter.drawText(QPointF(textLeft, (kHeight - metrics.height()) / 2 + metrics.ascent()),
                     theme::shownLine(name_, name.font, room));
}

}  // namespace artist
