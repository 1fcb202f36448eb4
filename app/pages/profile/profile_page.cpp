/*
 * Chooses what the profile page shows from the current source and its account, and builds the
 * widgets for it. A state change leads to refresh, which works out one of four cases and replaces
 * the body only if the case or the source differs from what is built. For a profile the body is a
 * Loaded view that makes its own frames for loading, error and data; in the other cases it is a
 * scrolling frame with a notice. ProfilePage sizes the body by hand, and Content stacks the
 * header, statistics and bottom row in a layout.
 */
#include "pages/profile/profile_page.h"

#include <QBoxLayout>

#include "core/async.h"
#include "l10n/l10n.h"
#include "music/source.h"
#include "pages/common/loaded.h"
#include "pages/common/notice.h"
#include "pages/common/page_scroll.h"
#include "pages/profile/profile_header.h"
#include "pages/profile/profile_playlists.h"
#include "pages/profile/profile_stats.h"
#include "pages/profile/stat_card.h"
#include "pages/profile/top_songs.h"
#include "pages/settings/settings_tab.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/fade_in.h"
#include "ui/state_binding.h"

namespace profile {

namespace {

// The row under the statistics: the most-played tracks at their fixed width,
// then the playlists in what is left (or in all of it without tracks).
class ProfileRow : public QWidget {
public:
    // Either part may be null. Both are created without a parent, and the row adopts them here.
    ProfileRow(TopSongs* songs, Playlists* playlists, QWidget* parent = nullptr)
        : QWidget(parent), songs_(songs), playlists_(playlists)
    {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        if (songs_) songs_->setParent(this);
        if (playlists_) playlists_->setParent(this);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The songs have a fixed height, while the playlists wrap, so theirs must be asked for at
        // the width they will really get.
        int height = songs_ ? songs_->sizeHint().height() : 0;
        if (playlists_) height = std::max(height, playlists_->heightForWidth(playlistsWidth(width)));
        return height;
    }
    QSize sizeHint() const override { return QSize(TopSongs::kWidth, heightForWidth(TopSongs::kWidth * 2)); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (songs_) songs_->setGeometry(0, 0, TopSongs::kWidth, songs_->sizeHint().height());
        if (!playlists_) return;
        const int w = playlistsWidth(width());
        // Placed from the right edge, which lands just after the songs and the gap. Without songs
        // w is the full width and the left edge is 0.
        playlists_->setGeometry(width() - w, 0, w, playlists_->heightForWidth(w));
    }

private:
    int playlistsWidth(int width) const
    {
        // Never below 1, even when the row is narrower than the songs and their gap together.
        return std::max(1, songs_ ? width - TopSongs::kWidth - Content::kSongsGap : width);
    }

    TopSongs* songs_;
    Playlists* playlists_;
};

QWidget* profileGap(int height)
{
    auto* gap = new QWidget;
    // Callers subtract a card's padding from the gap they want, so a negative result is taken as
    // no gap.
    gap->setFixedHeight(std::max(0, height));
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return gap;
}

}  // namespace

QScrollArea* page(AppState& app, QList<QWidget*> parts)
{
    // The list is a copy, so prepending leaves the caller's list as it was. The frame comes back
    // without a parent; showBody gives it one when it is the page's body.
    parts.prepend(new BackBtn([&app] { app.back(); }));
    return new remote::Scroll(parts);
}

Content::Content(AppState& app, const QString& sourceId, std::shared_ptr<Source> source, const Profile& profile,
                 QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The source is moved into the header and is empty afterwards; the parts below work from
    // sourceId.
    header_ = new Header(app, std::move(source), profile);
    stats_ = new Stats(app, sourceId, profile);
    // An empty list leaves its pointer null, and ProfileRow then gives the space to the other
    // part, or takes no height if both are missing.
    if (!profile.topTracks.isEmpty()) songs_ = new TopSongs(app, sourceId, profile);
    if (!profile.playlists.isEmpty()) playlists_ = new Playlists(app, sourceId, profile);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(profileGap(kHeaderGap));
    layout->addWidget(new FadeIn(header_, 0, FadeIn::kDy));
    // The cards' widgets hold room for their rise and shadow above and below.
    layout->addWidget(profileGap(kStatsGap - StatCard::kPad));
    // Starts 60 ms after the header, so the two rise one after the other.
    layout->addWidget(new FadeIn(stats_, kStatsDelayMs, FadeIn::kDy));
    layout->addWidget(profileGap(kRowGap - StatCard::kPad));
    layout->addWidget(new ProfileRow(songs_, playlists_));
}

}  // namespace profile

ProfilePage::ProfilePage(AppState& app, QWidget* parent) : QWidget(parent), app_(app)
{
    setObjectName(QStringLiteral("profile_page"));
    // The registry and the current source, the accounts and sign-ins, and the
    // language choose what shows.
    binding_ = new StateBinding(this, app_, StateArea::sources | StateArea::accounts | StateArea::settings,
                                [this] { refresh(); });
    binding_->refreshNow();
}

void ProfilePage::showBody(QWidget* body)
{
    // Deleting the old body also destroys its children, so pointers into it must be reset
    // beforehand, as refresh does.
    delete body_;
    body_ = body;
    body_->setParent(this);
    body_->setGeometry(rect());
    // Qt keeps a child hidden when it is added to a parent already on screen, so it has to be
    // shown explicitly.
    body_->QWidget::show();
}

void ProfilePage::refresh()
{
    const QString id = app_.sourceId();
    std::shared_ptr<Source> source = id == kLocalSourceId ? nullptr : app_.sources().get(id);
    // The checks run from the most basic need to the last, and the first that fails decides. An id
    // the registry does not know ends up with the local source's notice. A source that cannot sign
    // in skips the account check and goes straight to its profile.
    Shows shows = Shows::profile;
    if (!source)
        shows = Shows::localUnsupported;
    else if (!source->can(QStringLiteral("profile")))
        shows = Shows::sourceUnsupported;
    else if (!app_.accounts().contains(id) && source->can(QStringLiteral("signIn")))
        shows = Shows::signIn;

    const bool signingIn = app_.signingIn().contains(id);
    // An unchanged case keeps its widgets, and with them the loaded data and the scroll position.
    // built_ forces the first build, since shows_ starts out holding a valid case.
    if (built_ && shows == shows_ && id == sourceId_) {
        // Only the busy hint of the sign-in button follows a sign-in.
        if (signInButton_) signInButton_->setLabel(signingIn ? l10n::L().stateSigningIn() : l10n::L().actionSignIn());
        return;
    }
    built_ = true;
    shows_ = shows;
    sourceId_ = id;
    // Both point into the body that showBody is about to delete; the cases below set the one that
    // applies.
    loaded_ = nullptr;
    signInButton_ = nullptr;
    const QString name = source ? source->info().name : QString();
    switch (shows) {
        case Shows::localUnsupported:
        case Shows::sourceUnsupported: {
            const QString text = shows == Shows::localUnsupported ? l10n::L().profileLocalUnsupported()
                                                                  : l10n::L().profileSourceUnsupported(name);
            showBody(profile::page(app_, {new Notice(text, l10n::L().actionManageSources(),
                                                     [this] { settings::openPluginSettings(app_); })}));
            break;
        }
        case Shows::signIn: {
            // A press while the sign-in runs starts nothing: the state ignores it.
            auto* notice = new Notice(
                l10n::L().profileSignInHint(name), signingIn ? l10n::L().stateSigningIn() : l10n::L().actionSignIn(),
                [this, source] { async::start(app_.signIn(source), QStringLiteral("profile: ")); });
            signInButton_ = notice->actionButton();
            showBody(profile::page(app_, {notice}));
            break;
        }
        case Shows::profile: {
            // Three builders, for the data, the wait and the error; each wraps its part in page,
            // so the back button is there throughout.
            loaded_ = new Loaded<Profile>(
                app_, DataReq<>::profile(id),
                [this, id, source](const Profile& value) {
                    return profile::page(app_, {new profile::Content(app_, id, source, value)});
                },
                [this] { return profile::page(app_, {new Notice(l10n::L().stateLoading())}); },
                [this](Notice* notice) { return profile::page(app_, {notice}); });
            showBody(loaded_);
            break;
        }
    }
}

QScrollArea* ProfilePage::frame() const
{
    // A Loaded view is not a scroll area itself; the frame is the body it holds at the moment. The
    // cast gives null for null or another type.
    if (loaded_) return qobject_cast<QScrollArea*>(loaded_->body());
    return qobject_cast<QScrollArea*>(body_);
}

Notice* ProfilePage::notice() const
{
    // Searched for at each call and not stored, because Loaded swaps its frames without telling
    // the page.
    QScrollArea* shown = frame();
    return shown ? shown->findChild<Notice*>() : nullptr;
}

profile::Content* ProfilePage::content() const
{
    QScrollArea* shown = frame();
    return shown ? shown->findChild<profile::Content*>() : nullptr;
}

void ProfilePage::resizeEvent(QResizeEvent*)
{
    // No layout manages the body, so it has to follow the page's size here.
    if (body_) body_->setGeometry(rect());
}
