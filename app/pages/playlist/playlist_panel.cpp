/*
 * Lays out and paints the panel and fits its description to the height it may take. setData()
 * stores the texts and passes the cover's URL to both the cover and the tone, then
 * fitDescription() picks a line limit and has place() compute the boxes. paintEvent() draws from
 * those boxes, and a resize runs place() again. preferredHeight() rests on textsBottom_, so it is
 * valid once place() has run for the current texts.
 */
#include "pages/playlist/playlist_panel.h"

#include <QPainter>
#include <QPointer>

#include "covers/cover_tone.h"
#include "l10n/app_localizations.h"
#include "pages/playlist/playlist_rows.h"
#include "pages/playlist/theme_playlist_tokens.h"
#include "ui/buttons.h"
#include "ui/dialog_card.h"
#include "ui/elision_report.h"
#include "ui/menu_below.h"
#include "ui/playlist_menu.h"
#include "ui/round_btn.h"
#include "ui/shadow_painter.h"
#include "ui/squircle.h"
#include "ui/text_fit.h"
#include "ui/theme.h"

namespace playlist {

namespace {

constexpr double kPanelLabelGap = 20;
constexpr double kPanelTitleGap = 6;
constexpr double kPanelOwnerGap = 14;
constexpr double kPanelOwnerTextGap = 8;
constexpr double kPanelDescriptionGap = 14;
constexpr double kPanelButtonsGap = 24;

theme::TextStyle panelLabelStyle() { return theme::ts(13, theme::Ts().w(700).c(theme::playlist::label)); }
theme::TextStyle panelOwnerStyle() { return theme::ts(14, theme::Ts().w(600).c(theme::playlist::owner)); }
theme::TextStyle panelInitialStyle() { return theme::ts(12, theme::Ts().w(800).c(theme::playlist::ownerInitial)); }

theme::Tx panelTitleText(const QString& title)
{
    return theme::Tx(title, PlaylistPanel::_titleStyle(), {PlaylistPanel::kTitleMaxLines});
}

}  // namespace

Description::Description(QWidget* parent) : Tap(parent) { setCursorShape(Qt::ArrowCursor); }

int Description::linesFor(int titleLines) { return titleLines < 3 ? 5 : 3; }

bool Description::cutAt(const QString& text, int maxLines)
{
    // One line more than it shows is enough to know: the rest is never laid out.
    const theme::Tx more = theme::tx(text, kFontSize, theme::Ts().w(500).h(kLineHeight), {maxLines + 1});
    // A text of exactly maxLines lines is not cut: with a limit of 5, at most 6 lines are laid
    // out, and 6 means cut.
    return more.lines(kWidth).size() > maxLines;
}

theme::Tx Description::shown() const
{
    return theme::tx(text_, kFontSize, theme::Ts().w(500).h(kLineHeight).c(color()), {maxLines_});
}

// Runs again for each limit that fitDescription() tries, so both branches set the tooltip, cursor
// and tap; otherwise those of a cut text would stay on one that fits.
void Description::setText(const QString& text, const QString& title, int maxLines)
{
    text_ = text;
    title_ = title;
    maxLines_ = maxLines;
    cut_ = cutAt(text_, maxLines_);
    if (cut_) {
        setTooltip(AppLocalizations::of(this).actionViewFullText());
        setCursorShape(Qt::PointingHandCursor);
        QPointer<Description> self(this);
        setOnTap([self] {
            if (self) dialog::showTextDialog(self, self->title_, self->text_);
        });
    } else {
        setTooltip(std::nullopt);
        setCursorShape(Qt::ArrowCursor);
        setOnTap({});
    }
    // This reports the new size hint, but the panel positions its children by hand, so its place()
    // must follow.
    updateGeometry();
    update();
}

QColor Description::color() const
{
    return cut_ && hovered() ? theme::playlist::descriptionHover : theme::playlist::description;
}

QSize Description::sizeHint() const { return QSize(int(kWidth), int(std::ceil(shown().sizeFor(kWidth).height()))); }

void Description::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    // Wraps at kWidth whatever the widget's own width, so the painted lines match those cutAt()
    // counted.
    shown().paint(painter, QRectF(rect.topLeft(), QSizeF(kWidth, rect.height())));
}

PlaylistPanel::PlaylistPanel(AppState& app, std::function<void(bool shuffled)> play, QWidget* parent)
    : QWidget(parent), app_(app), onPlay_(std::move(play)), cover_(this)
{
    tone_ = new CoverTone(QString(), this);
    connect(tone_, &CoverTone::paletteChanged, this, qOverload<>(&QWidget::update));
    description_ = new Description(this);
    const AppLocalizations& l = AppLocalizations::of(this);
    play_ = new PlayPill(
        l.actionPlay(), QStringLiteral("play"), kButton,
        [this] {
            if (onPlay_) onPlay_(false);
        },
        false, this);
    shuffle_ = new RoundBtn(
        QStringLiteral("shuffle"), l.actionShuffle(), false, false, kButton,
        [this](QWidget*) {
            if (onPlay_) onPlay_(true);
        },
        this);
    more_ = new RoundBtn(
        QStringLiteral("more"), l.actionMore(), false, false, kButton,
        [this](QWidget* self) {
            // Through the QPointer, a play that runs after the panel has gone does nothing. The
            // title, image and owner line are read at the press, so the menu gets those of the
            // last setData().
            QPointer<PlaylistPanel> panel(this);
            menus::PlayAction playAction = [panel]() -> QCoro::Task<void> {
                if (panel && panel->onPlay_) panel->onPlay_(false);
                co_return;
            };
            common::menuBelow(self,
                              menus::playlistMenu(self, app_, imageUrl_, ownerLine_, std::move(playAction), title_));
        },
        this);
    // Set once the children exist, since a resize leads to place(), which uses them.
    setMinimumSize(kWidth, kMinHeight);
}

theme::TextStyle PlaylistPanel::_titleStyle()
{
    return theme::ts(34, theme::Ts().w(900).f(theme::F::wide).c(theme::playlist::title).h(1.1));
}

int PlaylistPanel::_lines(const QString& title)
{
    return std::clamp(int(panelTitleText(title).lines(kTitleWidth).size()), 1, kTitleMaxLines);
}

// title_ and the description's visibility must be set before fitDescription(): the first decides
// the line limit, the second where the texts end. The button texts are read again so that they
// follow the current language.
void PlaylistPanel::setData(const PlaylistData& data)
{
    const AppLocalizations& l = AppLocalizations::of(this);
    title_ = data.name;
    ownerLine_ = ownerText(l, data);
    initial_ = ownerInitial(data.owner);
    imageUrl_ = data.imageUrl;
    cover_.setUrl(data.imageUrl);
    tone_->setUrl(data.imageUrl);
    description_->setVisible(!data.description.isEmpty());
    descriptionText_ = data.description;
    play_->setLabel(l.actionPlay());
    shuffle_->setTooltip(l.actionShuffle());
    more_->setTooltip(l.actionMore());
    fitDescription();
    update();
}

void PlaylistPanel::setMaxHeight(int height)
{
    if (height == maxHeight_) return;
    maxHeight_ = height;
    // Starts over from the full limit, so a taller panel gets back the lines it had lost.
    fitDescription();
}

// Drops one line at a time, with place() in each round because preferredHeight() reads
// textsBottom_. With lines of 22 px, a five-line text needing 630 of at most 600 goes to 608, then
// fits with three lines (586, raised to the minimum of 600). It stops at one line even if that is
// still too tall.
void PlaylistPanel::fitDescription()
{
    int lines = Description::linesFor(_lines(title_));
    description_->setText(descriptionText_, title_, lines);
    place();
    while (lines > 1 && preferredHeight() > maxHeight_) {
        description_->setText(descriptionText_, title_, --lines);
        place();
    }
}

void PlaylistPanel::place()
{
    const QFontMetricsF labelMetrics(panelLabelStyle().font);
    const double labelTop = kInner + kCover + kPanelLabelGap;
    const double titleTop = labelTop + labelMetrics.height() + kPanelTitleGap;
    titleBox_ = QRectF(kInner, titleTop, kTitleWidth, panelTitleText(title_).sizeFor(kTitleWidth).height());
    circleBox_ = QRectF(kInner, titleBox_.bottom() + kPanelOwnerGap, kOwnerCircle, kOwnerCircle);
    const QSize description = description_->sizeHint();
    description_->setGeometry(kInner, int(std::round(circleBox_.bottom() + kPanelDescriptionGap)), description.width(),
                              description.height());
    // QRect::bottom() is the last row inside, hence the + 1. isVisibleTo() also works while the
    // panel itself is not shown yet; a hidden description takes neither height nor gap.
    textsBottom_ = description_->isVisibleTo(this) ? description_->geometry().bottom() + 1 : circleBox_.bottom();

    // The buttons hang from the bottom edge, not from the texts: at a height of 600 their band
    // starts at 600 - 20 - 48 = 532.
    const int buttonsTop = std::max(1, height()) - kInner - kButton;
    int x = kInner;
    const QSize playSize = play_->sizeHint();
    play_->setGeometry(x, buttonsTop + (kButton - playSize.height()) / 2, playSize.width(), playSize.height());
    x += playSize.width() + kButtonGap;
    for (RoundBtn* button : {shuffle_, more_}) {
        const QSize size = button->sizeHint();
        button->setGeometry(x, buttonsTop + (kButton - size.height()) / 2, size.width(), size.height());
        x += size.width() + kButtonGap;
    }
}

int PlaylistPanel::preferredHeight() const
{
    // Gap, buttons and margin add 24 + 48 + 20 = 92, so the minimum of 600 holds until the texts
    // end below 508; texts ending at 530.5 give 623.
    return std::max(kMinHeight, int(std::ceil(textsBottom_ + kPanelButtonsGap + kButton + kInner)));
}

void PlaylistPanel::resizeEvent(QResizeEvent*) { place(); }

void PlaylistPanel::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    namespace look = theme::playlist;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(look::panelRadius).fill(tone_->palette().deep).paint(painter, QRectF(rect()));

    const QRectF coverBox(kInner, kInner, kCover, kCover);
    theme::drawShadow(painter, coverBox, look::coverRadius, look::coverShadow);
    theme::squircle(look::coverRadius).fill(look::coverPlaceholder).paint(painter, coverBox);
    cover_.paint(painter, coverBox, look::coverRadius);

    const theme::TextStyle label = panelLabelStyle();
    const QFontMetricsF labelMetrics(label.font);
    painter.setFont(label.font);
    painter.setPen(label.color);
    // The same sum as in place(), 20 + 300 + 20 = 340; the two must stay equal to keep the label's
    // distance to the title.
    const double labelTop = kInner + kCover + kPanelLabelGap;
    painter.drawText(QPointF(kInner, labelTop + labelMetrics.ascent()),
                     theme::elidedText(labelMetrics, AppLocalizations::of(this).tabPlaylists(), kCover));

    panelTitleText(title_).paint(painter, titleBox_);

    painter.setPen(Qt::NoPen);
    painter.setBrush(look::ownerCircle);
    painter.drawEllipse(circleBox_);
    const theme::TextStyle initial = panelInitialStyle();
    painter.setFont(initial.font);
    painter.setPen(initial.color);
    painter.drawText(circleBox_, Qt::AlignCenter, initial_);

    const theme::TextStyle owner = panelOwnerStyle();
    const QFontMetricsF ownerMetrics(owner.font);
    painter.setFont(owner.font);
    painter.setPen(owner.color);
    // At a panel width of 340 the owner text starts at 52 and gets 340 - 20 - 52 = 268 px.
    const double ownerLeft = circleBox_.right() + kPanelOwnerTextGap;
    painter.drawText(QPointF(ownerLeft, circleBox_.center().y() - ownerMetrics.height() / 2 + ownerMetrics.ascent()),
                     theme::shownLine(ownerLine_, owner.font, std::max(0.0, width() - kInner - ownerLeft)));
}

}  // namespace playlist
