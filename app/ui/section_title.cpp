/*
 * Lays out and paints a heading with an optional link at its right end. Each text is built by one
 * helper for both measuring and painting, so the sizes match what is drawn. SectionTitle creates
 * the link only when it gets a callback, places it on resize and paints the title in the space
 * left of it.
 */
#include "ui/section_title.h"

#include <QPainter>
#include <cmath>

#include "l10n/app_localizations.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace {

using theme::Ts;

theme::Tx linkText(const QString& text, QColor color)
{
    return theme::tx(text, 14, Ts().w(700).f(theme::F::semi).c(color),
                     theme::TxOptions(1, Qt::AlignRight | Qt::AlignVCenter));
}

theme::Tx sectionTitleText(const QString& title)
{
    return theme::tx(title, 20, Ts().w(700).f(theme::F::semi), theme::TxOptions(1, Qt::AlignLeft | Qt::AlignVCenter));
}

}  // namespace

SectionLink::SectionLink(QString text, std::function<void()> onTap, QWidget* parent)
    : Tap(parent),
      text_(std::move(text)),
      color_(this, {.rest = theme::section_link::label, .hover = theme::section_link::hoverLabel},
             theme::section_link::labelMs)
{
    setOnTap(std::move(onTap));
    // The label is painted by hand, so assistive tools need it as the accessible name.
    setAccessibleName(text_);
}

QSize SectionLink::sizeHint() const
{
    // The limit of 1e6 leaves the line its natural width, and rounding up keeps the last fraction
    // of a pixel.
    return {int(std::ceil(linkText(text_, theme::section_link::hoverLabel).sizeFor(1e6).width())),
            SectionTitle::kHeight};
}

void SectionLink::onStatesChanged()
{
    color_.follow({.hovered = hovered()});
    update();
}

void SectionLink::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    linkText(text_, color_.value()).paint(painter, rect);
}

SectionTitle::SectionTitle(QString title, std::function<void()> onTap, std::optional<QString> action, QWidget* parent)
    : QWidget(parent), title_(std::move(title))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // An action name without a callback has no effect.
    if (onTap) link_ = new SectionLink(action.value_or(AppLocalizations::of(this).actionAll()), std::move(onTap), this);
}

QSize SectionTitle::sizeHint() const
{
    int width = int(std::ceil(sectionTitleText(title_).sizeFor(1e6).width()));
    // The gap of 16 must match the one in paintEvent, or the title would not fit at its hinted
    // size.
    if (link_) width += 16 + link_->sizeHint().width();
    return {width, kHeight};
}

void SectionTitle::resizeEvent(QResizeEvent*)
{
    if (!link_) return;
    // The link gets its width first and the title the rest. At a width of 200 a 30 px link sits at
    // 170, and the title has 170 - 16 = 154.
    const int linkWidth = std::min(link_->sizeHint().width(), std::max(1, width()));
    link_->setGeometry(width() - linkWidth, (height() - kHeight) / 2, linkWidth, kHeight);
}

void SectionTitle::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double right = link_ ? link_->geometry().left() - 16.0 : double(width());
    sectionTitleText(title_).paint(painter, QRectF(0, 0, std::max(1.0, right), height()));
}
