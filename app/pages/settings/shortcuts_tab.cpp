/*
 * Builds the read-only shortcut lists from the program's shortcut table, with playback on the left
 * and interface plus media keys on the right. groupList() makes the rows of one group and also
 * records each row's table index and caps, from which playbackList() and interfaceList() later
 * produce their answers. Labels and key names are handed over as functions, not as finished
 * strings, so a change of language needs only new geometry and a repaint.
 */
#include "pages/settings/shortcuts_tab.h"

#include <QPainter>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/settings/key_caps.h"
#include "pages/settings/settings_blocks.h"
#include "pages/settings/theme_settings_tokens.h"
#include "state/app_shortcuts.h"
#include "ui/elision_report.h"
#include "ui/state_binding.h"
#include "ui/theme.h"

namespace settings {

namespace {

constexpr int kRowHeight = 48;
constexpr int kMediaRowHeight = 72;
constexpr int kShortcutSectionGap = 28;
constexpr int kHintGap = 16;

// The small grey line under the media keys.
class Hint : public QWidget {
public:
    Hint() { setFixedHeight(18); }

protected:
    // The text is looked up and cut to the current width at each paint, so neither a resize nor a
    // new language needs stored text to be updated.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const theme::TextStyle style = theme::ts(12, theme::Ts().w(500).c(theme::settings::hint));
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   theme::elidedText(QFontMetricsF(style.font), l10n::L().shortcutTypingHintOther(), width()));
    }
};

// The rows of one group in table order, a rule before every row but the
// first; `listed` gets each row's index in the table and its caps.
QWidget* groupList(ShortcutGroup group, QList<std::pair<int, Keys*>>& listed)
{
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QList<AppShortcut>& table = shortcuts::appShortcuts();
    for (int i = 0; i < table.size(); ++i) {
        if (table[i].group != group) continue;
        // An empty list means that no row of this group exists yet, so the caller has to pass in
        // an empty one; otherwise a rule would stand above the first row.
        if (!listed.isEmpty()) layout->addWidget(rule());
        // The functions capture the index and look the entry up at each call. They stay right only
        // as long as the table keeps its order.
        auto* keys =
            new Keys([i](const AppLocalizations& l) { return shortcuts::keysFor(shortcuts::appShortcuts()[i], l); });
        layout->addWidget(
            row([i](const AppLocalizations& l) { return shortcuts::appShortcuts()[i].label(l); }, keys, kRowHeight));
        // The table index is kept, not the position in the group: matches at 3 and 5 are stored as
        // 3 and 5.
        listed.append({i, keys});
    }
    return list;
}

}  // namespace

ShortcutsTab::ShortcutsTab(AppState& app, QWidget* parent) : QWidget(parent)
{
    // The groupList() call also fills playback_, which playbackList() reads later.
    auto* left = new Section(&AppLocalizations::shortcutGroupPlayback, groupList(ShortcutGroup::playback, playback_));

    // These names do not depend on the message table, so the media caps are the same in every
    // language.
    media_ = new Keys(
        [](const AppLocalizations&) {
            return Keys::KeyList{QStringLiteral("previous"), QStringLiteral("play"), QStringLiteral("next")};
        },
        true);
    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(new Section(&AppLocalizations::shortcutGroupUi, groupList(ShortcutGroup::ui, interface_)));
    rightLayout->addSpacing(kShortcutSectionGap);
    rightLayout->addWidget(new Section(&AppLocalizations::shortcutGroupMediaKeys,
                                       row(&AppLocalizations::shortcutMediaKeysLabel, media_, kMediaRowHeight)));
    rightLayout->addSpacing(kHintGap);
    rightLayout->addWidget(new Hint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(twoColumns({left}, {right}));

    // A new language brings new key names ("Space", "to") and so new widths.
    new StateBinding(this, app, StateArea::settings, [this] {
        // The search covers the whole tree below the tab, so it also reaches the caps nested in
        // rows and sections. A repaint alone would draw the new names in the old widths.
        for (Keys* keys : findChildren<Keys*>()) keys->updateGeometry();
        update();
    });
}

namespace {

QList<ShortcutsTab::Listed> listedNow(const QList<std::pair<int, Keys*>>& rows)
{
    QList<ShortcutsTab::Listed> listed;
    // The label is resolved at the time of the call, so the result is in the language current then
    // and does not follow a later change.
    for (const auto& [index, keys] : rows) listed.append({shortcuts::appShortcuts()[index].label(l10n::L()), keys});
    return listed;
}

}  // namespace

QList<ShortcutsTab::Listed> ShortcutsTab::playbackList() const { return listedNow(playback_); }

QList<ShortcutsTab::Listed> ShortcutsTab::interfaceList() const { return listedNow(interface_); }

}  // namespace settings
