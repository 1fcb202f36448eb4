/*
 * Builds modal cards: a Layer centres one Card, which stacks a title row with an optional close
 * button above a single content widget. The layer asks the card for its height under a limit, the
 * card adds up its insets, header and the content's natural height, and the resulting resize
 * places the children. Content that wants more than the limit gets the space left over, which is
 * why long texts sit in a scroll area. showDialogCard() ties these together and hands back the
 * close action.
 */
#include "ui/dialog_card.h"

#include <QPainter>
#include <QScrollArea>
#include <cmath>

#include "l10n/app_localizations.h"
#include "ui/buttons.h"
#include "ui/no_bars.h"
#include "ui/overlay_host.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_overlay_tokens.h"

namespace dialog {

namespace {

using theme::Ts;

namespace dialog_card_look = theme::dialog_card;

theme::Tx titleText(const QString& title)
{
    return theme::tx(title, 20, Ts().w(700).f(theme::F::semi), theme::TxOptions(1, Qt::AlignLeft | Qt::AlignVCenter));
}

theme::Tx bodyText(const QString& text)
{
    return theme::tx(text, 14, Ts().w(500).c(dialog_card_look::body).h(24.0 / 14.0), theme::TxOptions(std::nullopt));
}

// A long text that wraps to the width it is given.
class TextBlock : public QWidget {
public:
    explicit TextBlock(QString text) : text_(std::move(text))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // QScrollArea reads this policy flag when it sizes a resizable widget; without it the
        // block would be kept at the viewport's height and a long text could not be scrolled.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return int(std::ceil(bodyText(text_).sizeFor(std::max(1, width)).height()));
    }
    QSize sizeHint() const override { return {kWidth - kInsetLeft - kInsetRight, heightForWidth(kWidth)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (width() < 1 || height() < 1) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        bodyText(text_).paint(painter, QRectF(rect()));
    }

private:
    QString text_;
};

// The text in a vertical scroll area that wants the text's whole height.
class TextScroll : public QScrollArea {
public:
    explicit TextScroll(const QString& text) : block_(new TextBlock(text))
    {
        setWidgetResizable(true);
        setWidget(block_);
        theme::NoBars::apply(this);
        setStyleSheet(QStringLiteral("background: transparent;"));
        viewport()->setAutoFillBackground(false);
        block_->setAutoFillBackground(false);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // The card measures its content through this, so it sees the height of the whole wrapped text
    // and the text scrolls only once the card's height is limited.
    int heightForWidth(int width) const override { return block_->heightForWidth(width); }

private:
    TextBlock* block_;
};

}  // namespace

Card::Card(int width, QString title, QWidget* parent) : QWidget(parent), width_(width), title_(std::move(title)) {}

void Card::setContent(QWidget* content)
{
    content_ = content;
    if (content_) {
        content_->setParent(this);
        // setParent() hides a widget, so it must be shown again. The parent link also makes the
        // card its owner.
        content_->show();
    }
    layoutChildren();
}

void Card::setCloseButton(QWidget* button)
{
    closeButton_ = button;
    if (closeButton_) {
        closeButton_->setParent(this);
        closeButton_->show();
    }
    layoutChildren();
}

int Card::innerWidth() const { return std::max(1, width_ - kInsetLeft - kInsetRight); }

int Card::headerHeight() const
{
    const int title = int(std::ceil(titleText(title_).lineHeight()));
    // The row is as tall as the taller of title and button, so adding a button can push the
    // content down.
    return std::max(title, closeButton_ ? closeButton_->sizeHint().height() : 0);
}

int Card::naturalContentHeight() const
{
    if (!content_) return 0;
    const int wanted =
        content_->hasHeightForWidth() ? content_->heightForWidth(innerWidth()) : content_->sizeHint().height();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires: with a minimum of 200 and a maximum of 100 the result is 200.
    return std::clamp(wanted, content_->minimumHeight(),
                      std::max(content_->minimumHeight(), content_->maximumHeight()));
}

int Card::heightFor(int maxHeight) const
{
    const int chrome = kInsetTop + headerHeight() + kHeaderGap + kInsetBottom;
    // chrome already counts the gap below the header, so a card without content takes it back and
    // ends with the header and the bottom inset.
    const int natural = chrome + (content_ ? naturalContentHeight() : -kHeaderGap);
    return std::max(1, std::min(natural, maxHeight));
}

void Card::resizeEvent(QResizeEvent*) { layoutChildren(); }

void Card::layoutChildren()
{
    const int header = headerHeight();
    if (closeButton_) {
        const QSize button = closeButton_->sizeHint();
        closeButton_->setGeometry(width() - kInsetRight - button.width(), kInsetTop + (header - button.height()) / 2,
                                  button.width(), button.height());
    }
    if (content_) {
        const int top = kInsetTop + header + kHeaderGap;
        // When heightFor() was cut to its limit, this is less than the natural height and the
        // content shrinks to it; the bottom inset is kept.
        const int available = std::max(0, height() - top - kInsetBottom);
        content_->setGeometry(kInsetLeft, top, innerWidth(), std::min(available, naturalContentHeight()));
    }
}

void Card::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(dialog_card_look::radius)
        .fill(dialog_card_look::fill)
        .outline(theme::Side(dialog_card_look::outline))
        .paint(painter, QRectF(rect()));
    // The title gives up the button's width and 12 px more, so a long title ends before the
    // button.
    const int buttonWidth = closeButton_ ? closeButton_->sizeHint().width() + 12 : 0;
    titleText(title_).paint(painter,
                            QRectF(kInsetLeft, kInsetTop, std::max(1, innerWidth() - buttonWidth), headerHeight()));
}

Layer::Layer(int width, QString title)
    : ModalLayer(OverlayHost::Kind::dialog, {dialog_card_look::barrier,
                                             dialog_card_look::radius,
                                             {dialog_card_look::shadow},
                                             dialog_card_look::entranceMs}),
      card_(new Card(std::max(1, width), std::move(title), this))
{
    // The card measures its content by the width it was constructed with but places the button by
    // its actual width, so the two must stay equal.
    card_->setFixedWidth(std::max(1, width));
    setCard(card_);
}

void Layer::setContent(QWidget* content)
{
    card_->setContent(content);
    // The card has just placed the content within its old height, so its height is worked out
    // again; the layer itself was not resized and would not do this.
    layoutCard();
}

void Layer::layoutCard()
{
    // The local height hides the method of the same name even in its own initializer, hence
    // this->.
    const int height = card_->heightFor(std::min(kMaxHeight, std::max(1, this->height())));
    card_->setGeometry((this->width() - card_->width()) / 2, (this->height() - height) / 2, card_->width(), height);
}

void Layer::resizeEvent(QResizeEvent*) { layoutCard(); }

Close showDialogCard(QWidget* context, const Builder& builder, const QString& title, int width)
{
    auto* layer = new Layer(width, title);
    // One close action serves the button, the builder and the caller.
    const Close close = layer->closeAction();
    auto* closeButton = new IconBtn(QStringLiteral("close"), BtnSize::s);
    closeButton->setTooltip(AppLocalizations::of(context).actionClose());
    closeButton->setOnTap(close);
    layer->card()->setCloseButton(closeButton);
    layer->showClosable(context);
    // The content arrives after the layer is shown, and setContent() then fits the card to it. An
    // empty builder leaves a card with only its header.
    if (builder) layer->setContent(builder(close));
    return close;
}

Close showTextDialog(QWidget* context, const QString& title, const QString& text)
{
    return showDialogCard(
        context, [text](const Close&) { return new TextScroll(text); }, title, kWidth);
}

}  // namespace dialog
