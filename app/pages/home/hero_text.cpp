/*
 * Lays out the text column of a hero card without a QLayout: HeroText computes the place of the
 * label, title, subtitle and buttons itself. Title and subtitle each have two forms, plain text
 * painted here or a LinkText child, and the child's visibility decides which one shows. Every
 * change of text, size or button hint ends in place(), which must run again whenever something it
 * measures has changed. HeroLabel is the small line at the top, with an optional widget before its
 * text.
 */
#include "pages/home/hero_text.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "pages/home/theme_home_tokens.h"
#include "ui/link_text.h"

namespace home_sections {

namespace {

constexpr double kHeroTitleSize = 30;
constexpr double kTitleLineHeight = 1.2;
constexpr double kSubtitleSize = 14;

}  // namespace

HeroLabel::HeroLabel(QWidget* leading, theme::Tx text, QWidget* parent)
    : QWidget(parent), leading_(leading), text_(std::move(text))
{
    setFixedHeight(int(HeroText::kLabelHeight));
    if (leading_) leading_->setParent(this);
}

void HeroLabel::setText(theme::Tx text)
{
    text_ = std::move(text);
    update();
}

// The text starts after the leading widget's hinted width plus the gap, at 28 for a 20 px widget,
// or at 0 without one. resizeEvent gives the widget that same hinted width, so the two do not
// overlap.
QRectF HeroLabel::textRect() const
{
    const double left = leading_ ? leading_->sizeHint().width() + kGap : 0;
    const double h = text_.lineHeight();
    return QRectF(left, (height() - h) / 2, std::max(0.0, width() - left), h);
}

void HeroLabel::resizeEvent(QResizeEvent*)
{
    if (!leading_) return;
    const QSize size = leading_->sizeHint();
    leading_->setGeometry(0, (height() - size.height()) / 2, size.width(), size.height());
}

void HeroLabel::paintEvent(QPaintEvent*)
{
    const QRectF box = textRect();
    if (box.width() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    text_.paint(painter, box);
}

// Both link lines are created in the initialiser list because setTitle already calls place(),
// which moves the two of them. The label may be null, the buttons may not.
HeroText::HeroText(AppState& app, QWidget* label, QString title, QString subtitle, QList<QWidget*> buttons,
                   std::optional<QList<LinkSegment>> titleLinks, std::optional<QList<LinkSegment>> subtitleLinks,
                   QWidget* parent)
    : QWidget(parent),
      label_(label),
      buttons_(std::move(buttons)),
      titleLinks_(new LinkText(app, {}, titleStyle(), std::nullopt, this)),
      subtitleLinks_(new LinkText(app, {}, subtitleStyle(), std::nullopt, this))
{
    if (label_) label_->setParent(this);
    for (QWidget* button : std::as_const(buttons_)) button->setParent(this);
    setTitle(std::move(title), std::move(titleLinks));
    setSubtitle(std::move(subtitle), std::move(subtitleLinks));
}

theme::TextStyle HeroText::titleStyle()
{
    return theme::ts(kHeroTitleSize, theme::Ts().w(900).f(theme::F::wide).h(kTitleLineHeight));
}

theme::TextStyle HeroText::subtitleStyle()
{
    return theme::ts(kSubtitleSize, theme::Ts().w(500).c(theme::hero::subtitle));
}

// What counts is whether links are given, not whether there are any: an empty list still hides the
// plain title. The plain title is stored in both cases, as titleRect measures it to place the link
// line too.
void HeroText::setTitle(const QString& title, std::optional<QList<LinkSegment>> links)
{
    title_ = title;
    titleLinks_->setSegments(links.value_or(QList<LinkSegment>{}));
    titleLinks_->setVisible(links.has_value());
    place();
    update();
}

void HeroText::setSubtitle(const QString& subtitle, std::optional<QList<LinkSegment>> links)
{
    subtitle_ = subtitle;
    subtitleLinks_->setSegments(links.value_or(QList<LinkSegment>{}));
    subtitleLinks_->setVisible(links.has_value());
    place();
    update();
}

// isVisibleTo asks whether the line would show once this widget does. isVisible would be false as
// long as a parent is hidden, and the links would seem to be missing.
LinkText* HeroText::titleLinks() const { return titleLinks_->isVisibleTo(this) ? titleLinks_ : nullptr; }
LinkText* HeroText::subtitleLinks() const { return subtitleLinks_->isVisibleTo(this) ? subtitleLinks_ : nullptr; }

// The top is 24 + 18 + 4 = 46. The height is that of one line, so a long title does not push the
// subtitle down.
QRectF HeroText::titleRect() const
{
    const double top = kInset + kLabelHeight + kTitleGap;
    return QRectF(kInset, top, std::max(0.0, width() - 2 * kInset), theme::Tx(title_, titleStyle()).lineHeight());
}

// Hangs from the title's bottom: with a title line of 36 px it starts at 46 + 36 + 8 = 90.
QRectF HeroText::subtitleRect() const
{
    const double top = titleRect().bottom() + kSubtitleGap;
    return QRectF(kInset, top, std::max(0.0, width() - 2 * kInset), theme::Tx(subtitle_, subtitleStyle()).lineHeight());
}

void HeroText::resizeEvent(QResizeEvent*) { place(); }

bool HeroText::event(QEvent* event)
{
    // A button whose label or icon changed asks for a new width.
    if (event->type() == QEvent::LayoutRequest) place();
    // The base class hands resize and paint events to their handlers, so each event has to be
    // passed on.
    return QWidget::event(event);
}

void HeroText::place()
{
    const double inner = std::max(0.0, width() - 2 * kInset);
    if (label_) label_->setGeometry(QRectF(kInset, kInset, inner, kLabelHeight).toRect());
    // Rounded outwards to whole pixels, so that the link line is not smaller than the rect it
    // stands for.
    titleLinks_->setGeometry(titleRect().toAlignedRect());
    subtitleLinks_->setGeometry(subtitleRect().toAlignedRect());
    // The buttons sit in a row on the bottom edge of the inset box.
    double rowHeight = 0;
    // The tallest button sets the row's height, which is needed before the first one can be
    // placed.
    for (QWidget* button : std::as_const(buttons_))
        rowHeight = std::max<double>(rowHeight, button->sizeHint().height());
    double x = kInset;
    const double bottom = height() - kInset;
    for (QWidget* button : std::as_const(buttons_)) {
        const QSize size = button->sizeHint();
        // Lower buttons are centred in the row. In a column 200 px high the row ends at 176; with
        // buttons of 40 and 32 px it starts at 136, and the lower one sits at 140. If the first is
        // 100 wide, the second starts at 24 + 100 + 8 = 132.
        button->setGeometry(
            QRectF(x, bottom - rowHeight + (rowHeight - size.height()) / 2, size.width(), size.height()).toRect());
        x += size.width() + kButtonGap;
    }
}

void HeroText::paintEvent(QPaintEvent*)
{
    if (width() <= 2 * kInset) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Skipped while the link line shows, or the title would be drawn twice.
    if (!titleLinks_->isVisibleTo(this)) theme::Tx(title_, titleStyle()).paint(painter, titleRect());
    if (!subtitleLinks_->isVisibleTo(this)) theme::Tx(subtitle_, subtitleStyle()).paint(painter, subtitleRect());
}

}  // namespace home_sections
