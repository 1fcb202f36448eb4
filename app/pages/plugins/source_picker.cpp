/*
 * Shows a label followed by one pill per music source, wrapped over as many rows as the width
 * needs, and switches the source when a pill is tapped. SourcePicker::refresh() runs on state
 * changes: it makes new pills when the list of sources differs, and otherwise only passes the
 * selection to the existing ones, so that they can animate. flow() is the single layout routine,
 * used both to measure the height and to place the pills. Each pill caches its status line and
 * icon in refresh() and paints from them.
 */
#include "pages/plugins/source_picker.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/plugins/theme_plugin_card_tokens.h"
#include "state/app_state.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/state_binding.h"
#include "ui/text.h"

namespace plugin_ui {

namespace plugin_card_look = theme::plugin_card;
using theme::Ts;

namespace {

theme::Tx pillTitle(const QString& text, bool selected)
{
    return theme::tx(text, 14, Ts().w(selected ? 700 : 500).c(plugin_card_look::title));
}

theme::Tx labelText(const QString& text) { return theme::tx(text, 14, Ts().w(600).c(plugin_card_look::pickerLabel)); }

// Measures against a width far larger than a title needs, so the text isn't squeezed, and rounds
// up so that no fraction of a pixel is lost.
double pillNaturalWidth(const theme::Tx& text) { return std::ceil(text.sizeFor(100000).width()); }

}  // namespace

// ---- SourcePill --------------------------------------------------------------

SourcePill::SourcePill(AppState& app, QString id, QString title, bool selected, std::function<void()> onTap,
                       QWidget* parent)
    : Tap(parent),
      app_(app),
      id_(std::move(id)),
      title_(std::move(title)),
      selected_(selected),
      iconPainter_(this),
      fill_(this,
            {.rest = plugin_card_look::pillFill,
             .hover = plugin_card_look::pillSelected,
             .selected = plugin_card_look::pillSelected},
            plugin_card_look::pillMs),
      mark_(this, selected ? 1.0 : 0.0),
      scale_(this, plugin_card_look::pillPressScale)
{
    setOnTap(std::move(onTap));
    // Sets the fill without an animation. mark_ also starts at its final value, and the refresh()
    // below sees no change of selection, so a new pill appears in its end state.
    fill_.jumpTo({.selected = selected_});
    refresh(selected_);
}

void SourcePill::refresh(bool selected)
{
    line_ = sourceLine(app_, id_);
    icon_ = sourceIconSpec(app_, id_, title_);
    setTooltip(line_.text.isEmpty() ? std::nullopt : std::optional<QString>(line_.text));
    // The mark animates only on a real change; a refresh for another reason leaves a running
    // animation alone.
    if (selected != selected_) {
        selected_ = selected;
        mark_.animateTo(selected_ ? 1.0 : 0.0, plugin_card_look::pillMs, motion::Curve::easeOutCubic());
    }
    fill_.follow({.hovered = hovered(), .selected = selected_});
    // The size is set again because a warning icon may have come or gone with the new status line.
    setFixedSize(sizeHint());
    update();
}

QSize SourcePill::sizeHint() const
{
    // Measures the title in the bold weight of a selected pill whatever the state, so selecting a
    // pill doesn't change its width and push its neighbours around.
    double width = kLeft + kMark + kGap + kIcon + kGap + pillNaturalWidth(pillTitle(title_, true)) + kRight;
    if (line_.color) width += kGap + kWarning;
    return {int(std::ceil(width)), kHeight};
}

void SourcePill::onStatesChanged()
{
    fill_.follow({.hovered = hovered(), .selected = selected_});
    scale_.update(pressed(), false);
    update();
}

void SourcePill::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    if (rect.width() < 1 || rect.height() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    // Applied before anything is drawn, so the press scale takes in the fill, the mark, the icon
    // and the title together.
    scale_.apply(painter, rect);
    theme::squircle(rect.height() / 2).fill(fill_.value()).paint(painter, rect);

    // The mark: an empty ring that fills and shows the tick when selected.
    double x = rect.left() + kLeft;
    const QRectF mark(x, rect.center().y() - kMark / 2, kMark, kMark);
    // Used as an opacity below, so it is kept within 0 and 1. Ring and disc cross-fade: at 0.25
    // the ring is drawn at 0.75 and the filled mark with its tick at 0.25.
    const double on = std::clamp(mark_.value(), 0.0, 1.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(plugin_card_look::pillRing, 1.5));
    painter.setOpacity(1.0 - on);
    // Inset by half of the 1.5 pen width, so the stroke stays inside the mark's square.
    painter.drawEllipse(mark.adjusted(0.75, 0.75, -0.75, -0.75));
    painter.setOpacity(on);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plugin_card_look::pillMark);
    painter.drawEllipse(mark);
    Ico(QStringLiteral("check"), 12, plugin_card_look::pillTick).paintCentered(painter, mark);
    // Restores full opacity; otherwise the icon and title would fade along with the mark.
    painter.setOpacity(1.0);
    x += kMark + kGap;

    iconPainter_.paint(painter, QRectF(x, rect.center().y() - kIcon / 2, kIcon, kIcon), icon_, false);
    x += kIcon + kGap;

    const theme::Tx title = pillTitle(title_, selected_);
    // The title ends before the warning icon and its gap, the same space that sizeHint() adds when
    // the line has a colour.
    const double right = rect.right() - kRight - (line_.color ? kGap + kWarning : 0);
    title.paint(painter,
                QRectF(x, rect.center().y() - title.lineHeight() / 2, std::max(1.0, right - x), title.lineHeight()));
    if (line_.color)
        Ico(QStringLiteral("warning"), kWarning, *line_.color)
            .paint(painter, QPointF(rect.right() - kRight - kWarning, rect.center().y() - kWarning / 2));
}

// ---- SourcePicker ------------------------------------------------------------

SourcePicker::SourcePicker(AppState& app, QWidget* parent) : QWidget(parent), app_(app)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    (new StateBinding(this, app_, StateArea::sources | StateArea::accounts | StateArea::library | StateArea::settings,
                      [this] { refresh(); }))
        ->refreshNow();
}

void SourcePicker::refresh()
{
    const QList<MusicSource> sources = musicSources(app_);
    const QString current = app_.sourceId();
    // New pills are made only when the list itself changed. Replacing them on every refresh would
    // lose their hover state and running animations.
    if (sources != sources_) {
        sources_ = sources;
        qDeleteAll(pills_);
        pills_.clear();
        for (const MusicSource& source : sources_) {
            AppState& app = app_;
            auto* pill = new SourcePill(
                app_, source.id, source.name, source.id == current,
                [&app, source] { useSource(app, source.id, source.name); }, this);
            // A child added to a parent that is already visible stays hidden until it is shown.
            pill->show();
            pills_ << pill;
        }
    } else {
        for (SourcePill* pill : pills_) pill->refresh(pill->id() == current);
    }
    // Places the pills directly, because a refresh at an unchanged width brings no resize event.
    // The number of rows may have changed too, hence updateGeometry() after it.
    flow(width(), true);
    updateGeometry();
    update();
}

double SourcePicker::labelWidth() const { return pillNaturalWidth(labelText(l10n::L().sourceMusicSource())); }

// Later rows start at the same left edge as the first, beside the label. With a left edge of 100,
// a right edge of 300, a gap of 10 and pills 120 wide, the second pill would span 230 to 350, so
// it moves to the next row at 100.
int SourcePicker::flow(int width, bool place) const
{
    const double left = labelWidth() + kLabelGap;
    const double right = std::max(left + 1, double(width));
    double x = left;
    double y = 0;
    for (SourcePill* pill : pills_) {
        const QSize size = pill->sizeHint();
        // The x > left test keeps a pill that is wider than the row at the start of its row;
        // without it, an empty row would be left above.
        if (x > left && x + size.width() > right) {
            x = left;
            y += SourcePill::kHeight + kPillGap;
        }
        if (place) pill->setGeometry(int(x), int(y), size.width(), size.height());
        x += size.width() + kPillGap;
    }
    // y is the top of the last row, so one pill height completes the total. With no pills this
    // still leaves one row for the label.
    return int(y) + SourcePill::kHeight;
}

int SourcePicker::heightForWidth(int width) const { return flow(width, false); }

QSize SourcePicker::sizeHint() const { return {1048, heightForWidth(1048)}; }

void SourcePicker::resizeEvent(QResizeEvent*) { flow(width(), true); }

void SourcePicker::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const theme::Tx label = labelText(l10n::L().sourceMusicSource());
    // Centred on the height of the first row of pills, so the label stays beside that row when
    // more rows follow.
    label.paint(painter,
                QRectF(0, (SourcePill::kHeight - label.lineHeight()) / 2, labelWidth() + 1, label.lineHeight()));
}

}  // namespace plugin_ui
