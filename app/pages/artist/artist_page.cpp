/*
 * Builds the artist page as one scrolling column, places its blocks by hand and shows a compact
 * bar once the header has scrolled away far enough. What the user changed, such as the scroll
 * offset, the open tab or the follow state, is kept in a shared ArtistPageState, so a page built
 * later with the same object continues from there. syncFollow() brings both action rows to the
 * same follow state and lays the column out again. Scrolling feeds the state through scrolled(),
 * which layoutColumn() silences while it moves things.
 */
#include "pages/artist/artist_page.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include "core/async.h"
#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/artist/artist_actions.h"
#include "pages/artist/artist_top.h"
#include "pages/artist/compact_bar.h"
#include "pages/artist/discography.h"
#include "pages/artist/similar_artists.h"
#include "pages/artist/theme_artist_tokens.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/elision_report.h"
#include "ui/fade_in.h"
#include "ui/no_bars.h"
#include "ui/text_fit.h"
#include "ui/theme.h"

namespace artist {

namespace {

const QString kArtistPageLog = QStringLiteral("artist page: ");
constexpr double kArtistTextGap = 28;
constexpr double kArtistLabelGap = 4;

theme::TextStyle artistLabelStyle() { return theme::ts(14, theme::Ts().w(600).c(theme::artist::label)); }
theme::TextStyle artistNameStyle()
{
    return theme::ts(ArtistPage::kNameSize, theme::Ts().w(900).f(theme::F::wide).c(theme::artist::name).h(1.0));
}

}  // namespace

// The header: the round picture, the label over the name, and the actions.
class ArtistHeader : public QWidget {
public:
    // The header paints through its page, which it does not own, because the text needs the page's
    // data and the position of the actions.
    ArtistHeader(ArtistPage* page, QWidget* parent) : QWidget(parent), picture(this), page_(page) {}

    CoverArt picture;

    QSize sizeHint() const override { return {400, int(ArtistPage::kPicture)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (width() < 1 || height() < 1) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        page_->paintHeader(painter, picture);
    }

private:
    ArtistPage* page_;
};

// Without a remembered state a fresh one is made, so state_ is not null in the rest of the class.
ArtistPage::ArtistPage(AppState& app, ArtistData data, QString key, std::shared_ptr<ArtistPageState> state,
                       QWidget* parent)
    : QWidget(parent),
      app_(app),
      data_(std::move(data)),
      key_(std::move(key)),
      state_(state ? std::move(state) : std::make_shared<ArtistPageState>())
{
    setObjectName(QStringLiteral("artist_page"));
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget() hands it to the scroll area, which then owns
    // it.
    column_ = new QWidget;
    column_->setAutoFillBackground(false);
    scroll_->setWidget(column_);
    // Needed a second time: QScrollArea::setWidget() turns the widget's background filling on.
    column_->setAutoFillBackground(false);
    theme::NoBars::apply(scroll_);

    back_ = new BackBtn([this] { app_.back(); }, column_);
    back_->resize(back_->sizeHint());

    auto* header = new ArtistHeader(this, nullptr);
    header->picture.setUrl(data_.imageUrl);
    actions_ = new Actions(app_, kActions, header);
    headerFade_ = new FadeIn(header, 0, FadeIn::kDy, column_);
    headerFade_->setObjectName(QStringLiteral("artist_header"));

    if (data_.latest || !data_.hotTracks.isEmpty()) {
        // Top and Discography receive pointers into the state object, so state_ must not be
        // switched to another object while they exist. Top's callback lays the column out again,
        // as expanding changes its height and moves the blocks below.
        top_ = new Top(app_, data_, &state_->expanded, [this] { layoutColumn(); });
        topFade_ = new FadeIn(top_, kTopDelayMs, FadeIn::kDy, column_);
    }
    if (Discography::shows(data_.groups))
        disc_ = new Discography(app_, data_.groups, &state_->tab, &state_->discOffsets, column_);
    if (!data_.related.isEmpty())
        similar_ = new SimilarArtists(
            data_.related, [this](const QString& route) { app_.go(route); }, column_);

    // A child of the page and not of the column, so it stays in place while the column scrolls.
    bar_ = new CompactBar(app_, this);
    bar_->setArtist(data_.name, data_.imageUrl);
    // The remembered flag is applied here because scrolled() touches the bar only when the flag
    // changes.
    bar_->setShown(state_->compact, false);

    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int offset) { scrolled(offset); });

    syncFollow();
}

ArtistPage::~ArtistPage() = default;

// A choice made on the page wins over the loaded data, which may still hold the earlier answer.
bool ArtistPage::following() const { return state_->followOverride.value_or(data_.following); }

void ArtistPage::syncFollow()
{
    std::function<void()> tap;
    // An empty function tells both action rows to show no follow button.
    if (data_.onFollow) tap = [this] { _toggleFollow(); };
    actions_->setData(data_, following(), tap);
    bar_->actions()->setData(data_, following(), tap);
    bar_->apply();
    // The follow button and its label change the width of the actions, which layoutColumn() aligns
    // to the right.
    layoutColumn();
}

void ArtistPage::_toggleFollow()
{
    if (!data_.onFollow) return;
    // The new state is shown before the source has answered: wanted is worked out first, since
    // following() already returns the new value once the override is set. follow() undoes it on
    // failure.
    const bool wanted = !following();
    state_->followOverride = wanted;
    syncFollow();
    misc::showToast(wanted ? AppLocalizations::of(this).artistFollowed(data_.name)
                           : AppLocalizations::of(this).artistUnfollowed());
    async::start(follow(wanted), kArtistPageLog);
}

QCoro::Task<void> ArtistPage::follow(bool wanted)
{
    // The page may be destroyed while the call is awaited, so its members may be used after the
    // await only when this guard still holds.
    const lifetime::Guard alive(this);
    // A local copy keeps the function and what it captured alive in the coroutine, even if the
    // page and its data_ go away during the call.
    const std::function<QCoro::Task<void>(bool)> onFollow = data_.onFollow;
    const std::weak_ptr<ArtistPageState> remembered = state_;
    std::exception_ptr failure;
    try {
        QCoro::Task<void> call = onFollow(wanted);
        co_await std::move(call);
    } catch (const lifetime::Ended&) {
        // The end of a lifetime is not a failed request, so it passes on and brings neither a
        // rollback nor a toast.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // Only a page still shown goes back; the toast comes either way.
    if (alive) {
        // The override is set to the opposite value and not cleared: after a failed follow it
        // holds false.
        state_->followOverride = !wanted;
        syncFollow();
    }
    // The texts come from l10n::L() and not from this widget, which may no longer exist here.
    misc::showToast(wanted ? l10n::L().artistFollowFailed() : l10n::L().artistUnfollowFailed());
}

void ArtistPage::scrolled(int offset)
{
    // Resizing the column can make the scroll bar clamp its value. Storing that would overwrite
    // the remembered offset before layoutColumn() can restore it.
    if (placing_) return;
    state_->scroll = offset;
    const bool compact = offset > kCompactAfter;
    // Only crossing kCompactAfter goes further; other scroll steps just store the offset.
    if (compact == state_->compact) return;
    state_->compact = compact;
    bar_->setShown(compact);
}

void ArtistPage::resizeEvent(QResizeEvent*)
{
    scroll_->setGeometry(rect());
    layoutColumn();
    bar_->apply();
    // Keeps the bar above the scroll area, which covers the whole page.
    bar_->raise();
}

void ArtistPage::layoutColumn()
{
    // The scroll area has no bars: its viewport is as wide as the page.
    const int w = std::max(1, width());
    // Both sides lose kSide; the lower limit of 1 keeps the width valid before the page has a real
    // size.
    const int inner = std::max(1, w - 2 * kSide);
    placing_ = true;
    back_->move(kSide, kTop);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the + 1 here and below the header.
    int y = back_->geometry().bottom() + 1 + kHeaderGap;

    header_ = QRect(kSide, y, inner, int(kPicture));
    headerFade_->setGeometry(header_);
    const QSize actions = actions_->sizeHint();
    // These are header coordinates, not column ones: with inner 900 and actions 200 wide the x is
    // 700.
    actions_->setGeometry(inner - actions.width(), (int(kPicture) - actions.height()) / 2, actions.width(),
                          actions.height());
    y = header_.bottom() + 1 + kBlockGap;

    if (top_) {
        // The heights depend on the width, so each block is asked for its height at inner before
        // the next one is placed.
        const int height = top_->heightFor(inner);
        topFade_->setGeometry(kSide, y, inner, height);
        y += height + kBlockGap;
    }
    if (disc_) {
        const int height = disc_->heightFor(inner);
        disc_->setGeometry(kSide, y, inner, height);
        y += height + kBlockGap;
    }
    if (similar_) {
        const int height = similar_->heightFor();
        similar_->setGeometry(kSide, y, inner, height);
        y += height + kBlockGap;
    }
    // The block placed last has already added kBlockGap; this swaps it for the bottom margin.
    y += kBottom - kBlockGap;
    column_->resize(w, y);
    // Cleared before the offset is restored, so that a move made by setValue() reaches scrolled()
    // and updates the compact bar. The stored offset is limited to the new maximum: 900 on a
    // column that scrolls only to 600 goes to 600.
    placing_ = false;
    // A page built for refreshed data comes back to where the last one was.
    if (scroll_->verticalScrollBar()->value() != state_->scroll && scroll_->verticalScrollBar()->maximum() > 0)
        scroll_->verticalScrollBar()->setValue(std::min(state_->scroll, scroll_->verticalScrollBar()->maximum()));
}

void ArtistPage::paintHeader(QPainter& painter, CoverArt& picture) const
{
    const QRectF circle(0, 0, kPicture, kPicture);
    painter.save();
    QPainterPath clip;
    clip.addEllipse(circle);
    // The clip gives the round shape, so the picture itself is painted with a corner radius of 0.
    // The blank fill beneath shows wherever the picture does not cover it, and restore() lifts the
    // clip before the text is drawn.
    painter.setClipPath(clip);
    painter.fillRect(circle, theme::artist::pictureBlank);
    picture.paint(painter, circle, 0);
    painter.restore();

    const double left = kPicture + kArtistTextGap;
    // The text ends one gap before the actions, so their geometry must be set first. At least 1 px
    // is kept when they leave no room.
    const double room = std::max(1.0, actions_->geometry().left() - kArtistTextGap - left);
    const theme::TextStyle label = artistLabelStyle();
    const QFontMetricsF labelMetrics(label.font);
    const theme::TextStyle name = artistNameStyle();
    const QFontMetricsF nameMetrics(name.font);
    const double block = labelMetrics.height() + kArtistLabelGap + nameMetrics.height();
    // Label, gap and name are centred as one block on the picture's height; the ascents added
    // below turn line tops into the baselines that drawText() expects.
    const double top = (kPicture - block) / 2;
    painter.setFont(label.font);
    painter.setPen(label.color);
    painter.drawText(QPointF(left, top + labelMetrics.ascent()),
                     theme::elidedText(labelMetrics, AppLocalizations::of(this).tabArtists(), room));
    painter.setFont(name.font);
    painter.setPen(name.color);
    painter.drawText(QPointF(left, top + labelMetrics.height() + kArtistLabelGap + nameMetrics.ascent()),
                     theme::shownLine(data_.name, name.font, room));
}

}  // namespace artist
