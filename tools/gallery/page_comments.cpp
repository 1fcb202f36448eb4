// The comments pages: the pane of the fixture's most commented track, its
// latest comments (avatars with and without pictures, quotes, liked thumbs,
// a comment with emoji), and the same pane with the composer
// open for a reply with a text typed.
#include <QPainter>
#include <QTimer>

#include "gallery.h"
#include "pages/comments/comments_panel.h"
#include "pages/comments/composer.h"
#include "pages/comments/composer_field.h"
#include "pages/comments/open_composer.h"
#include "support/fixture_texts.h"
#include "support/view_fixture.h"
#include "ui/image_service.h"
#include "ui/theme.h"

namespace {

class CommentsPage : public QWidget {
public:
    explicit CommentsPage(bool composer) : composer_(composer)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        ImageService::instance().setLoader({});
        panel_ = new comments::CommentsPanel(*app_, app_.fixture.entry(view_fixture::kCommentTrack), this);
        panel_->setGeometry(80, 60, comments::CommentsPanel::kWidth, gallery::kHeight - 60);
        // Latest first: a liked comment, one with emoji and one quoting another near the top.
        panel_->choose(CommentSort::new_);
        if (composer_) {
            connect(panel_->feed().get(), &CommentFeed::changed, this, [this] { openComposer(); });
            QTimer::singleShot(0, this, [this] { openComposer(); });
            gallery::delayShot(this, 900);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
    }

private:
    void openComposer()
    {
        const std::shared_ptr<CommentFeed> feed = panel_->feed();
        if (opened_ || feed->comments().size() < 4) return;
        opened_ = true;
        // A comment that quotes another, so the reply shows a quote.
        Comment target = feed->comments().at(3);
        for (const Comment& comment : feed->comments())
            if (comment.replyTo && !comment.userImageUrl.isEmpty()) target = comment;
        comments::Composer* composer = comments::openComposer(panel_, panel_->track(), feed, target);
        composer->field()->insertPlainText(
            QStringLiteral("Same here \U0001F30A the second verse gets me every time.\nSaving this one."));
    }

    FixtureApp app_;
    bool composer_;
    bool opened_ = false;
    comments::CommentsPanel* panel_;
};

[[maybe_unused]] const bool panelPage = gallery::addPage(
    QStringLiteral("comments"),
    QStringLiteral(
        "the comments pane of a track: sort tabs, count, Write Comment, rows with avatars, quotes and likes"),
    [] { return new CommentsPage(false); });
[[maybe_unused]] const bool composerPage =
    gallery::addPage(QStringLiteral("comments-composer"),
                     QStringLiteral("the comment composer over the pane, answering a comment, with a text typed"),
                     [] { return new CommentsPage(true); });

}  // namespace
