/*
 * Keeps the rows in a scroll area and matches them by comment id with each list given to
 * setComments(). relayout() then sets all positions by hand, as the content has no layout of its
 * own. Scroll bar changes lead to checkLoadMore(), which calls the owner's action when the end is
 * near.
 */
#include "pages/comments/comments_list.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "l10n/l10n.h"
#include "pages/comments/bottom_fade.h"
#include "pages/comments/comment_row.h"
#include "pages/comments/theme_comments_tokens.h"
#include "ui/fade_in.h"
#include "ui/no_bars.h"
#include "ui/text.h"
#include "ui/theme_tokens.h"

namespace comments {

// The rows' parent; it paints the loading row under the last one.
class CommentsList::Content : public QWidget {
public:
    explicit Content(QWidget* parent) : QWidget(parent) {}

    // The loading row's top, or none when it is not shown.
    std::optional<double> loadingTop;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!loadingTop || width() < 1) return;
        QPainter p(this);
        theme::tx(l10n::L().stateLoading(), kLoadingFont, theme::Ts().w(500).c(theme::comments::status))
            .paint(p, QRectF(kLoadingIndent, *loadingTop + kLoadingTop, std::max(1, width() - kLoadingIndent),
                             kLoadingHeight));
    }
};

CommentsList::CommentsList(QWidget* parent) : QScrollArea(parent), content_(new Content(this))
{
    theme::NoBars::apply(this);
    setWidgetResizable(false);
    setWidget(content_);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    content_->setAutoFillBackground(false);
    setGraphicsEffect(new BottomFadeEffect(theme::comments::fadeFrom, this));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CommentsList::checkLoadMore);
    // The range can change while the value stays, as when the view grows, and bring the end within
    // reach without any scrolling.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &CommentsList::checkLoadMore);
}

QList<CommentRow*> CommentsList::rows() const
{
    QList<CommentRow*> result;
    for (const Entry& entry : entries_) result << entry.row;
    return result;
}

CommentRow* CommentsList::rowOf(const QString& commentId) const
{
    for (const Entry& entry : entries_)
        if (entry.id == commentId) return entry.row;
    return nullptr;
}

CommentRow* CommentsList::makeRow(const Comment& comment) const
{
    std::function<void()> like;
    std::function<void()> reply;
    // Captures the id and looks the row up when tapped, so the action gets the comment's current
    // state, not the one the row was made with.
    if (canLike_ && actions_.like)
        like = [this, id = comment.id] {
            if (CommentRow* row = rowOf(id)) actions_.like(row->comment());
        };
    if (canReply_ && actions_.reply)
        reply = [this, id = comment.id] {
            if (CommentRow* row = rowOf(id)) actions_.reply(row->comment());
        };
    return new CommentRow(comment, std::move(like), std::move(reply));
}

void CommentsList::clear()
{
    for (const Entry& entry : std::as_const(entries_)) delete entry.wrap;
    entries_.clear();
    hasMore_ = false;
    // The entries are already gone, so a value change sent from here ends at the first test in
    // checkLoadMore().
    verticalScrollBar()->setValue(0);
    relayout();
}

void CommentsList::setComments(const QList<Comment>& comments, bool hasMore, bool canLike, bool canReply)
{
    if (canLike != canLike_ || canReply != canReply_) {
        // Rows carry their controls from the start: a change of what the
        // source offers makes them anew.
        for (const Entry& entry : std::as_const(entries_)) delete entry.wrap;
        entries_.clear();
        canLike_ = canLike;
        canReply_ = canReply;
    }
    QHash<QString, Entry> held;
    for (const Entry& entry : std::as_const(entries_)) held.insert(entry.id, entry);
    QList<Entry> next;
    for (qsizetype i = 0; i < comments.size(); ++i) {
        const Comment& comment = comments.at(i);
        if (const auto found = held.find(comment.id); found != held.end()) {
            if (found->row->comment() != comment) found->row->setComment(comment);
            next << *found;
            // Taken out once used, so a repeated id gets a row of its own instead of sharing one
            // widget; whatever stays in held is deleted after the loop.
            held.erase(found);
            continue;
        }
        Entry entry{comment.id, nullptr, makeRow(comment)};
        // The delay grows with the position and then levels off: index 2 waits 2 steps, index 8
        // and later wait 8.
        const int delay = int(std::min<qsizetype>(i, kMaxDelaySteps)) * theme::rise::stepMs;
        entry.wrap = new FadeIn(entry.row, delay, FadeIn::kDy, content_);
        next << entry;
    }
    for (const Entry& gone : std::as_const(held)) delete gone.wrap;
    entries_ = next;
    hasMore_ = hasMore;
    relayout();
    // Children added to a visible parent stay hidden until shown; by now relayout() has given them
    // their place.
    for (const Entry& entry : std::as_const(entries_))
        if (entry.wrap->isHidden()) entry.wrap->show();
    // Whenever the loading row stands, the next page is asked for once this
    // build is done (nothing happens while one loads).
    if (showsLoadingRow()) QTimer::singleShot(0, this, &CommentsList::checkLoadMore);
}

void CommentsList::relayout()
{
    const int width = std::max(1, std::min(int(CommentRow::kWidth), viewport()->width()));
    int y = 0;
    for (const Entry& entry : std::as_const(entries_)) {
        const int height = entry.row->heightForWidth(width);
        entry.wrap->setGeometry(0, y, width, height);
        y += height;
    }
    content_->loadingTop.reset();
    if (showsLoadingRow()) {
        // With rows ending at 900 the loading row starts there, and the content becomes 900 + 4 +
        // 20 + 80 = 1004 high.
        content_->loadingTop = y;
        y += kLoadingTop + kLoadingHeight;
    }
    content_->resize(std::max(1, viewport()->width()), y + kBottomPadding);
    content_->update();
}

void CommentsList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

// No request is remembered here, so each scroll step near the end calls loadMore again; the action
// has to cope with repeated calls.
void CommentsList::checkLoadMore()
{
    if (!showsLoadingRow() || !actions_.loadMore) return;
    const QScrollBar* bar = verticalScrollBar();
    // Content shorter than the view has a maximum of 0, so the next page is asked for at once.
    // With a maximum of 2000, asking starts when the value passes 1600.
    const int remaining = std::max(0, bar->maximum() - bar->value());
    if (remaining < kLoadAhead) actions_.loadMore();
}

}  // namespace comments
