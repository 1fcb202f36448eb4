/*
 * Shows plug-ins as cards in two columns and keeps the set of cards in step with the application
 * state. On a state change refresh() compares the wanted keys and the running source objects with
 * those it last built for; if either differs it deletes and rebuilds all the cards, otherwise it
 * only lays them out again. Placement is done by hand in layoutCards(), which has to follow the
 * same row arithmetic as heightForWidth().
 */
#include "pages/plugins/card_grid.h"

#include <QEvent>
#include <algorithm>

#include "pages/plugins/plugin_cards.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"
#include "ui/state_binding.h"

namespace plugin_ui {

namespace {

// The grid's width before it is given one: two columns of the tab.
constexpr int kDefaultWidth = 1048;

}  // namespace

PluginCardGrid::PluginCardGrid(AppState& app, QWidget* parent) : QWidget(parent), app_(app)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    (new StateBinding(this, app_, StateArea::sources | StateArea::accounts | StateArea::library | StateArea::settings,
                      [this] { refresh(); }))
        ->refreshNow();
}

QStringList PluginCardGrid::cardKeys(const AppState& app)
{
    QStringList keys{QStringLiteral("local")};
    for (const auto& source : app.plugins()) keys << QStringLiteral("running:") + source->id();
    for (auto it = app.disabledManifests().cbegin(); it != app.disabledManifests().cend(); ++it)
        keys << QStringLiteral("disabled:") + it.key();
    for (auto it = app.pluginErrors().cbegin(); it != app.pluginErrors().cend(); ++it)
        keys << QStringLiteral("failed:") + it.key();
    // "local" is always present, so a size of 1 means no plug-in was found in any of the three
    // groups.
    if (keys.size() == 1) keys << QStringLiteral("empty");
    return keys;
}

void PluginCardGrid::refresh()
{
    const QStringList keys = cardKeys(app_);
    // The addresses are only compared, not dereferenced. They catch a plug-in that was restarted
    // under the same id: its key is unchanged, but the old card would still hold the former
    // source.
    QList<const void*> sources;
    for (const auto& source : app_.plugins()) sources << source.get();
    if (keys == keys_ && sources == sources_) {
        // The cards follow the state themselves; their heights may have changed.
        layoutCards();
        return;
    }
    keys_ = keys;
    sources_ = sources;
    qDeleteAll(cards_);
    cards_.clear();
    // The cards are created in the order cardKeys() lists them, so cards_[i] belongs to keys_[i];
    // a new kind of card needs the same position in both.
    cards_ << new LocalCard(app_, this);
    for (const auto& source : app_.plugins()) cards_ << new RunningCard(app_, source, this);
    for (auto it = app_.disabledManifests().cbegin(); it != app_.disabledManifests().cend(); ++it)
        cards_ << new DisabledCard(app_, it.key(), it.value(), this);
    for (auto it = app_.pluginErrors().cbegin(); it != app_.pluginErrors().cend(); ++it)
        cards_ << new FailedCard(app_, it.key(), it.value(), this);
    if (keys_.last() == QLatin1String("empty")) cards_ << new EmptyCard(app_, this);
    for (QWidget* card : cards_) card->show();
    layoutCards();
}

// Splits what is left after the gap: 1048 gives (1048 - 16) / 2 = 516. An odd remainder loses one
// pixel, and tiny widths still yield 1.
int PluginCardGrid::columnWidth(int width) const { return std::max(1, (width - kGap) / 2); }

int PluginCardGrid::cardHeight(const QWidget* card, int width)
{
    return card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
}

// Each row counts with its taller card, with gaps between rows only. Cards of 100, 140 and 120
// make rows of 140 and 120, so the height is 140 + 16 + 120 = 276. An odd last card forms a row
// alone.
int PluginCardGrid::heightForWidth(int width) const
{
    const int column = columnWidth(width);
    int height = 0;
    for (int i = 0; i < cards_.size(); i += 2) {
        int row = cardHeight(cards_[i], column);
        if (i + 1 < cards_.size()) row = std::max(row, cardHeight(cards_[i + 1], column));
        height += (i > 0 ? kGap : 0) + row;
    }
    return std::max(1, height);
}

QSize PluginCardGrid::sizeHint() const { return {kDefaultWidth, heightForWidth(kDefaultWidth)}; }

QSize PluginCardGrid::minimumSizeHint() const { return {1, 1}; }

bool PluginCardGrid::event(QEvent* event)
{
    // A card's height changed: the rows follow, and whoever holds the grid.
    if (event->type() == QEvent::LayoutRequest) layoutCards();
    return QWidget::event(event);
}

void PluginCardGrid::resizeEvent(QResizeEvent*) { layoutCards(); }

void PluginCardGrid::layoutCards()
{
    const int column = columnWidth(width());
    int y = 0;
    for (int i = 0; i < cards_.size(); i += 2) {
        int row = cardHeight(cards_[i], column);
        if (i + 1 < cards_.size()) row = std::max(row, cardHeight(cards_[i + 1], column));
        cards_[i]->setGeometry(0, y, column, row);
        if (i + 1 < cards_.size()) cards_[i + 1]->setGeometry(column + kGap, y, column, row);
        y += row + kGap;
    }
    // Tells the parent layout that the size hint may be out of date, as a taller card changes the
    // height of the whole grid.
    updateGeometry();
}

}  // namespace plugin_ui
