/*
 * Keeps a row of text tabs and the shared playlist filter in step. A selection writes its index to
 * the filter inside an app state update, and the filter's change signal moves the selected tab.
 */
#include "pages/library/playlist_tabs.h"

#include "l10n/l10n.h"
#include "pages/library/playlist_filter.h"
#include "state/app_state.h"
#include "ui/state_binding.h"

namespace library {

namespace {

QStringList filterLabels()
{
    const AppLocalizations& l = l10n::L();
    // A tab's position is the filter value it writes, so this order has to match the filter's
    // constants.
    return {l.actionAll(), l.libraryCreatedByMe(), l.libraryCollected()};
}

}  // namespace

PlaylistTabs::PlaylistTabs(AppState& app, QWidget* parent)
    : TextTabs(filterLabels(), int(_playlistFilter().value()), {}, parent, kGap), app_(app)
{
    setOnSelect([this](int index) {
        // Through the state's update, as every choice a view makes.
        app_.update([index](SessionFields&) { _playlistFilter().setValue(index); });
    });
    connect(&_playlistFilter(), &IntNotifier::changed, this, [this](qint64 value) { setSelected(int(value)); });
    // The labels follow the language.
    new StateBinding(this, app, {StateArea::settings}, [this] { refresh(); });
}

void PlaylistTabs::refresh()
{
    setLabels(filterLabels());
    setSelected(int(_playlistFilter().value()));
}

}  // namespace library
