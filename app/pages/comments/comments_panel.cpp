/*
 * Keeps the header and the list in step with one shared comment feed that may be absent. A tab tap
 * or a change of sources or settings leads to refresh(), which looks up the feed for the track and
 * sort and swaps the signal connection when it differs; the feed's own changed signal goes
 * straight to rebuild(). rebuild() derives the texts and visibility from the feed, then
 * layoutHeader() places the widgets. paintEvent() draws the count and status texts that rebuild()
 * left behind, measuring the room from the placed buttons.
 */
#include "pages/comments/comments_panel.h"

#include <QPainter>
#include <cmath>

#include "core/async.h"
#include "l10n/l10n.h"
#include "pages/comments/comment_actions.h"
#include "pages/comments/comments_list.h"
#include "pages/comments/count_text.h"
#include "pages/comments/open_composer.h"
#include "pages/comments/sort_tab.h"
#include "pages/comments/theme_comments_tokens.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/state_binding.h"
#include "ui/text.h"

namespace comments {

namespace {

namespace comments_look = theme::comments;

theme::Tx countLabel(const QString& text)
{
    return theme::tx(text, CommentsPanel::kCountFont, theme::Ts().w(600).c(comments_look::count),
                     theme::TxOptions(1, Qt::AlignRight | Qt::AlignVCenter));
}

theme::Tx statusLabel(const QString& text)
{
    return theme::tx(text, CommentsPanel::kStatusFont, theme::Ts().w(500).c(comments_look::status));
}

}  // namespace

// The tabs start with hot on and latest off, which matches the default sort in CommentsPanelState.
CommentsPanel::CommentsPanel(AppState& app, data::Track track, QWidget* parent)
    : QWidget(parent),
      app_(app),
      track_(std::move(track)),
      hot_(new SortTab(
          l10n::L().commentSortHot(), true, [this] { choose(CommentSort::hot); }, this)),
      latest_(new SortTab(
          l10n::L().commentSortLatest(), false, [this] { choose(CommentSort::new_); }, this)),
      write_(new Btn(l10n::L().commentWrite(), BtnSize::s, BtnKind::secondary, this)),
      list_(new CommentsList(this))
{
    write_->setIcon(QStringLiteral("edit"));
    write_->setOnTap([this] {
        if (feed_) openComposer(this, track_, feed_);
    });
    // These callbacks read feed_ when they run, so after a sort change they act on the feed then
    // in use, and without one they do nothing.
    list_->setActions({
        .like =
            [this](const Comment& comment) {
                if (feed_) async::start(_like(feed_, comment), QStringLiteral("comments: "));
            },
        .reply =
            [this](const Comment& comment) {
                if (feed_) openComposer(this, track_, feed_, comment);
            },
        .loadMore =
            [this] {
                if (feed_) async::start(feed_->loadMore(), QStringLiteral("comments: "));
            },
    });
    // The feed depends on the source registered for the track and on what it offers.
    auto* binding = new StateBinding(this, app_, {StateArea::sources, StateArea::settings}, [this] { refresh(); });
    // The first fill comes last, since rebuild() touches both tabs, the button and the list.
    binding->refreshNow();
}

void CommentsPanel::choose(CommentSort sort)
{
    if (state_.sort == sort) return;
    state_.sort = sort;
    refresh();
}

SortTab* CommentsPanel::sortTab(CommentSort sort) const { return sort == CommentSort::hot ? hot_ : latest_; }

// isHidden() reports the button's own flag, so the answer does not depend on whether the pane is
// on screen.
Btn* CommentsPanel::writeButton() const { return write_->isHidden() ? nullptr : write_; }

void CommentsPanel::refresh()
{
    std::shared_ptr<CommentFeed> feed = app_.commentsOf(track_, state_.sort);
    // The same feed keeps its list and connection. A different one must drop the old connection
    // first, or a late change of the former feed would still trigger rebuild().
    if (feed != feed_) {
        disconnect(feedConnection_);
        feed_ = std::move(feed);
        list_->clear();
        if (feed_) feedConnection_ = connect(feed_.get(), &CommentFeed::changed, this, &CommentsPanel::rebuild);
    }
    rebuild();
}

void CommentsPanel::rebuild()
{
    const bool shown = bool(feed_);
    hot_->setVisible(shown);
    latest_->setVisible(shown);
    hot_->setActive(state_.sort == CommentSort::hot);
    latest_->setActive(state_.sort == CommentSort::new_);
    count_.clear();
    status_.clear();
    if (!shown) {
        write_->hide();
        list_->hide();
        list_->clear();
        update();
        return;
    }
    const CommentFeed& feed = *feed_;
    if (feed.total() > 0) count_ = l10n::L().countComments(comments::countText(feed.total()));
    write_->setVisible(feed.canPost());
    // An empty list that still has more to fetch counts as loading; the error or the empty text
    // waits until nothing is left to load. With comments present status_ stays blank, even when
    // the feed has an error.
    if (feed.comments().isEmpty()) {
        if (feed.loading() || feed.hasMore())
            status_ = l10n::L().stateLoading();
        else
            status_ = feed.error().value_or(l10n::L().commentEmpty());
        list_->hide();
    } else {
        list_->show();
    }
    list_->setComments(feed.comments(), feed.hasMore(), feed.canLike(), feed.canPost());
    layoutHeader();
    update();
}

int CommentsPanel::contentWidth() const { return std::max(1, std::min(kWidth, width())); }

// The header stops at kWidth while the list takes the pane's whole width. In a pane 1000 wide and
// 600 high, the write button ends at 760 and the list starts at 56 (32 + 24), 1000 wide and 544
// high.
void CommentsPanel::layoutHeader()
{
    const int width = contentWidth();
    const QSize hot = hot_->sizeHint();
    const QSize latest = latest_->sizeHint();
    hot_->setGeometry(0, (kHeaderHeight - hot.height()) / 2, hot.width(), hot.height());
    latest_->setGeometry(hot.width() + kTabGap, (kHeaderHeight - latest.height()) / 2, latest.width(), latest.height());
    const QSize button = write_->sizeHint();
    write_->setGeometry(width - button.width(), (kHeaderHeight - button.height()) / 2, button.width(), button.height());
    const int top = kHeaderHeight + kListGap;
    list_->setGeometry(0, top, std::max(1, this->width()), std::max(1, height() - top));
}

void CommentsPanel::resizeEvent(QResizeEvent*) { layoutHeader(); }

void CommentsPanel::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1 || !feed_) return;
    QPainter p(this);
    if (!count_.isEmpty()) {
        double right = contentWidth();
        if (!write_->isHidden()) right = write_->geometry().left() - kTabGap;
        const double left = latest_->geometry().right() + kTabGap;
        countLabel(count_).paint(p, QRectF(left, 0, std::max(1.0, right - left), kHeaderHeight));
    }
    if (!status_.isEmpty())
        statusLabel(status_).paint(
            p, QRectF(0, kHeaderHeight + kStatusGap, contentWidth(), statusLabel(status_).lineHeight()));
}

}  // namespace comments
