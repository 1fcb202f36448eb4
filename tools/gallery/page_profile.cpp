// The profile page in the whole shell over the view fixture's state, with a
// few tracks queued (paused) so the mini player shows.
//
// profile: the signed-in account's profile: the header with its avatar,
// badges, facts and signature; the statistics with the top artist's card
// risen under the pointer; the most-played tracks with the first one
// current; the playlists.
// profile-sign-in: the source signed out: the sign-in notice under the back
// button.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <memory>

#include "gallery.h"
#include "pages/profile/profile_page.h"
#include "pages/profile/profile_stats.h"
#include "pages/profile/stat_card.h"
#include "shell/shell.h"
#include "support/fixture_texts.h"
#include "support/view_fixture.h"
#include "ui/image_service.h"
#include "ui/theme.h"

namespace {

// The pictures arrive and the header and cards rise in once the profile is
// there; the pointer comes to rest on the artist's card then.
constexpr int kProfileSettleMs = 2200;
// How long the shot waits for the profile to load, and how often it looks.
constexpr int kProfileLoadHoldMs = 60000;
constexpr int kProfilePollMs = 100;

class ProfileShotPage : public QWidget {
public:
    explicit ProfileShotPage(bool signedIn)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        ImageService::instance().setLoader({});
        app_ = std::make_unique<FixtureApp>(AppStateOptions{},
                                            signedIn ? FixtureAccount::signedIn : FixtureAccount::signedOut);
        FixtureApp& f = *app_;
        f->setLang(gallery::language());
        const QStringList queued{view_fixture::kLrcTrack, view_fixture::kWordTimedTrack};
        f->playList(f.fixture.entries(queued));
        f->pause();
        f->go(QStringLiteral("/profile"));
        shell_ = new Shell(*f, this);
        if (!signedIn) {
            gallery::delayShot(this, kProfileSettleMs);
            return;
        }
        // A busy machine can take longer than any fixed wait to load the
        // profile: the shot is held until its cards are there.
        gallery::delayShot(this, kProfileLoadHoldMs);
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll] {
            if (!hoverArtist()) return;
            poll->stop();
            gallery::delayShot(this, kProfileSettleMs);
        });
        poll->start(kProfilePollMs);
    }

    ~ProfileShotPage() override
    {
        delete shell_;
        app_.reset();
    }

protected:
    void resizeEvent(QResizeEvent*) override { shell_->setGeometry(rect()); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(theme::P.bg)); }

    // Rests the pointer on the top artist's card; false while there is none.
    bool hoverArtist()
    {
        auto* stats = shell_->findChild<profile::Stats*>();
        if (!stats || !stats->artistCard()) return false;
        QWidget* card = stats->artistCard();
        const QPoint at = card->rect().center();
        QEnterEvent enter(at, at, card->mapToGlobal(at));
        QApplication::sendEvent(card, &enter);
        QMouseEvent move(QEvent::MouseMove, at, card->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(card, &move);
        return true;
    }

private:
    std::unique_ptr<FixtureApp> app_;
    Shell* shell_;
};

[[maybe_unused]] const bool profilePagesRegistered = [] {
    gallery::addPage(QStringLiteral("profile"),
                     QStringLiteral("the profile page of a signed-in source: header, statistics with the top "
                                    "artist's card hovered, most-played tracks, playlists"),
                     [] { return new ProfileShotPage(true); });
    gallery::addPage(QStringLiteral("profile-sign-in"),
                     QStringLiteral("the profile page of a signed-out source: the sign-in notice and button"),
                     [] { return new ProfileShotPage(false); });
    return true;
}();

}  // namespace
