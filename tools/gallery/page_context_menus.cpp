// The action dialogs and the context menus as the pages build them: a
// danger confirmation, a name prompt with a name typed, and the track (of a
// plug-in source that adds two entries and hides one), album and playlist
// menus, fed by a small source of this page over a state in a temporary folder.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include "gallery.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "ui/action_dialogs.h"
#include "ui/album_menu.h"
#include "ui/menu.h"
#include "ui/menu_panel.h"
#include "ui/name_field.h"
#include "ui/playlist_menu.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/track_menu.h"

namespace {

using theme::Ts;

// A plug-in-like source: it can most things and names two menu entries of
// its own, one with an icon the menus do not allow.
class GallerySource : public Source {
public:
    // The id "radio" is the one galleryTrack() puts in its source field and the one inside the
    // album menu's "@radio/al1", which ties the sample items to this source.
    SourceInfo info() const override
    {
        return SourceInfo{QStringLiteral("radio"), QStringLiteral("Radio"), {}, {}, {}};
    }
    // The operations this source claims to support. "trackMenu" is listed next to the override
    // below, which fills in the entries.
    QSet<QString> ops() const override
    {
        return {QStringLiteral("like"),           QStringLiteral("addToPlaylist"),
                QStringLiteral("createPlaylist"), QStringLiteral("album"),
                QStringLiteral("artist"),         QStringLiteral("similar"),
                QStringLiteral("trackMenu"),      QStringLiteral("removeFromPlaylist"),
                QStringLiteral("saveAlbum"),      QStringLiteral("dislike")};
    }
    // Each of these coroutines finishes with a default-constructed result and does no loading, so
    // the source meets its interface without a network or files.
    QCoro::Task<Browse> home() override { co_return Browse{}; }
    QCoro::Task<SearchResult> search(QString, SearchKind, qint64) override { co_return SearchResult{}; }
    QCoro::Task<SearchResult> library(SearchKind, qint64) override { co_return SearchResult{}; }
    QCoro::Task<AlbumPage> album(QString) override { co_return AlbumPage{}; }
    QCoro::Task<ArtistPage> artist(QString) override { co_return ArtistPage{}; }
    QCoro::Task<Lyrics> lyrics(QString) override { co_return Lyrics{}; }
    QCoro::Task<AudioStream> stream(QString) override { co_return AudioStream{}; }
    // Both arguments are ignored, so the same two entries and the same hidden one come back for
    // whatever track is asked about.
    QCoro::Task<TrackMenu> trackMenu(Track, QString) override
    {
        TrackMenu menu;
        menu.items = {
            MenuEntry{QStringLiteral("share"), QStringLiteral("Copy share link"), QStringLiteral("check"), false},
            MenuEntry{QStringLiteral("star"), QStringLiteral("Add to starred"), QStringLiteral("star"), false}};
        // "similar" is also in ops(), so its absence from the menu shows the effect of this hide
        // list and not of a missing operation.
        menu.hide = {QStringLiteral("similar")};
        co_return menu;
    }
};

// A state of its own in a temporary folder, with the source registered.
struct GalleryState {
    // The order matters: the variables must point at the temporary folder before AppState is
    // constructed, or anything it looks up while starting would see the user's real folders.
    // qputenv changes the environment of the whole process, not just of this object.
    GalleryState()
    {
        qputenv("APPDATA", dir.path().toUtf8());
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        app = std::make_unique<AppState>();
        internals(*app).sources.add(std::make_shared<GallerySource>());
    }
    // dispose() runs while both members are still alive; after this body app is destroyed first,
    // then dir.
    ~GalleryState() { app->dispose(); }

    // Declared before app on purpose. Members are built in this order and destroyed in reverse, so
    // the folder exists before the state is created and is removed only after the state is gone.
    QTemporaryDir dir;
    std::unique_ptr<AppState> app;
};

// Builds a plain Track and converts it with data::Track::of for the menu. It has two artists, and
// MenuPage later points at the artist row to open its submenu. The cover argument is the path of
// the image that MenusBackdrop saved.
data::Track galleryTrack(const QString& cover)
{
    Track t;
    t.id = QStringLiteral("t1");
    t.name = QStringLiteral("Northern Lights Over the Quiet Harbour");
    t.source = QStringLiteral("radio");
    t.artists = {Artist{QStringLiteral("a1"), QStringLiteral("Mara Quell"), {}, false},
                 Artist{QStringLiteral("a2"), QStringLiteral("The Lantern Choir"), {}, false}};
    t.album.id = QStringLiteral("al1");
    t.album.name = QStringLiteral("Harbour Songs");
    t.album.imageUrl = cover;
    t.duration = 214000;
    return data::Track::of(t);
}

// A page behind the overlays: a title and a grid of card placeholders.
class MenusBackdrop : public QWidget {
public:
    // The body runs after all members are constructed, so dir_ already exists when the cover path
    // is made from it. Derived pages can therefore use cover_ and state_ from their own
    // constructors on.
    explicit MenusBackdrop(QString title) : title_(std::move(title))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        QImage image(400, 400, QImage::Format_RGB32);
        QLinearGradient fill(0, 0, 400, 400);
        fill.setColorAt(0, QColor(0x5B, 0x8D, 0xEF));
        fill.setColorAt(1, QColor(0x1E, 0x1B, 0x3A));
        // The temporary painter is destroyed at the end of this statement, so painting has
        // finished before the image is saved.
        QPainter(&image).fillRect(image.rect(), fill);
        cover_ = dir_.filePath(QStringLiteral("cover.png"));
        image.save(cover_);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // WA_OpaquePaintEvent tells Qt not to clear the widget first, so this fill has to cover
        // the whole rectangle before anything else is drawn.
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        theme::tx(title_, 30, Ts().w(800).f(theme::F::wide)).paint(p, QRectF(40, 28, 1000, 40));
        // Twelve cards in two rows of six: i % 6 gives the column and i / 6 the row. Card 7 is in
        // column 1, row 1, so it lands at x = 40 + 200 = 240 and y = 110 + 220 = 330.
        for (int i = 0; i < 12; ++i)
            theme::squircle(14)
                .fill(theme::wa(0.05))
                .paint(p, QRectF(40 + (i % 6) * 200, 110 + (i / 6) * 220, 180, 180));
    }

    // Path of the generated image inside dir_. The file goes away with the page, so the path must
    // not be kept longer than that.
    QString cover_;
    GalleryState state_;

private:
    QString title_;
    QTemporaryDir dir_;
};

class ConfirmPage : public MenusBackdrop {
public:
    ConfirmPage() : MenusBackdrop(QStringLiteral("Confirmation"))
    {
        // The zero timer puts the dialog off until the event loop runs, after construction has
        // finished. Passing this as the context cancels the call if the page is destroyed first.
        // The result is discarded because nothing here acts on the answer.
        QTimer::singleShot(0, this, [this] {
            (void)common::confirmAction(this, QStringLiteral("Uninstall"), QStringLiteral("close"),
                                        QStringLiteral("Its settings and cached data are removed as well."),
                                        QStringLiteral("Uninstall \u201cRadio\u201d?"));
        });
    }
};

class NamePage : public MenusBackdrop {
public:
    NamePage() : MenusBackdrop(QStringLiteral("Name prompt"))
    {
        QTimer::singleShot(0, this, [this] {
            (void)common::askName(this, QStringLiteral("Create & Add"), QStringLiteral("Playlist name"),
                                  QStringLiteral("New playlist"));
            // Started after the askName() call has returned, so the dialog has a moment to appear
            // before it is looked up. The lookup goes through openActionDialog() and captures
            // nothing; if no dialog is open, or its content is not a NameField, no text is typed.
            QTimer::singleShot(50, this, [] {
                if (auto* dialog = common::openActionDialog())
                    if (auto* field = qobject_cast<NameField*>(dialog->content()))
                        field->editor()->setText(QStringLiteral("Road trip \U0001F697"));
            });
        });
    }
};

// Picks both the title and the menu of a MenuPage. The title expression and open() each treat
// whatever is neither track nor album as playlist, so a new value needs a branch in both.
enum class Which { track, album, playlist };

class MenuPage : public MenusBackdrop {
public:
    explicit MenuPage(Which which)
        : MenusBackdrop(which == Which::track   ? QStringLiteral("Track menu")
                        : which == Which::album ? QStringLiteral("Album menu")
                                                : QStringLiteral("Playlist menu")),
          which_(which)
    {
        QTimer::singleShot(0, this, [this] { open(); });
    }
    // The menus are built with references to this page and its AppState. This body runs before the
    // base class members are destroyed, so the menu is closed while state_ still exists.
    ~MenuPage() override { menu::closeMenu(); }

protected:
    // A click opens the menu again at the pointer. The event position is already in this widget's
    // coordinates, the same ones position_ uses for the first opening.
    void mousePressEvent(QMouseEvent* event) override
    {
        position_ = event->position().toPoint();
        open();
    }

private:
    void open()
    {
        AppState& app = *state_.app;
        if (which_ == Which::track) {
            menu::showMenu(this, position_, menus::trackMenu(this, app, galleryTrack(cover_), QStringLiteral("p1")));
            // Point at the artist row, as the pointer would, to open its submenu.
            QTimer::singleShot(250, this, [] {
                // Looked up when the timer fires and not captured earlier, since the menu may have
                // been closed during the 250 ms wait.
                QWidget* layer = menu::openMenu();
                if (!layer) return;
                for (auto* panel : layer->findChildren<MenuPanel*>()) {
                    // A panel with a parent panel is a submenu. Skipping it leaves the root panel,
                    // where the artist row is searched for.
                    if (panel->parentPanel()) continue;
                    for (int i = 0; i < panel->rowCount(); ++i) {
                        if (panel->item(i).id != QStringLiteral("artist")) continue;
                        // Subtracting the panel's position turns the row's centre into panel
                        // coordinates, which the mouse event needs. With the panel at (80, 110)
                        // and a row centre at (200, 150), the event is at (120, 40).
                        const QPoint at = panel->rowGeometry(i).center() - panel->pos();
                        QMouseEvent move(QEvent::MouseMove, at, panel->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                                         Qt::NoModifier);
                        // sendEvent delivers the event before it returns, so an event on the stack
                        // is enough. The real pointer does not move.
                        QApplication::sendEvent(panel, &move);
                    }
                }
            });
        } else if (which_ == Which::album) {
            data::Album album;
            // Here the source and the album id are joined in one routed id, while galleryTrack()
            // keeps "radio" and "al1" in separate fields.
            album.id = QStringLiteral("@radio/al1");
            album.name = QStringLiteral("Harbour Songs");
            album.artists = QStringLiteral("Mara Quell");
            album.imageUrl = cover_;
            album.artistRoute = QStringLiteral("/artist/@radio/a1");
            menu::showMenu(this, position_, menus::albumMenu(this, app, album));
        } else {
            // The playlist menu takes its texts directly instead of a playlist object. The
            // callback is a coroutine that finishes at once, so choosing the entry that runs it
            // changes nothing.
            menu::showMenu(this, position_,
                           menus::playlistMenu(
                               this, app, cover_, QStringLiteral("24 songs"), []() -> QCoro::Task<void> { co_return; },
                               QStringLiteral("Late night focus")));
        }
    }

    Which which_;
    // Where the menu opens, in page coordinates. The starting value serves the first, automatic
    // opening; each mouse press replaces it.
    QPoint position_{80, 110};
};

// Initialising this constant is what registers the page before main's work begins; its value is
// not read, hence maybe_unused. The widget is created only when the gallery calls the lambda, so
// registering opens no dialog.
[[maybe_unused]] const bool confirmPage = gallery::addPage(
    QStringLiteral("action-confirm"), QStringLiteral("the danger confirmation dialog"), [] { return new ConfirmPage; });
[[maybe_unused]] const bool namePage = gallery::addPage(
    QStringLiteral("action-name"), QStringLiteral("the name prompt with a name typed"), [] { return new NamePage; });
[[maybe_unused]] const bool trackPage =
    gallery::addPage(QStringLiteral("menu-track"), QStringLiteral("the track context menu of a plug-in source"),
                     [] { return new MenuPage(Which::track); });
[[maybe_unused]] const bool albumPage = gallery::addPage(
    QStringLiteral("menu-album"), QStringLiteral("the album context menu"), [] { return new MenuPage(Which::album); });
[[maybe_unused]] const bool playlistPage =
    gallery::addPage(QStringLiteral("menu-playlist"), QStringLiteral("the playlist context menu"),
                     [] { return new MenuPage(Which::playlist); });

}  // namespace
