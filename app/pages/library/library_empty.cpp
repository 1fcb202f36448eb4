/*
 * Shows one of two views: a title while a scan runs, or a message with buttons to add a folder or
 * a source. State changes lead to a refresh, which swaps the holder and its view only when the
 * scan state or the title's text differs; a resize just fits the holder to the page.
 */
#include "pages/library/library_empty.h"

#include "core/async.h"
#include "l10n/l10n.h"
#include "pages/library/empty_state.h"
#include "pages/library/scanning_title.h"
#include "pages/settings/settings_tab.h"
#include "platform/folder_picker.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/empty_message.h"
#include "ui/state_binding.h"

namespace library {

namespace {

const QString kLog = QStringLiteral("library: ");

}  // namespace

LibraryEmpty::LibraryEmpty(AppState& app, QWidget* parent) : QWidget(parent), app_(app)
{
    setObjectName(QStringLiteral("library_empty"));
    // The scan flag lives in the library area; the texts follow the language.
    auto* binding = new StateBinding(this, app_, {StateArea::library, StateArea::settings}, [this] { refresh(); });
    binding->refreshNow();
}

void LibraryEmpty::refresh()
{
    const AppLocalizations& l = l10n::L();
    const bool scanning = app_.scanning();
    // The key carries the translated title too, so a language change that alters it rebuilds the
    // view even when the scan state stays the same.
    const QString key = (scanning ? QStringLiteral("scanning:") : QStringLiteral("empty:")) +
                        (scanning ? l.sourceScanning() : l.libraryEmptyTitle());
    if (holder_ && key == builtFor_) return;
    builtFor_ = key;
    // The view is a child of its holder and is deleted with it.
    delete holder_;
    QWidget* view = nullptr;
    if (scanning) {
        view = scanning_ = new ScanningTitle(l.sourceScanning());
    } else {
        addFolder_ = new Btn(l.sourceAddMusicFolder(), BtnSize::m, BtnKind::primary);
        addFolder_->setObjectName(QStringLiteral("add_music_folder"));
        addFolder_->setOnTap([this] { pickFolder(); });
        addSource_ = new Btn(l.libraryAddSource(), BtnSize::m, BtnKind::secondary);
        addSource_->setObjectName(QStringLiteral("add_music_source"));
        addSource_->setOnTap([this] { settings::openPluginSettings(app_); });
        view = message_ = new EmptyMessage(l.libraryEmptyTitle(), std::nullopt, {addFolder_, addSource_});
    }
    // The cast relies on _emptyAt making an EmptyAt; any other widget would give null here and
    // break the next line.
    holder_ = qobject_cast<EmptyAt*>(_emptyAt(view, this));
    // The page may already have its final size, and then no resize event comes to fit the new
    // holder.
    holder_->setGeometry(rect());
    // Qt keeps a child added to a visible parent hidden until it is shown.
    holder_->show();
}

void LibraryEmpty::pickFolder()
{
    // The state outlives every window, so the answer may come after this view
    // has made way for the scanning title.
    AppState* app = &app_;
    platform::pickFolder(this, l10n::L().actionAdd(),
                         [app](QString path) { async::start(app->addMusicFolder(std::move(path)), kLog); });
}

void LibraryEmpty::resizeEvent(QResizeEvent*)
{
    if (holder_) holder_->setGeometry(rect());
}

}  // namespace library
