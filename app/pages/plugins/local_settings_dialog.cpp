/*
 * Builds the dialog listing the music folders, with buttons to add a folder and to rescan. State
 * changes run refresh(), which recreates the folder rows if the list differs, updates the buttons
 * and lays everything out by hand. When the number of folders changes, the enclosing dialog layer
 * is also made to measure again, because the view's wanted height depends on that number. The
 * user's actions go to the application state and come back through the same refresh, so the view
 * does not edit its own list.
 */
#include "pages/plugins/local_settings_dialog.h"

#include <QCoreApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <cmath>

#include "core/async.h"
#include "core/system.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/common/dialog_parts.h"
#include "pages/plugins/plugin_actions.h"
#include "pages/plugins/theme_plugin_card_tokens.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/dialog_card.h"
#include "ui/icons.h"
#include "ui/no_bars.h"
#include "ui/state_binding.h"
#include "ui/tap.h"
#include "ui/text.h"

namespace settings {

namespace plugin_card_look = theme::plugin_card;
using theme::Ts;

namespace {

const QString kTag = QStringLiteral("[music folders]");

constexpr double kLabelGap = 8;
constexpr double kNoFoldersGap = 12;
constexpr double kButtonsGap = 20;
constexpr int kButtonSpacing = 8;
constexpr double kFolderIcon = 16;
constexpr double kIconGap = 10;
constexpr double kPathGap = 12;

theme::Tx labelText(const QString& text) { return theme::tx(text, 13, Ts().w(700).c(theme::colors::text2)); }

theme::Tx noFoldersText(const QString& text) { return theme::tx(text, 13, Ts().w(500).c(plugin_card_look::noFolders)); }

theme::Tx pathText(const QString& text, bool hovered)
{
    return theme::tx(text, 13,
                     Ts().w(500).c(hovered ? plugin_card_look::folderPathHover : plugin_card_look::folderPath));
}

}  // namespace

void _showLocalSettings(QWidget* context, AppState& state)
{
    dialog::showDialogCard(
        context, [&state](const dialog::Close&) { return new LocalFoldersView(state); }, l10n::L().sourceLocal(),
        kLocalSettingsWidth);
}

// ---- FolderRow ---------------------------------------------------------------

FolderRow::FolderRow(AppState& state, QString path, QWidget* parent)
    : QWidget(parent),
      path_(std::move(path)),
      tap_(new Tap(this)),
      remove_(new IconBtn(QStringLiteral("close"), BtnSize::s, this))
{
    const AppLocalizations& l = l10n::L();
    const QString folder = path_;
    tap_->setBuilder([folder](QPainter& painter, const QRectF& rect, bool hovered, bool) {
        const theme::Tx text = pathText(folder, hovered);
        text.paint(painter,
                   QRectF(rect.left(), rect.center().y() - text.lineHeight() / 2, rect.width(), text.lineHeight()));
    });
    tap_->setTooltip(l.sourceOpenInFileManager());
    // The handlers capture a copy of the path, so they do not depend on the row's own member.
    tap_->setOnTap([folder] { sys::openExternalFolder(folder); });
    remove_->setTooltip(l.sourceStopScanningFolder());
    // The state is held weakly, so a tap after its destruction does nothing.
    QPointer<AppState> app(&state);
    remove_->setOnTap([app, folder] {
        if (app) async::start(app->removeMusicFolder(folder), kTag);
    });
    setFixedHeight(kHeight);
}

// The button is placed first because the path's room is measured from its left edge. In a row 460
// wide with a 28 px button, the button sits at 432 and the path gets 432 - 12 - 26 = 394: a path
// of 250 px has a tap area of 250, one of 600 px is held to 394. Measuring with hovered as false
// is enough, since hovering changes only the colour.
void FolderRow::resizeEvent(QResizeEvent*)
{
    const QSize button = remove_->sizeHint();
    remove_->setGeometry(width() - button.width(), (height() - button.height()) / 2, button.width(), button.height());
    const int left = int(kFolderIcon + kIconGap);
    // The path's tap area ends with its text, so the tip and the click belong to the path.
    const double natural = std::ceil(pathText(path_, false).sizeFor(100000).width());
    const int room = std::max(1, int(remove_->x() - kPathGap) - left);
    tap_->setGeometry(left, 0, std::min(room, int(natural)), height());
}

void FolderRow::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Ico(QStringLiteral("folder"), kFolderIcon, plugin_card_look::folderIcon)
        .paint(painter, QPointF(0, (height() - kFolderIcon) / 2));
}

// ---- LocalFoldersView --------------------------------------------------------

LocalFoldersView::LocalFoldersView(AppState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      scroll_(new QScrollArea(this)),
      list_(new QWidget),
      add_(new Btn(QString(), BtnSize::s, BtnKind::secondary, this)),
      rescan_(new Btn(QString(), BtnSize::s, BtnKind::secondary, this))
{
    scroll_->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of list_, which was created without a parent.
    scroll_->setWidget(list_);
    // With automatic resizing off, layoutChildren() has to set the list's size itself; its height
    // is what decides how far the area scrolls.
    scroll_->setWidgetResizable(false);
    theme::NoBars::apply(scroll_);
    scroll_->setStyleSheet(QStringLiteral("background: transparent;"));
    scroll_->viewport()->setAutoFillBackground(false);
    // This has to come after setWidget(), which turns the background fill of the widget on.
    list_->setAutoFillBackground(false);

    add_->setIcon(QStringLiteral("plus"));
    QPointer<AppState> app(&state_);
    add_->setOnTap([this] { _addFolder(state_, window()); });
    rescan_->setIcon(QStringLiteral("refresh"));
    rescan_->setOnTap([app] {
        if (app) async::start(app->rescanLibrary(), kTag);
    });
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    (new StateBinding(this, state_, StateArea::library | StateArea::sources | StateArea::settings, [this] {
        refresh();
    }))->refreshNow();
}

void LocalFoldersView::refresh()
{
    const AppLocalizations& l = l10n::L();
    const QStringList folders = state_.musicFolders();
    // Taken before folders_ is overwritten below. Only the count matters, as all rows have the
    // same height: swapping one folder for another rebuilds the rows but leaves the dialog's size
    // alone.
    const bool resized = folders.size() != folders_.size();
    if (folders != folders_) {
        folders_ = folders;
        qDeleteAll(rows_);
        rows_.clear();
        for (const QString& folder : folders_) {
            auto* row = new FolderRow(state_, folder, list_);
            row->show();
            rows_ << row;
        }
    }
    // The labels are set before layoutChildren(), which reads the buttons' size hints; "scanning"
    // and "rescan" may differ in width.
    add_->setLabel(l.sourceAddFolder());
    const bool scanning = state_.scanning();
    rescan_->setLabel(scanning ? l.sourceScanning() : l.sourceRescan());
    rescan_->setEnabled(!scanning);
    updateGeometry();
    layoutChildren();
    if (resized) askDialogLayout();
    update();
}

// Without folders the scroll list is empty, and the "no folders" line takes its place with a gap
// of 12 above and below. If both text lines are 18 px high, the list starts at 18 + 8 = 26 with
// folders and at 26 + 24 + 18 = 68 without.
double LocalFoldersView::listTop() const
{
    const double label = labelText(l10n::L().sourceMusicFolders()).lineHeight() + kLabelGap;
    if (!folders_.isEmpty()) return label;
    return label + 2 * kNoFoldersGap + noFoldersText(l10n::L().sourceNoFoldersAdded()).lineHeight();
}

double LocalFoldersView::listHeight() const { return double(rows_.size()) * FolderRow::kHeight; }

// Asks for the height that shows all the rows without scrolling. The width plays no part because
// nothing here wraps.
int LocalFoldersView::heightForWidth(int) const
{
    return int(std::ceil(listTop() + listHeight() + kButtonsGap + add_->sizeHint().height()));
}

QSize LocalFoldersView::sizeHint() const
{
    const int width = kLocalSettingsWidth - dialog::kInsetLeft - dialog::kInsetRight;
    return {width, heightForWidth(width)};
}

void LocalFoldersView::resizeEvent(QResizeEvent*) { layoutChildren(); }

// Label and buttons keep their full height and only the list shrinks. Take three folders (132 px),
// a list top of 26 and buttons of 32: the view wants 26 + 132 + 20 + 32 = 210. Given just 160, the
// list shows 160 - 26 - 20 - 32 = 82 and the buttons start at 128, ending exactly at the bottom
// edge.
void LocalFoldersView::layoutChildren()
{
    const int w = std::max(1, width());
    const int buttonHeight = add_->sizeHint().height();
    // The list takes what the dialog leaves it and scrolls the rest.
    const double room = std::max(0.0, height() - listTop() - kButtonsGap - buttonHeight);
    const int shown = int(std::min(listHeight(), room));
    scroll_->setGeometry(0, int(listTop()), w, shown);
    scroll_->setVisible(!rows_.isEmpty());
    // The list keeps its full height even when less is shown; the difference is what can be
    // scrolled.
    list_->resize(w, int(listHeight()));
    for (int i = 0; i < rows_.size(); ++i) rows_[i]->setGeometry(0, i * FolderRow::kHeight, w, FolderRow::kHeight);
    const int buttonsTop = int(listTop() + shown + kButtonsGap);
    const QSize add = add_->sizeHint();
    add_->setGeometry(0, buttonsTop, add.width(), add.height());
    const QSize rescan = rescan_->sizeHint();
    rescan_->setGeometry(add.width() + kButtonSpacing, buttonsTop, rescan.width(), rescan.height());
}

// Climbs the parents to the nearest dialog layer and sends it a resize event with equal old and
// new sizes, since calling resize() with an unchanged size would deliver none. During construction
// without a parent, the loop finds nothing and the call has no effect.
void LocalFoldersView::askDialogLayout()
{
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* layer = qobject_cast<dialog::Layer*>(widget)) {
            QResizeEvent event(layer->size(), layer->size());
            QCoreApplication::sendEvent(layer, &event);
            return;
        }
    }
}

void LocalFoldersView::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppLocalizations& l = l10n::L();
    const theme::Tx label = labelText(l.sourceMusicFolders());
    label.paint(painter, QRectF(0, 0, width(), label.lineHeight()));
    if (folders_.isEmpty()) {
        const theme::Tx none = noFoldersText(l.sourceNoFoldersAdded());
        // This offset has to agree with listTop(), which reserves the same gap above the line and
        // another below it before the buttons.
        none.paint(painter, QRectF(0, label.lineHeight() + kLabelGap + kNoFoldersGap, width(), none.lineHeight()));
    }
}

}  // namespace settings
