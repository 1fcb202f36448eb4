/*
 * A rounded text field that reports edits and focus changes through two callbacks. An edit first
 * re-places the content, since the clear button takes room from the input while there is text, and
 * then goes to onChanged. Focus is watched on the inner editor through an event filter, which
 * animates the fill and calls onFocus.
 */
#include "pages/playlist/playlist_filter_box.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "l10n/app_localizations.h"
#include "pages/playlist/theme_playlist_tokens.h"
#include "ui/icons.h"
#include "ui/input_box.h"
#include "ui/squircle.h"
#include "ui/tap.h"
#include "ui/theme.h"

namespace playlist {

PlaylistFilterBox::PlaylistFilterBox(const QString& text, std::function<void(const QString&)> onChanged,
                                     std::function<void(bool focused)> onFocus, QWidget* parent)
    : QWidget(parent),
      onChanged_(std::move(onChanged)),
      onFocus_(std::move(onFocus)),
      fill_(this, theme::playlist::filterFill)
{
    InputBox::Options options;
    options.placeholder = AppLocalizations::of(this).playlistSearchPlaceholder();
    options.fontSize = 14;
    options.fontWeight = 500;
    input_ = new InputBox(std::move(options), this);
    input_->setText(text);
    // Connected after the first setText(), so the text handed in is not reported as a change.
    // layoutContent() uses clear_, so the text must not change before that button exists. The
    // callback is copied to stay alive during the call even if the call destroys this box.
    connect(input_->editor(), &QLineEdit::textChanged, this, [this](const QString& now) {
        layoutContent();
        auto call = onChanged_;
        if (call) call(now);
    });
    input_->editor()->installEventFilter(this);

    clear_ = new Tap(this);
    clear_->setTooltip(AppLocalizations::of(this).actionClear());
    clear_->setBuilder([](QPainter& painter, const QRectF& rect, bool hovered, bool) {
        Ico(QStringLiteral("close"), kClearSize,
            hovered ? theme::playlist::filterClearHover : theme::playlist::filterClear)
            .paintCentered(painter, rect);
    });
    clear_->setOnTap([this] { input_->setText(QString()); });
    setCursor(Qt::IBeamCursor);
    setFixedSize(kWidth, kHeight);
    layoutContent();
}

void PlaylistFilterBox::layoutContent()
{
    // The input starts at 12 + 18 + 8 = 38. Without text it ends at 228 and is 190 wide; with text
    // the button sits at 210 and the input ends at 202, 164 wide.
    const bool hasText = !input_->text().isEmpty();
    const int left = kInset + kIconSize + kIconGap;
    int right = width() - kInset;
    if (hasText) {
        clear_->setGeometry(right - kClearSize, (height() - kClearSize) / 2, kClearSize, kClearSize);
        right -= kClearSize + kIconGap;
    }
    clear_->setVisible(hasText);
    input_->setGeometry(left, 0, std::max(1, right - left), height());
}

bool PlaylistFilterBox::eventFilter(QObject* watched, QEvent* event)
{
    // The focus events go to the editor, not to this box. They are only observed here and passed
    // on, so the editor still handles them.
    if (watched == input_->editor() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        fill_.animateTo(focused ? theme::playlist::filterFocusedFill : theme::playlist::filterFill,
                        theme::playlist::hoverMs, motion::Curve::linear());
        auto call = onFocus_;
        if (call) call(focused);
    }
    return QWidget::eventFilter(watched, event);
}

void PlaylistFilterBox::mousePressEvent(QMouseEvent* event)
{
    // Presses on the icon or the padding land here; accepting them keeps them from going on to the
    // parent.
    event->accept();
    input_->editor()->setFocus(Qt::MouseFocusReason);
}

void PlaylistFilterBox::resizeEvent(QResizeEvent*) { layoutContent(); }

void PlaylistFilterBox::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(theme::playlist::filterRadius).fill(fill_.value()).paint(painter, QRectF(rect()));
    Ico(QStringLiteral("search"), kIconSize, theme::playlist::filterIcon)
        .paint(painter, QPointF(kInset, (height() - kIconSize) / 2.0));
}

}  // namespace playlist
