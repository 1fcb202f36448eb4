/*
 * Shows a panel beside an anchor widget that lists the music sources, switches to the one tapped,
 * and links to the plug-in settings. The panel widget covers the whole overlay host and paints its
 * visible box itself, which lets it catch presses beside the box. State changes refresh the rows,
 * and an entrance animation fades and slides the box in. The box, the rows, the painting and the
 * press test all start from the same rectangle, so a change to one measure must reach each of
 * them. One panel at most is tracked as open, and closing goes through the overlay.
 */
#include "pages/source_switcher/source_switcher.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>

#include "l10n/l10n.h"
#include "pages/plugins/music_sources.h"
#include "pages/settings/settings_tab.h"
#include "pages/theme_source_tokens.h"
#include "state/app_state.h"
#include "ui/icons.h"
#include "ui/menu_owner.h"
#include "ui/overlay_host.h"
#include "ui/state_binding.h"
#include "ui/text.h"

namespace source_switcher {

namespace {

namespace source_switcher_look = theme::source_switcher;

constexpr double kHeadingInsetX = 10;
constexpr double kHeadingInsetY = 8;
constexpr double kDividerMargin = 4;
constexpr double kRowInset = 10;
constexpr double kLinkInset = 18;
constexpr double kIconSize = 32;
constexpr double kCheckSize = 16;
constexpr double kLinkIconSize = 16;
constexpr double kEnterSlide = 6;

// A QPointer, so it turns null by itself when the panel is deleted.
QPointer<Panel> openSwitcher;

theme::Tx heading()
{
    return theme::Tx(l10n::L().sourceMusicSource(), theme::ts(13, theme::Ts().w(600).c(source_switcher_look::heading)));
}

void forget(const QPointer<Panel>& panel)
{
    // A panel that is gone or has been replaced must not clear the record of the one open now, so
    // a late close of an old panel ends here.
    if (!panel || openSwitcher != panel) return;
    openSwitcher = nullptr;
    menu::menuOwner().setValue(nullptr);
}

}  // namespace

Panel* openPanel() { return openSwitcher.data(); }

void showSourceSwitcher(QWidget* anchor, AppState& state, std::optional<QRect> face)
{
    OverlayHost* host = OverlayHost::of(anchor);
    // The one open before goes at once.
    if (openSwitcher) host->closeEntry(OverlayHost::Kind::switcher);
    // The face is a part of the anchor in the anchor's own coordinates; without one the whole
    // anchor counts. It is mapped to the host because the panel fills the host and places its box
    // in those coordinates.
    const QRect drawn = face.value_or(anchor->rect());
    const QRect anchorBox(host->mapFromWidget(anchor, drawn.topLeft()), drawn.size());
    auto* panel = new Panel(state, anchorBox);
    const QPointer<Panel> self(panel);
    const QPointer<OverlayHost> owner(host);
    panel->setCloser([self, owner] {
        if (!self || openSwitcher != self) return;
        // Forgetting comes before closing the entry, so when the overlay reports the close,
        // forget() finds nothing left to do. A second call stops at the check above.
        forget(self);
        if (owner) owner->closeEntry(OverlayHost::Kind::switcher);
    });
    OverlayHost::Options options;
    options.barrier = true;
    options.eatOutsidePress = true;
    options.focus = true;
    // The panel takes the host's full area, not just its box; the press handling and the box
    // position depend on that.
    options.place = [owner](QWidget* entry) {
        if (owner) entry->setGeometry(owner->rect());
    };
    // Escape, or another entry of the kind, closes it through the overlay.
    options.onClosed = [self] { forget(self); };
    // Recorded before the entry is shown, as the closer does nothing for a panel that is not the
    // recorded one.
    openSwitcher = panel;
    host->showEntry(OverlayHost::Kind::switcher, panel, std::move(options));
}

// ---- Panel -----------------------------------------------------------------

Panel::Panel(AppState& state, QRect anchor, QWidget* parent)
    : QWidget(parent),
      state_(state),
      anchor_(anchor),
      link_(new LinkRow(QStringLiteral("plugin"), l10n::L().actionManagePlugins(), this)),
      enter_(this, 0.0, [this] { entranceStep(); }),
      binding_(new StateBinding(this, state,
                                StateArea::sources | StateArea::accounts | StateArea::library | StateArea::settings,
                                [this] { refresh(); }))
{
    setObjectName(QStringLiteral("source_switcher"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    link_->setOnTap([this] {
        // Taken out before close(), so that opening the settings doesn't have to read from a panel
        // that may be gone by then.
        AppState& app = state_;
        close();
        settings::openPluginSettings(app);
    });
    // The rows are needed before the first layout, because the box's height depends on how many
    // there are.
    binding_->refreshNow();
    enter_.animateTo(1.0, source_switcher_look::enterMs, motion::Curve::easeOutCubic());
    // Applies the starting step at once, so the panel doesn't appear at full opacity before the
    // animation's first tick.
    entranceStep();
}

void Panel::close() const
{
    // The panel doesn't remove itself; it asks through the closer, and does nothing while none is
    // set.
    if (close_) close_();
}

void Panel::setAnchor(QRect anchor)
{
    anchor_ = anchor;
    layoutRows();
}

double Panel::headingHeight() const { return 2 * kHeadingInsetY + heading().lineHeight(); }

QRectF Panel::box() const
{
    // The divider's band takes 2 * 4 + 1 = 9 px. layoutRows() and paintEvent() walk down the same
    // heights, so a new part must be added in all three.
    const double height =
        2 * kInset + headingHeight() + rows_.size() * SourceRow::kHeight + 2 * kDividerMargin + 1 + LinkRow::kHeight;
    // Left plus width, because QRect::right() is one less: for left 10 and width 40 the edge is
    // 50, not 49. The bottom works the same way and lines up with the anchor's, so more sources
    // make the box grow upwards.
    const double left = anchor_.left() + anchor_.width() + kGap;
    const double bottom = anchor_.top() + anchor_.height();
    return QRectF(left, bottom - height, kWidth, height);
}

// The box starts 6 px to the left and slides into place; halfway through the animation's value it
// is still 3 px off.
QRectF Panel::shownBox() const { return box().translated(-(1.0 - enter_.value()) * kEnterSlide, 0); }

void Panel::refresh()
{
    const QList<plugin_ui::MusicSource> sources = plugin_ui::musicSources(state_);
    // Rows are rebuilt only if the number, order, ids or names differ; otherwise the widgets stay
    // and keep their hover and fade. Comparing the sizes first keeps the index within rows_.
    bool same = sources.size() == rows_.size();
    for (qsizetype i = 0; same && i < sources.size(); ++i)
        same = rows_[i]->id() == sources[i].id && rows_[i]->name() == sources[i].name;
    if (!same) {
        qDeleteAll(rows_);
        rows_.clear();
        for (const plugin_ui::MusicSource& source : sources) {
            auto* row = new SourceRow(source.id, source.name, this);
            // The id and name are captured by value, since the list they come from ends with this
            // call.
            row->setOnTap([this, id = source.id, name = source.name] {
                AppState& app = state_;
                close();
                plugin_ui::useSource(app, id, name);
            });
            // Qt keeps a child hidden when it is added to a parent that is already visible, so a
            // row made by a later refresh needs this.
            row->show();
            rows_ << row;
        }
    }
    const QString current = state_.sourceId();
    // The selection, status line and icon can change while the list stays the same, so they are
    // set on every refresh, for kept rows too.
    for (SourceRow* row : rows_) {
        const plugin_ui::SourceLine line = plugin_ui::sourceLine(state_, row->id());
        row->setState(row->id() == current, line.text, line.color, sourceIconSpec(state_, row->id(), row->name()));
    }
    // Needed after a rebuild, since the number of rows moves the top of the box and everything
    // below it.
    layoutRows();
    update();
}

void Panel::layoutRows()
{
    const QRectF panel = shownBox();
    double y = panel.top() + kInset + headingHeight();
    const double width = panel.width() - 2 * kInset;
    for (SourceRow* row : rows_) {
        row->setGeometry(QRectF(panel.left() + kInset, y, width, SourceRow::kHeight).toRect());
        y += SourceRow::kHeight;
    }
    // Skips the 9 px band in which paintEvent() draws the divider.
    y += 2 * kDividerMargin + 1;
    link_->setGeometry(QRectF(panel.left() + kInset, y, width, LinkRow::kHeight).toRect());
}

void Panel::entranceStep()
{
    const double v = std::clamp(enter_.value(), 0.0, 1.0);
    if (v >= 1.0) {
        // Qt deletes the effect when it is replaced by null, so the settled panel is painted
        // directly, without the detour through an offscreen image.
        setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        // Made on the first step and then reused; setting a new effect on each step would delete
        // the one before.
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(v);
    }
    layoutRows();
    update();
}

void Panel::resizeEvent(QResizeEvent*) { layoutRows(); }

void Panel::mousePressEvent(QMouseEvent* event)
{
    // Accepting keeps the press from passing on to the parent. Inside the box, on the heading for
    // example, it then does nothing.
    event->accept();
    // The barrier: any press beside the panel, either button, closes it.
    if (!shownBox().contains(event->position())) close();
}

void Panel::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = shownBox();
    theme::squircle(source_switcher_look::panelRadius)
        .fill(source_switcher_look::panelFill)
        .outline(theme::Side(source_switcher_look::panelOutline))
        .shadow(source_switcher_look::panelShadow)
        .paint(painter, panel);
    const theme::Tx title = heading();
    title.paint(painter, QRectF(panel.left() + kInset + kHeadingInsetX, panel.top() + kInset + kHeadingInsetY,
                                panel.width() - 2 * (kInset + kHeadingInsetX), title.lineHeight()));
    // The line lies 4 px below the last row and is 1 px high; another 4 px follow before the link
    // row.
    const double dividerY = panel.top() + kInset + headingHeight() + rows_.size() * SourceRow::kHeight + kDividerMargin;
    painter.fillRect(
        QRectF(panel.left() + kInset + kDividerMargin, dividerY, panel.width() - 2 * (kInset + kDividerMargin), 1),
        source_switcher_look::divider);
}

// ---- SourceRow -------------------------------------------------------------

SourceRow::SourceRow(QString id, QString name, QWidget* parent)
    : Tap(parent),
      id_(std::move(id)),
      name_(std::move(name)),
      icon_(this),
      fill_(this,
            {.rest = source_switcher_look::rowRest,
             .hover = source_switcher_look::rowFill,
             .selected = source_switcher_look::rowFill},
            source_switcher_look::fillMs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(name_);
}

void SourceRow::setState(bool selected, const QString& line, std::optional<QColor> lineColor, SourceIconSpec icon)
{
    selected_ = selected;
    line_ = line;
    lineColor_ = lineColor;
    iconSpec_ = std::move(icon);
    // The fill needs both flags here and in onStatesChanged(); with the hover alone, a selected
    // row would lose its fill once the pointer left.
    fill_.follow({.hovered = hovered(), .selected = selected_});
    update();
}

void SourceRow::onStatesChanged()
{
    fill_.follow({.hovered = hovered(), .selected = selected_});
    update();
}

void SourceRow::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(source_switcher_look::rowRadius).fill(fill_.value()).paint(painter, rect);
    double left = rect.left() + kRowInset;
    double right = rect.right() - kRowInset;
    icon_.paint(painter, QRectF(left, rect.center().y() - kIconSize / 2, kIconSize, kIconSize), iconSpec_, false);
    left += kIconSize + 12;
    // The check takes its space from the text. In a row from 0 to 240 the text starts at 10 + 32 +
    // 12 = 54 and ends at 230, or at 230 - 16 - 8 = 206 when selected.
    if (selected_) {
        Ico(QStringLiteral("check"), kCheckSize, theme::accent)
            .paint(painter, QPointF(right - kCheckSize, rect.center().y() - kCheckSize / 2));
        right -= kCheckSize + 8;
    }
    const double width = std::max(1.0, right - left);
    const theme::Tx title(name_, theme::ts(14, theme::Ts().w(selected_ ? 600 : 500).c(source_switcher_look::name)));
    // Without a status line the name alone is centred on the row's height.
    if (line_.isEmpty()) {
        title.paint(painter, QRectF(left, rect.center().y() - title.lineHeight() / 2, width, title.lineHeight()));
        return;
    }
    const theme::Tx status(line_, theme::ts(12, theme::Ts().w(500).c(lineColor_.value_or(theme::source_line::plain))));
    // Name and status are centred as one block: lines of 18 and 16 px with the 2 px between them
    // make 36, so the name starts 18 px above the middle.
    const double height = title.lineHeight() + 2 + status.lineHeight();
    const double top = rect.center().y() - height / 2;
    title.paint(painter, QRectF(left, top, width, title.lineHeight()));
    status.paint(painter, QRectF(left, top + title.lineHeight() + 2, width, status.lineHeight()));
}

// ---- LinkRow ---------------------------------------------------------------

LinkRow::LinkRow(QString icon, QString label, QWidget* parent)
    : Tap(parent),
      icon_(std::move(icon)),
      label_(std::move(label)),
      fill_(this, {.rest = source_switcher_look::rowRest, .hover = source_switcher_look::rowFill},
            source_switcher_look::fillMs),
      ink_(this, {.rest = source_switcher_look::linkIdle, .hover = source_switcher_look::linkHover},
           source_switcher_look::fillMs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(label_);
}

void LinkRow::onStatesChanged()
{
    // Fill and ink fade separately but over the same time, and a link has no selected state to
    // pass on.
    fill_.follow({.hovered = hovered()});
    ink_.follow({.hovered = hovered()});
    update();
}

void LinkRow::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(source_switcher_look::linkRadius).fill(fill_.value()).paint(painter, rect);
    const double left = rect.left() + kLinkInset;
    Ico(icon_, kLinkIconSize, ink_.value()).paint(painter, QPointF(left, rect.center().y() - kLinkIconSize / 2));
    // Uses the same ink value as the icon, so both change colour in step during the fade.
    const theme::Tx label(label_, theme::ts(13, theme::Ts().w(500).c(ink_.value())));
    const double textLeft = left + kLinkIconSize + 12;
    // The width stops at the right inset and never drops below 1, even in a row too narrow for the
    // icon and its margins.
    label.paint(painter, QRectF(textLeft, rect.center().y() - label.lineHeight() / 2,
                                std::max(1.0, rect.right() - kLinkInset - textLeft), label.lineHeight()));
}

}  // namespace source_switcher
