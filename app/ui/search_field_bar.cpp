/*
 * Builds a search field from an InputBox and a clear button, and paints the background and the
 * search icon itself. layoutContent alone places both children and decides whether the button
 * shows; it runs at construction, on each text change and on resize. The background colour follows
 * the keyboard focus, which belongs to the inner editor and is therefore watched through an event
 * filter.
 */
#include "ui/search_field_bar.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "l10n/app_localizations.h"
#include "ui/icons.h"
#include "ui/input_box.h"
#include "ui/squircle.h"
#include "ui/tap.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

SearchFieldBar::SearchFieldBar(QString placeholder, bool autofocus, std::function<void(const QString&)> onSubmitted,
                               std::function<void()> onClear, QWidget* parent)
    : QWidget(parent), onClear_(std::move(onClear)), autofocus_(autofocus), fill_(this, theme::search_field::fill)
{
    InputBox::Options options;
    options.placeholder = std::move(placeholder);
    options.fontSize = 20;
    options.fontWeight = 700;
    options.onSubmitted = std::move(onSubmitted);
    options.onChanged = [this](const QString&) { layoutContent(); };
    input_ = new InputBox(std::move(options), this);
    input_->editor()->installEventFilter(this);

    clear_ = new Tap(this);
    clear_->setTooltip(AppLocalizations::of(this).actionClear());
    clear_->setBuilder([](QPainter& painter, const QRectF& rect, bool hovered, bool) {
        const QColor color = QColor::fromRgba(hovered ? theme::P.text : theme::P.text2);
        Ico(QStringLiteral("close"), kIconSize, color).paintCentered(painter, rect);
    });
    clear_->setOnTap([this] {
        // Copied so that the function stays alive if it destroys the field while running.
        auto call = onClear_;
        if (call) call();
    });
    setCursor(Qt::IBeamCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layoutContent();
}

void SearchFieldBar::layoutContent()
{
    // At a width of 480 the input starts at 20 + 24 + 14 = 58. Without text it ends at 460. With
    // text the button takes 436 to 460 and the input ends 12 px before it, at 424.
    const bool hasText = !input_->text().isEmpty();
    const int left = kInset + kIconSize + kIconGap;
    int right = width() - kInset;
    if (hasText) {
        clear_->setGeometry(right - kIconSize, (height() - kIconSize) / 2, kIconSize, kIconSize);
        right -= kIconSize + kClearGap;
    }
    clear_->setVisible(hasText);
    // The minimum of 1 keeps the width positive when the field is narrower than its fixed parts.
    input_->setGeometry(left, 0, std::max(1, right - left), height());
}

void SearchFieldBar::syncFill()
{
    namespace look = theme::search_field;
    // The target comes from the editor's present focus, so one call serves both focus events.
    fill_.animateTo(input_->editor()->hasFocus() ? look::focusedFill : look::fill, look::fillMs,
                    motion::Curve::linear());
}

bool SearchFieldBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == input_->editor() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        syncFill();
    // The focus event is only observed; the base result lets it go on to the editor.
    return QWidget::eventFilter(watched, event);
}

void SearchFieldBar::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Unlike takeFocus, a click does not select the text.
    input_->editor()->setFocus(Qt::MouseFocusReason);
}

void SearchFieldBar::takeFocus()
{
    input_->editor()->setFocus(Qt::OtherFocusReason);
    input_->editor()->selectAll();
}

void SearchFieldBar::resizeEvent(QResizeEvent*) { layoutContent(); }

void SearchFieldBar::showEvent(QShowEvent*)
{
    if (!autofocus_) return;
    // Cleared first, so showing the field again later does not take the focus back.
    autofocus_ = false;
    takeFocus();
}

void SearchFieldBar::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(theme::search_field::radius).fill(fill_.value()).paint(painter, QRectF(rect()));
    Ico(QStringLiteral("search"), kIconSize, QColor::fromRgba(theme::P.text2))
        .paint(painter, QPointF(kInset, (height() - kIconSize) / 2.0));
}
