/*
 * Fills the band from a source's snapshot. showFor is the way in: it sets the tabs, lets
 * setTrailing choose the control at the right, and finishes in layoutParts, which a resize also
 * runs. Taps write a route or a session field through AppState, and showFor later brings the band
 * in line with that state.
 */
#include "pages/library/library_header.h"

#include "l10n/l10n.h"
#include "pages/library/playlist_tabs.h"
#include "pages/library/tab_count.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "state/source_library.h"
#include "ui/buttons.h"
#include "ui/text_tabs.h"

namespace library {

namespace {

const QString kLoadingCount = QStringLiteral("…");

// Looks the text up on each call, so labels follow a change of language. The cases must keep the
// order of libraryTabs(), because tabSpecs pairs the two by index.
QString labelOf(int index)
{
    const AppLocalizations& l = l10n::L();
    switch (index) {
        case 0: return l.tabSongs();
        case 1: return l.tabAlbums();
        case 2: return l.tabPlaylists();
        default: return l.tabArtists();
    }
}

// Any kind other than the three tested counts as artists. The list asked for must be set, since it
// is dereferenced unchecked.
qsizetype countOf(const SourceLibrary& library, const QString& kind)
{
    if (kind == SourceLibrary::kTracks) return library.tracks->size();
    if (kind == SourceLibrary::kAlbums) return library.albums->size();
    // Every playlist, whatever the playlists tab's filter shows.
    if (kind == SourceLibrary::kPlaylists) return library.playlists->size();
    return library.artists->size();
}

QStringList sortLabels()
{
    const AppLocalizations& l = l10n::L();
    return {l.sortTitleAZ(), l.sortReleaseDate()};
}

}  // namespace

const QList<LibraryTab>& libraryTabs()
{
    static const QList<LibraryTab> tabs{{QStringLiteral("songs"), SourceLibrary::kTracks},
                                        {QStringLiteral("albums"), SourceLibrary::kAlbums},
                                        {QStringLiteral("playlists"), SourceLibrary::kPlaylists},
                                        {QStringLiteral("artists"), SourceLibrary::kArtists}};
    return tabs;
}

QList<LineTabSpec> tabSpecs(const SourceLibrary& library)
{
    QList<LineTabSpec> specs;
    for (int i = 0; i < libraryTabs().size(); ++i) {
        const QString& kind = libraryTabs()[i].kind;
        const qsizetype count = countOf(library, kind);
        // The ellipsis needs both an empty list and a running load: 40 albums still loading show
        // 40, and an empty list that has finished loading shows its zero.
        const QString text = count == 0 && library.loading.contains(kind) ? kLoadingCount : tabCount(count);
        specs << LineTabSpec{labelOf(i), text};
    }
    return specs;
}

int tabIndex(const QString& tab)
{
    for (int i = 0; i < libraryTabs().size(); ++i)
        if (libraryTabs()[i].key == tab) return i;
    return 0;
}

LibraryHeader::LibraryHeader(AppState& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      tabs_(new LineTabs(
          {}, 0,
          [this](int index) {
              // Tabs replace the route: they never pile up on the back stack.
              app_.replace(Route::library(libraryTabs().value(index).key).text());
          },
          kTabsGap, false, this)),
      coverFlow_(new IconBtn(QStringLiteral("coverflow"), BtnSize::m, this))
{
    setObjectName(QStringLiteral("library_header"));
    tabs_->setObjectName(QStringLiteral("library_tabs"));
    coverFlow_->setObjectName(QStringLiteral("cover_flow_button"));
    // A name, not a text of the tables: it reads the same in every language.
    coverFlow_->setTooltip(QStringLiteral("Coverflow"));
    // tab_ is read at the tap, so the route opens for the tab last given to showFor.
    coverFlow_->setOnTap([this] { app_.go(Route::coverflow(tab_).text()); });
    // Both stay hidden until showFor gets a library.
    tabs_->hide();
    coverFlow_->hide();
}

void LibraryHeader::showFor(const QString& tab, const SourceLibrary* library)
{
    tab_ = tab;
    if (!library) {
        tabs_->hide();
        coverFlow_->hide();
        setTrailing(Trailing::none);
        return;
    }
    tabs_->setTabs(tabSpecs(*library));
    tabs_->setSelected(tabIndex(tab));
    tabs_->show();
    coverFlow_->show();
    const Trailing kind = tab == QLatin1String("songs") || tab == QLatin1String("artists") ? Trailing::none
                          : tab == QLatin1String("playlists")                              ? Trailing::playlistFilter
                                                                                           : Trailing::albumSort;
    setTrailing(kind);
    // A control kept from an earlier call still has its old labels and selection, so both are set
    // again from the current language and session.
    if (auto* sort = trailingKind_ == Trailing::albumSort ? qobject_cast<TextTabs*>(trailing_.data()) : nullptr) {
        sort->setLabels(sortLabels());
        sort->setSelected(app_.albumSort());
    }
    // setTrailing returns early when the control stays, yet new counts can change the width of the
    // tabs, so the parts are placed again here.
    layoutParts();
}

void LibraryHeader::setTrailing(Trailing kind)
{
    // Keeps the control if the kind is the same and the widget's presence fits it. With albumSort
    // and a live widget the second test is false == false, so it returns; if that widget has been
    // deleted elsewhere it is false == true, and the control is built again.
    if (kind == trailingKind_ && (kind == Trailing::none) == trailing_.isNull()) return;
    trailingKind_ = kind;
    // Deleting clears the QPointer too, so after Trailing::none the check below finds null.
    delete trailing_;
    switch (kind) {
        case Trailing::none: break;
        case Trailing::albumSort:
            trailing_ = new TextTabs(
                sortLabels(), app_.albumSort(),
                [this](int index) { app_.update([index](SessionFields& session) { session.albumSort = index; }); },
                this, TextTabs::kGap);
            break;
        case Trailing::playlistFilter: trailing_ = new PlaylistTabs(app_, this); break;
    }
    if (trailing_) {
        trailing_->setObjectName(QStringLiteral("library_trailing"));
        // A child added to a parent already on screen stays hidden until it is shown.
        trailing_->show();
    }
    layoutParts();
}

void LibraryHeader::layoutParts()
{
    const QSize tabs = tabs_->sizeHint();
    tabs_->setGeometry(kSide, kTabsTop, tabs.width(), tabs.height());
    const QSize button = coverFlow_->sizeHint();
    // Placed from the right edge: at a width of 1000 and a button 40 wide, x is 1000 - 40 - 40 =
    // 920. The trailing control ends at the same margin.
    coverFlow_->setGeometry(width() - kSide - button.width(), kButtonTop, button.width(), button.height());
    if (trailing_) {
        const QSize size = trailing_->sizeHint();
        trailing_->setGeometry(width() - kSide - size.width(), kTrailingTop, size.width(), size.height());
    }
}

void LibraryHeader::resizeEvent(QResizeEvent*) { layoutParts(); }

}  // namespace library
