/*
 * Builds, paints and drives one menu panel and chains panels into submenus. The constructor,
 * setExtra and setGroups all go through rebuild, which lays out rows and dividers and emits
 * boxResized so that the layer or the parent panel places the box again. Pointer moves set the
 * hovered and the open row; the open row leads through syncSubmenu to a child panel in the same
 * layer. A release on the pressed row closes the menu and then runs the entry's action. Coroutines
 * wait for extra groups and loaded entries, and check that the panel still exists before touching
 * it.
 */
#include "ui/menu_panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "l10n/app_localizations.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_overlay_tokens.h"

namespace {

namespace menu_panel_look = theme::menu_panel;

constexpr double kHeaderLeft = 12;
constexpr double kHeaderTop = 16;
constexpr double kHeaderBottom = 12;
constexpr double kHeaderCover = 36;
constexpr double kHeaderGap = 10;
constexpr double kIconSize = 20;
constexpr double kMarkSize = 16;
// Between a label and the row's end or its mark.
constexpr double kLabelEndGap = 8;

theme::Tx titleText(const QString& text) { return theme::tx(text, 14, theme::Ts().w(700)); }
theme::Tx subtitleText(const QString& text)
{
    return theme::tx(text, 12, theme::Ts().w(500).c(menu_panel_look::subtitle));
}

}  // namespace

MenuPanel::MenuPanel(const MenuSpec& spec, QWidget* layer, MenuPanel* parentPanel)
    : QWidget(layer), spec_(spec), layer_(layer), parentPanel_(parentPanel), appear_(this, 0.0)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    header_ = spec_.title.has_value();
    if (header_ && spec_.cover) {
        cover_.emplace(this);
        cover_->setUrl(*spec_.cover);
    }
    rebuild();
    appear_.animateTo(1.0, menu_panel_look::enterMs, motion::Curve::easeOutCubic());
    // Started after the first rebuild, so the menu shows its own groups at once and is rebuilt
    // when the extra ones arrive.
    if (spec_.extra) awaitExtra(this, spec_.extra);
}

MenuPanel::~MenuPanel()
{
    // A submenu is a child of the layer, not of this panel, so Qt would not delete it along with
    // its parent panel. Deleting it here takes down the whole chain of deeper submenus.
    if (submenu_) delete submenu_.data();
}

QCoro::Task<void> MenuPanel::awaitExtra(QPointer<MenuPanel> panel, MenuExtraResult extra)
{
    try {
        MenuExtra value = co_await cache::awaitShared(extra);
        if (panel) panel->setExtra(value);
    } catch (...) {
        // The menu stays as built from its own groups.
    }
}

void MenuPanel::setExtra(const MenuExtra& extra)
{
    extraGroups_.clear();
    // shownGroups inserts extra groups unfiltered, and an empty one would leave a divider with no
    // rows after it.
    for (const auto& group : extra.groups)
        if (!group.isEmpty()) extraGroups_ << group;
    hidden_ = extra.hide;
    rebuild();
}

void MenuPanel::setGroups(const MenuGroups& groups)
{
    spec_.groups = groups;
    rebuild();
}

double MenuPanel::headerHeight() const
{
    if (!header_) return 0;
    // The subtitle's line is counted even when there is no subtitle. A cover raises the content to
    // at least 36, which makes the header at least 16 + 36 + 12 = 64 high.
    const double text =
        titleText(*spec_.title).lineHeight() + 3 + subtitleText(spec_.subtitle.value_or(QString())).lineHeight();
    return kHeaderTop + std::max(spec_.cover ? kHeaderCover : 0.0, text) + kHeaderBottom;
}

void MenuPanel::rebuild()
{
    const MenuGroups groups = menu::shownGroups(spec_.groups, extraGroups_, hidden_, spec_.extraAt);
    rows_.clear();
    dividers_.clear();
    // Without a header, two groups of one row each give: first row at 6, divider block at 40,
    // second row at 40 + 9 = 49, its end at 83 and a box height of 89.
    double y = kInset + headerHeight();
    for (int g = 0; g < groups.size(); ++g) {
        if (g > 0 || header_) {
            dividers_.push_back(y);
            y += 2 * kDividerSpace + 1;
        }
        for (const MenuItem& item : groups[g]) {
            Row row;
            row.item = item;
            row.top = y;
            // The new rows start unlit; syncHighlights below fades the hovered and the open row in
            // again.
            row.highlight = std::make_unique<motion::AnimatedValue<double>>(this, 0.0);
            rows_.push_back(std::move(row));
            y += kRowHeight;
        }
    }
    height_ = y + kInset;
    width_ = widthFor(rows_);
    // Hover and open state are kept by row number, so a number past the new last row has to go
    // before anything indexes rows_ with it.
    if (hovered_ && *hovered_ >= rowCount()) hovered_.reset();
    if (openIndex_ && *openIndex_ >= rowCount()) setOpenIndex(std::nullopt);
    syncHighlights();
    const QPoint topLeft = boxGeometry().topLeft();
    // The widget is larger than the box by the shadow room on each side, 88 in both directions.
    // The box keeps its corner, and placeBox also moves an open submenu to its row's new place.
    resize(boxSize() + QSize(2 * kShadowRoom, 2 * kShadowRoom));
    placeBox(topLeft);
    emit boxResized();
    update();
}

QSize MenuPanel::boxSize() const { return QSize(int(std::ceil(width_)), int(std::ceil(height_))); }

double MenuPanel::widthFor(const std::vector<Row>& rows)
{
    // Wide enough for the longest label, within bounds; a longer one is cut.
    double widest = kWidth;
    for (const Row& row : rows) {
        const MenuItem& item = row.item;
        // A 200 wide label with an icon and a chevron needs 32 + 8 + 200 + 30 + 16 = 286; with
        // neither it needs 240 and the panel stays at 248.
        double width = 2 * (kRowMargin + kRowInset) + kLabelEndGap +
                       theme::tx(item.label, 14, theme::Ts().w(600)).sizeFor(kMaxWidth).width();
        if (!item.icon.isEmpty()) width += kIconSize + 10;
        if (item.ticked) width += kMarkSize;
        if (item.hasSubmenu()) width += kMarkSize;
        widest = std::max(widest, std::ceil(width));
    }
    return std::min(widest, kMaxWidth);
}

void MenuPanel::placeBox(QPoint topLeft)
{
    move(topLeft - QPoint(kShadowRoom, kShadowRoom));
    placeSubmenu();
}

QRect MenuPanel::boxGeometry() const { return QRect(pos() + QPoint(kShadowRoom, kShadowRoom), boxSize()); }

QRect MenuPanel::rowGeometry(int index) const
{
    const QRect box = boxGeometry();
    return QRect(box.left(), box.top() + int(std::lround(rows_[size_t(index)].top)), box.width(), int(kRowHeight));
}

std::optional<int> MenuPanel::rowAt(QPointF widgetPos) const
{
    // Undoes the scale paintEvent applies from the box's corner, so hits match what is on screen:
    // at the start of the entry, 96 px from the corner counts as 100. Header, dividers and insets
    // belong to no row.
    const double s = 0.96 + 0.04 * appear_.value();
    const QPointF p = (widgetPos - boxOrigin()) / s;
    if (p.x() < 0 || p.x() >= width_) return std::nullopt;
    for (int i = 0; i < rowCount(); ++i) {
        const double top = rows_[size_t(i)].top;
        if (p.y() >= top && p.y() < top + kRowHeight) return i;
    }
    return std::nullopt;
}

void MenuPanel::setHovered(std::optional<int> index)
{
    if (hovered_ == index) return;
    hovered_ = index;
    syncHighlights();
}

void MenuPanel::setOpenIndex(std::optional<int> index)
{
    if (openIndex_ == index) return;
    openIndex_ = index;
    syncHighlights();
    syncSubmenu();
}

void MenuPanel::syncHighlights()
{
    for (int i = 0; i < rowCount(); ++i) {
        // An empty optional equals no index, so with nothing hovered or open every row fades out.
        const bool on = hovered_ == i || openIndex_ == i;
        rows_[size_t(i)].highlight->animateTo(on ? 1.0 : 0.0, menu_panel_look::hoverMs, motion::Curve::linear());
    }
}

MenuGroups MenuPanel::submenuContent(int index)
{
    const MenuItem& item = rows_[size_t(index)].item;
    if (!item.loadChildren)
        return menu::submenuGroups(item.children.value_or(std::vector<MenuItem>{}), item.splitFirst);
    // Kept by row number for the life of the panel, so reopening the submenu reuses the entries
    // already loaded.
    std::shared_ptr<Loaded>& loaded = loaded_[index];
    if (!loaded) loaded = std::make_shared<Loaded>();
    if (!loaded->started) startLoad(index, loaded);
    // A load that finishes without suspending has filled the entries by now, and the placeholder
    // is skipped. Otherwise the single placeholder row stands in until awaitChildren replaces it;
    // it has no onTap, so choosing it only closes the menu.
    if (loaded->items) return menu::submenuGroups(*loaded->items, item.splitFirst);
    MenuItem placeholder;
    const AppLocalizations& l = AppLocalizations::of(this);
    placeholder.label = loaded->failed ? l.stateCouldNotLoad() : l.stateLoading();
    return {{placeholder}};
}

void MenuPanel::startLoad(int index, const std::shared_ptr<Loaded>& loaded)
{
    // Set before the load runs, so asking for the content again while it is in flight starts no
    // second one.
    loaded->started = true;
    awaitChildren(this, index, loaded, rows_[size_t(index)].item.loadChildren);
}

QCoro::Task<void> MenuPanel::awaitChildren(QPointer<MenuPanel> panel, int index, std::shared_ptr<Loaded> loaded,
                                           std::function<QCoro::Task<std::vector<MenuItem>>()> load)
{
    try {
        // The loader and the result record are held by the coroutine itself, so both survive a
        // rebuild of the rows or the end of the panel during the wait.
        loaded->items = co_await load();
    } catch (...) {
        loaded->failed = true;
    }
    // Only a submenu still open for this row is updated. Otherwise the entries wait in the record
    // until submenuContent is asked for them.
    if (!panel || !panel->submenu_ || panel->submenuIndex_ != index) co_return;
    panel->submenu_->setGroups(panel->submenuContent(index));
}

void MenuPanel::syncSubmenu()
{
    const int wanted = openIndex_.value_or(-1);
    if (submenu_ && submenuIndex_ == wanted) return;
    if (submenu_) delete submenu_.data();
    // Stays -1 while the content is built: a load that completes at once then finds no open
    // submenu and leaves its entries to the value submenuContent returns.
    submenuIndex_ = -1;
    if (wanted < 0) return;
    MenuSpec spec;
    spec.groups = submenuContent(wanted);
    submenuIndex_ = wanted;
    // Created in the layer rather than inside this panel, whose bounds would clip it.
    submenu_ = new MenuPanel(spec, layer_, this);
    connect(submenu_, &MenuPanel::boxResized, this, &MenuPanel::placeSubmenu);
    placeSubmenu();
    // A child added to a parent already on screen stays hidden until shown; raising puts it over
    // this panel, whose shadow room it overlaps.
    submenu_->show();
    submenu_->raise();
}

void MenuPanel::placeSubmenu()
{
    if (!submenu_ || submenuIndex_ < 0 || submenuIndex_ >= rowCount()) return;
    const QRect row = rowGeometry(submenuIndex_);
    const QSize size = submenu_->boxSize();
    const QSize area = layer_->size();
    // QRect::right() is the last pixel inside, hence the 1. For a row from 400, 248 wide, in a
    // layer 800 wide, x is 658; a 248 wide submenu would end at 906, past 792, so it flips to 400
    // - 10 - 248 = 142.
    QPoint topLeft(row.right() + 1 + kSubmenuOffset.x(), row.top() + kSubmenuOffset.y());
    // A submenu that would leave the window opens on the other side of its
    // row, and moves up rather than run past the bottom.
    if (topLeft.x() + size.width() > area.width() - 8) topLeft.setX(row.left() - kSubmenuOffset.x() - size.width());
    if (topLeft.y() + size.height() > area.height() - 8) topLeft.setY(std::max(area.height() - 8 - size.height(), 8));
    submenu_->placeBox(topLeft);
}

void MenuPanel::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<int> index = rowAt(event->position());
    setCursor(index ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Moving onto a divider or off the rows clears only the hover. The open submenu stays, so the
    // pointer can cross the gap to reach it.
    if (index != hovered_) {
        setHovered(index);
        // Entering a row opens its submenu, or closes the open one.
        if (index) setOpenIndex(rows_[size_t(*index)].item.hasSubmenu() ? index : std::nullopt);
    }
}

void MenuPanel::leaveEvent(QEvent*) { setHovered(std::nullopt); }

void MenuPanel::mousePressEvent(QMouseEvent* event)
{
    if (!boxGeometry().translated(-pos()).contains(event->position().toPoint())) {
        // In the shadow: outside the panel; the layer closes the menu.
        event->ignore();
        return;
    }
    event->accept();
    pressed_ = event->button() == Qt::LeftButton ? rowAt(event->position()) : std::nullopt;
}

void MenuPanel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Taken and cleared in one step, so each release uses up its press. The action needs a left
    // press and a left release on the same row; dragging to another row cancels it.
    const std::optional<int> pressed = std::exchange(pressed_, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed || rowAt(event->position()) != pressed) return;
    const MenuItem& item = rows_[size_t(*pressed)].item;
    if (item.hasSubmenu()) return;
    // Copied because closing the menu can destroy this panel and its rows. The action runs after
    // the close, so a menu it opens itself is not closed again.
    const std::function<void()> onTap = item.onTap;
    menu::closeMenu();
    if (onTap) onTap();
}

void MenuPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double v = appear_.value();
    p.setOpacity(std::clamp(v, 0.0, 1.0));
    // Painting from here on is in box coordinates, growing from the top-left corner; rowAt must
    // undo the same translation and scale.
    p.translate(boxOrigin());
    p.scale(0.96 + 0.04 * v, 0.96 + 0.04 * v);
    const QRectF box(QPointF(0, 0), QSizeF(width_, height_));
    theme::squircle(menu_panel_look::radius)
        .fill(menu_panel_look::fill)
        .outline(theme::Side(menu_panel_look::outline))
        .shadow(menu_panel_look::shadow)
        .paint(p, box);

    if (header_) {
        double x = kHeaderLeft;
        const double contentHeight = headerHeight() - kHeaderTop - kHeaderBottom;
        const double top = kInset + kHeaderTop;
        if (cover_) {
            cover_->paint(p, QRectF(x, top + (contentHeight - kHeaderCover) / 2, kHeaderCover, kHeaderCover),
                          menu_panel_look::coverRadius);
            x += kHeaderCover + kHeaderGap;
        }
        const auto title = titleText(*spec_.title);
        const auto subtitle = subtitleText(spec_.subtitle.value_or(QString()));
        const double textHeight = title.lineHeight() + 3 + subtitle.lineHeight();
        const double textTop = top + (contentHeight - textHeight) / 2;
        // Leaves the same margin on the right as on the left, and never a width below 1.
        const double textWidth = std::max(1.0, width_ - kHeaderLeft - x);
        title.paint(p, QRectF(x, textTop, textWidth, title.lineHeight()));
        subtitle.paint(p, QRectF(x, textTop + title.lineHeight() + 3, textWidth, subtitle.lineHeight()));
    }

    // The line sits 4 below the block's top, in the middle of the 9 that rebuild set aside.
    for (double top : dividers_)
        p.fillRect(QRectF(kDividerMargin, top + kDividerSpace, width_ - 2 * kDividerMargin, 1),
                   menu_panel_look::divider);

    for (const Row& row : rows_) {
        const QRectF face(kRowMargin, row.top, width_ - 2 * kRowMargin, kRowHeight);
        const double h = row.highlight->value();
        if (h > 0) {
            QColor fill = menu_panel_look::rowHover;
            fill.setAlphaF(float(std::clamp(h, 0.0, 1.0)));
            theme::squircle(menu_panel_look::rowRadius).fill(fill).paint(p, face);
        }
        const MenuItem& item = row.item;
        const QColor labelColor = item.danger ? menu_panel_look::danger : menu_panel_look::label;
        const QColor iconColor = item.danger ? menu_panel_look::danger : menu_panel_look::icon;
        double left = face.left() + kRowInset;
        double right = face.right() - kRowInset;
        const double cy = face.center().y();
        if (!item.icon.isEmpty()) {
            Ico(item.icon, kIconSize, iconColor).paint(p, QPointF(left, cy - kIconSize / 2));
            left += kIconSize + 10;
        }
        // Marks take their room from the right edge inwards, the tick outermost and a chevron to
        // its left; the label gets what remains.
        if (item.ticked) {
            right -= kMarkSize;
            Ico(QStringLiteral("check"), kMarkSize, theme::accent).paint(p, QPointF(right, cy - kMarkSize / 2));
        }
        if (item.hasSubmenu()) {
            right -= kMarkSize;
            Ico(QStringLiteral("chevron-right"), kMarkSize, menu_panel_look::chevron)
                .paint(p, QPointF(right, cy - kMarkSize / 2));
        }
        const auto label = theme::tx(item.label, 14, theme::Ts().w(600).c(labelColor));
        const double lh = label.lineHeight();
        label.paint(p, QRectF(left, cy - lh / 2, std::max(1.0, right - left), lh));
    }
}
