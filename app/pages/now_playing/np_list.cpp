/*
 * Shows a titled list of tracks, or a text in its place when there are none. The constructor does
 * the wiring once: the items are kept by the widget, a row delegate reads them by reference, and
 * the painted list reports double clicks, plate clicks, link clicks and right clicks by row index,
 * which are turned into the action, a route or a menu. The items do not change afterwards; new
 * content means a new widget.
 */
#include "pages/now_playing/np_list.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>

#include "pages/now_playing/theme_now_playing_tokens.h"
#include "state/app_state.h"
#include "ui/menu.h"
#include "ui/no_bars.h"
#include "ui/painted_list.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/track_menu.h"
#include "ui/track_rows.h"

namespace now_playing {

namespace now_playing_look = theme::now_playing;

namespace {

constexpr double kNameSize = 15;
constexpr double kArtistSize = 13;
constexpr double kDurationSize = 13;
constexpr double kDurationRight = 16;
constexpr double kDurationGap = 24;
constexpr double kPlateIcon = 20;
constexpr double kNameBaseline = 28;
constexpr double kArtistsTop = 35;
constexpr double kDurationBelowMiddle = 5;

}  // namespace

track_row::Look NpList::rowLook(bool showDuration)
{
    using theme::Ts;
    using track_row::Column;
    track_row::Look look;
    look.height = kRowHeight;
    look.trailInset = kDurationRight;
    // The cover column is 64 wide: a cover of 48 and the remaining 16 as the gap before the names.
    look.columns = {
        {Column::cover, kTextLeft, 1, 0, kTextLeft - kCoverSize},
        {Column::names},
    };
    if (showDuration) look.columns << track_row::ColumnSpec{Column::duration, 0, 1, kDurationGap, 0, true};
    look.fill = now_playing_look::rowHover;
    look.currentStrength = 0;
    look.fillRadius = now_playing_look::rowRadius;
    look.coverRadius = now_playing_look::rowCoverRadius;
    look.coverFailed = QColor::fromRgba(theme::P.surface2);
    look.coverPlays = true;
    look.plate = now_playing_look::plate;
    look.plateIcon = now_playing_look::plateIcon;
    look.plateIconSize = kPlateIcon;
    look.plateMs = now_playing_look::plateMs;
    look.platePauses = false;
    look.title = theme::ts(kNameSize, Ts().w(600).c(now_playing_look::title));
    look.currentAccent = false;
    look.names = theme::ts(kArtistSize, Ts().w(500).c(now_playing_look::secondary));
    look.linkHover = now_playing_look::linkHover;
    // Copies the style set just above, so it has to follow it.
    look.muted = look.names;
    look.digits = theme::ts(kDurationSize, Ts().w(600).c(now_playing_look::secondary).tnum());
    look.titleBaseline = kNameBaseline;
    look.namesTop = kArtistsTop;
    look.durationBelowMiddle = kDurationBelowMiddle;
    look.playTaps = true;
    return look;
}

namespace {

// The list's items as track rows.
class NpRows : public TrackRows {
public:
    // The items are held by reference, so pass the owner's list and not a temporary.
    NpRows(AppState& app, PaintedList* list, const QList<data::Track>& items, bool showDuration)
        : TrackRows(app, list, NpList::rowLook(showDuration)), items_(items)
    {}

    int rowCount() const override { return int(items_.size()); }

protected:
    bool isTrack(int) const override { return true; }
    // Row indexes start at 0, the number handed to the item at 1.
    TrackRowItem itemAt(int index) const override { return TrackRowItem::of(items_.at(index), index + 1); }

private:
    const QList<data::Track>& items_;
};

}  // namespace

NpList::NpList(AppState& app, QString title, QString emptyText, QList<data::Track> items, bool showDuration,
               std::function<void(int index)> action, QWidget* parent)
    : QWidget(parent),
      app_(app),
      title_(std::move(title)),
      emptyText_(std::move(emptyText)),
      items_(std::move(items)),
      showDuration_(showDuration),
      action_(std::move(action))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // An empty list creates no child at all: list_ and rows_ stay null, which the accessors, the
    // resize and the painting check for.
    if (items_.isEmpty()) return;
    list_ = new PaintedList(kRowHeight, this);
    // At 30 ms a row the delay stops growing at 8 x 30 = 240 ms, so rows far down do not wait ever
    // longer.
    list_->setFadeMaxDelay(kMaxFadeRows * theme::rise::stepMs);
    theme::NoBars::apply(list_);
    auto rows = std::make_unique<NpRows>(app_, list_, items_, showDuration_);
    // The plain pointer is taken before ownership moves to the list; it is for use only, not for
    // deleting.
    rows_ = rows.get();
    list_->setDelegate(std::move(rows));
    list_->setOnDoubleTap([this](int index) {
        if (action_) action_(index);
    });
    // The plate leads to the same action as a double click; other row actions are ignored here.
    list_->setOnRowAction([this](int index, RowAction action) {
        if (action == RowAction::play && action_) action_(index);
    });
    list_->setOnLinkTap([this](int, const QString& route) { app_.open(route); });
    AppState* state = &app_;
    list_->setOnSecondaryTap([this, state](int index, QPoint at) {
        menu::showMenu(this, at, menus::trackMenu(this, *state, items_.at(index)));
    });
    connect(list_, &PaintedList::hoveredRowChanged, this,
            [this](int previous, int now) { rows_->setHovered(previous, now); });
    // Opaque down to 85 % of the height, then fading out at the bottom.
    auto* mask = new QGraphicsOpacityEffect(list_);
    QLinearGradient fade(0, 0, 0, 1);
    // Stops are shares of the list's own size, so the fade follows a resize without being rebuilt.
    // A list 400 high is opaque for 340 and fades over the last 60.
    fade.setCoordinateMode(QGradient::ObjectBoundingMode);
    fade.setColorAt(0, theme::colors::black);
    fade.setColorAt(kOpaqueDown, theme::colors::black);
    fade.setColorAt(1, theme::colors::clear);
    // The effect's default opacity is 0.7, which would dim the whole list.
    mask->setOpacity(1.0);
    mask->setOpacityMask(fade);
    list_->setGraphicsEffect(mask);
}

// The plate covers the cover exactly, centred in the row: (65 - 48) / 2 = 8.5 from its top.
QRectF NpList::plateRect() { return QRectF(0, (kRowHeight - kCoverSize) / 2, kCoverSize, kCoverSize); }

QString NpList::artistsText(int index) const
{
    // Gives an empty string when the row has no layout. The cast relies on the list's delegate
    // being the track rows set in the constructor.
    const RowLayout* layout = list_ ? list_->layoutForRow(index) : nullptr;
    return layout ? static_cast<const TrackRowLayout*>(layout)->artists.shownText() : QString();
}

double NpList::plateOpacity(int index) const
{
    // A row without a cell counts as having no plate, hence 0.
    const TrackRowCell* cell = rows_ ? rows_->cellOf(index) : nullptr;
    return cell ? cell->plate.value() : 0.0;
}

void NpList::resizeEvent(QResizeEvent*)
{
    // The rows start 28 + 14 = 42 below the top, so a widget 500 high leaves 458 for them.
    if (list_) list_->setGeometry(0, kListTop, width(), std::max(0, height() - kListTop));
}

void NpList::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    theme::tx(title_, kTitleSize, theme::Ts().w(700).f(theme::F::semi).c(now_playing_look::title))
        .paint(painter, QRectF(0, 0, width(), kTitleHeight));
    // Drawn at the top edge the rows would have had.
    if (!list_)
        theme::tx(emptyText_, 15, theme::Ts().w(500).c(now_playing_look::emptyText))
            .paint(painter, QRectF(0, kListTop, width(), 24));
}

}  // namespace now_playing
