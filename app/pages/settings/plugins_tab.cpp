/*
 * Builds the settings tab for plug-ins as an outer widget that reports sizes and a body that holds
 * the controls. The body owns one grid at a time, picked by its official flag; tapping a text tab
 * flips that flag, replaces the grid and refreshes the labels. State changes reach the same
 * refresh through a StateBinding. Children are placed by hand, so the height calculation and the
 * placement walk through the same rows and must stay in step. The title and the footer hint are
 * painted by the body itself, at positions read back from the placed children.
 */
#include "pages/settings/plugins_tab.h"

#include <QDir>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

#include "core/async.h"
#include "core/system.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/plugin_install/install_plugin.h"
#include "pages/plugins/card_grid.h"
#include "pages/plugins/official_plugins.h"
#include "pages/plugins/plugin_actions.h"
#include "pages/plugins/source_picker.h"
#include "pages/plugins/theme_plugin_card_tokens.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/fade_in.h"
#include "ui/state_binding.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace settings {

namespace plugin_card_look = theme::plugin_card;
using theme::Ts;

namespace {

const QString kPluginsTabTag = QStringLiteral("[plugins tab]");
constexpr char kCodeHostWeb[] = "https://github.com";
constexpr char kProjectRepository[] = "/melvanto/melvanto";

theme::Tx titleText(const QString& text)
{
    return theme::tx(text, 28, Ts().w(800).f(theme::F::semi).c(plugin_card_look::title),
                     theme::TxOptions(1, Qt::AlignLeft | Qt::AlignVCenter));
}

theme::Tx tabLabelText(const QString& text, const QColor& color)
{
    return theme::tx(text, 20, Ts().w(700).f(theme::F::semi).c(color));
}

// Shared by sizeHint() and paintContent(), so the width reserved for the count is the width it is
// drawn with.
QFont countFont() { return theme::ts(14, Ts().w(600)).font; }

theme::Tx hintText(const QString& text) { return theme::tx(text, 13, Ts().w(500).c(plugin_card_look::footerHint)); }

theme::Tx docsText(const QString& text) { return theme::tx(text, 13, Ts().w(600).c(theme::accent)); }

// Laid out in a width no label reaches, so the text does not wrap; rounding up keeps a fraction
// from being cut, so 83.2 becomes 84.
double naturalWidth(const theme::Tx& text) { return std::ceil(text.sizeFor(100000).width()); }

// The grid's width before the tab has one.
constexpr int kDefaultWidth = PluginsTab::kMaxWidth;

}  // namespace

QString pluginSearchAddress()
{
    QUrl url(QString::fromLatin1(kCodeHostWeb) + QStringLiteral("/search"));
    // The topic's colon goes percent-encoded, as the search page expects it.
    url.setQuery(QStringLiteral("q=topic%3Amelvanto-plugin&type=repositories"), QUrl::StrictMode);
    // Fully encoded output keeps the %3A written above; a decoded form could turn it back into a
    // plain colon.
    return url.toString(QUrl::FullyEncoded);
}

QString pluginDocsAddress()
{
    return QString::fromLatin1(kCodeHostWeb) + QString::fromLatin1(kProjectRepository) +
           QStringLiteral("/blob/main/docs/plugins.md");
}

void _openPluginsDir()
{
    const QString folder = AppState::pluginsDir();
    // mkpath() also succeeds when the folder already exists, so no check is needed first.
    QDir().mkpath(folder);
    sys::openExternalFolder(folder);
}

// ---- TextTab -----------------------------------------------------------------

TextTab::TextTab(QString label, int count, bool selected, std::function<void()> onTap, QWidget* parent)
    : Tap(parent),
      label_(std::move(label)),
      count_(count),
      selected_(selected),
      color_(this,
             {.rest = plugin_card_look::tabLabel,
              .hover = plugin_card_look::tabLabelOn,
              .selected = plugin_card_look::tabLabelOn},
             plugin_card_look::tabMs)
{
    setOnTap(std::move(onTap));
    color_.jumpTo({.selected = selected_});
    // The size is fixed from the label and count, so each change of either has to set it again, as
    // set() does.
    setFixedSize(sizeHint());
}

void TextTab::set(QString label, int count, bool selected)
{
    label_ = std::move(label);
    count_ = count;
    selected_ = selected;
    // The present hover state goes in too, so a refresh while the pointer is over the tab does not
    // drop its hover colour.
    color_.follow({.hovered = hovered(), .selected = selected_});
    setFixedSize(sizeHint());
    update();
}

// While unselected the count takes the label's current colour, so both change together on hover;
// once selected it has a colour of its own.
QColor TextTab::countColor() const { return selected_ ? plugin_card_look::tabCountOn : color_.value(); }

QSize TextTab::sizeHint() const
{
    // Colour has no effect on the width, so the resting one serves for measuring in every state.
    const theme::Tx label = tabLabelText(label_, plugin_card_look::tabLabel);
    const double count = QFontMetricsF(countFont()).horizontalAdvance(QString::number(count_));
    // The sum is rounded up once: a label of 80, the gap of 6 and a count of 8.4 give 94.4, so the
    // tab is 95 wide.
    return {int(std::ceil(naturalWidth(label) + kCountGap + count)), int(std::ceil(label.lineHeight()))};
}

void TextTab::onStatesChanged()
{
    color_.follow({.hovered = hovered(), .selected = selected_});
    update();
}

void TextTab::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    // The two unnamed flags are not needed here: hover already reached color_ through
    // onStatesChanged().
    if (rect.width() < 1 || rect.height() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    const theme::Tx label = tabLabelText(label_, color_.value());
    const double width = naturalWidth(label);
    label.paint(painter, QRectF(rect.left(), rect.top(), width, label.lineHeight()));
    // The count stands on the label's baseline.
    const QFontMetricsF metrics(label.style().font);
    // The font's height is centred in the line, then its ascent added: with a line of 30, a font
    // height of 24 and an ascent of 19, the baseline lies 3 + 19 = 22 below the top.
    const double baseline = rect.top() + (label.lineHeight() - metrics.height()) / 2 + metrics.ascent();
    painter.setFont(countFont());
    painter.setPen(countColor());
    painter.drawText(QPointF(rect.left() + width + kCountGap, baseline), QString::number(count_));
}

// ---- PluginsTab --------------------------------------------------------------

PluginsTab::PluginsTab(AppState& app, QWidget* parent)
    : QWidget(parent), app_(app), body_(new PluginsTabBody(app)), fade_(new FadeIn(body_, 0, FadeIn::kDy, this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // After the first frame, and only while the tab is still shown: the state
    // checks once per run, so a tab shown again asks for nothing new.
    QPointer<PluginsTab> self(this);
    // The timer fires once for each tab made, and a tab that is not visible at that moment starts
    // no check. With the tab as context object, destroying it cancels the call.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible()) async::start(self->app_.checkPluginUpdates(), kPluginsTabTag);
    });
}

bool PluginsTab::_official() const { return body_->official(); }

void PluginsTab::_setOfficial(bool official) { body_->setOfficial(official); }

int PluginsTab::installedCount(const AppState& app)
{
    // With three running, one switched off and two failed this gives 7; with all the lists empty
    // it gives 1, the count the body's constructor starts with.
    return 1 + int(app.plugins().size() + app.disabledManifests().size() + app.pluginErrors().size());
}

Btn* PluginsTab::findButton() const { return body_->find(); }
Btn* PluginsTab::installButton() const { return body_->install(); }
Btn* PluginsTab::openDirButton() const { return body_->openDir(); }
Btn* PluginsTab::reloadButton() const { return body_->reload(); }
TextTab* PluginsTab::installedTab() const { return body_->installedTab(); }
TextTab* PluginsTab::officialTab() const { return body_->officialTab(); }
Tap* PluginsTab::docsLink() const { return body_->docs(); }
plugin_ui::SourcePicker* PluginsTab::sourcePicker() const { return body_->picker(); }
plugin_ui::PluginCardGrid* PluginsTab::cardGrid() const { return body_->cardGrid(); }
plugin_ui::OfficialGrid* PluginsTab::officialGrid() const { return body_->officialGrid(); }

int PluginsTab::heightForWidth(int width) const { return body_->heightForWidth(width); }

QSize PluginsTab::sizeHint() const
{
    // A width of 0 or 1 counts as not laid out yet. At 1300 the hint is 1048 wide, and the body
    // clamps the 1300 it is passed in the same way when measuring.
    const int width = this->width() > 1 ? this->width() : kDefaultWidth;
    return {std::min(width, kMaxWidth), heightForWidth(width)};
}

// The width may shrink almost to nothing, but the minimum height is the full height, so a layout
// that honours it does not squeeze the rows.
QSize PluginsTab::minimumSizeHint() const { return {1, sizeHint().height()}; }

bool PluginsTab::event(QEvent* event)
{
    // The body's height changed (cards came or went): the scroll view follows.
    if (event->type() == QEvent::LayoutRequest) {
        // Recording the height here keeps the resize that follows from announcing the same value
        // again.
        reported_ = heightForWidth(width());
        updateGeometry();
    }
    return QWidget::event(event);
}

void PluginsTab::resizeEvent(QResizeEvent*)
{
    // No layout manages this child, so it is fitted to the tab by hand on every resize.
    fade_->setGeometry(rect());
    const int wanted = heightForWidth(width());
    // Only a changed height is announced; otherwise each resize would ask for another layout pass.
    // The starting value of -1 makes the first resize always report.
    if (wanted != reported_) {
        reported_ = wanted;
        updateGeometry();
    }
}

// ---- PluginsTabBody ----------------------------------------------------------

PluginsTabBody::PluginsTabBody(AppState& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      find_(new Btn(QString(), BtnSize::m, BtnKind::secondary, this)),
      install_(new Btn(QString(), BtnSize::m, BtnKind::primary, this)),
      openDir_(new Btn(QString(), BtnSize::s, BtnKind::secondary, this)),
      reload_(new Btn(QString(), BtnSize::s, BtnKind::secondary, this)),
      installedTab_(new TextTab(
          QString(), 1, true, [this] { setOfficial(false); }, this)),
      officialTab_(new TextTab(
          QString(), PluginsTab::kOfficialCount, false, [this] { setOfficial(true); }, this)),
      docs_(new Tap(this)),
      picker_(new plugin_ui::SourcePicker(app, this))
{
    find_->setIcon(QStringLiteral("search"));
    find_->setOnTap([] { sys::openExternal(pluginSearchAddress()); });
    // The window is looked up at the tap, not here: the tab creates the body without a parent, so
    // at this point window() would return the body itself.
    QPointer<QWidget> self(this);
    install_->setOnTap([self, &app] {
        if (self) plugin_install::showInstallPlugin(self->window(), app);
    });
    openDir_->setIcon(QStringLiteral("folder"));
    openDir_->setOnTap([] { _openPluginsDir(); });
    reload_->setIcon(QStringLiteral("refresh"));
    // The tap hands the reload to async::start. The state is captured by reference, so it must
    // outlive the button.
    reload_->setOnTap([&app] { async::start(_reloadPlugins(app), kPluginsTabTag); });
    docs_->setBuilder([](QPainter& painter, const QRectF& rect, bool, bool) {
        docsText(l10n::L().pluginDevDocs()).paint(painter, rect);
    });
    docs_->setOnTap([] { sys::openExternal(pluginDocsAddress()); });
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A grid has to exist before the first refresh, because layoutChildren() uses grid() without a
    // null check. The button labels are still empty here, and the refresh below lays everything
    // out again with the real ones.
    showGrid();
    (new StateBinding(this, app_, StateArea::sources | StateArea::settings, [this] { refresh(); }))->refreshNow();
}

void PluginsTabBody::setOfficial(bool official)
{
    // Tapping the tab already selected keeps the present grid instead of building it anew. Below,
    // the flag is set first because both showGrid() and refresh() read it.
    if (official == official_) return;
    official_ = official;
    showGrid();
    refresh();
}

void PluginsTabBody::showGrid()
{
    delete cardGrid_;
    delete officialGrid_;
    // Both pointers are cleared because only one is assigned again below, and grid() decides by
    // whether cardGrid_ is null.
    cardGrid_ = nullptr;
    officialGrid_ = nullptr;
    if (official_)
        officialGrid_ = new plugin_ui::OfficialGrid(app_, this);
    else
        cardGrid_ = new plugin_ui::PluginCardGrid(app_, this);
    // Qt keeps a child hidden when it is added to a parent that is already visible, so a grid made
    // by a later switch needs this call.
    grid()->show();
    layoutChildren();
    updateGeometry();
}

QWidget* PluginsTabBody::grid() const
{
    return cardGrid_ ? static_cast<QWidget*>(cardGrid_) : static_cast<QWidget*>(officialGrid_);
}

void PluginsTabBody::refresh()
{
    // The strings are fetched on each call, so a refresh after a language change picks up the new
    // ones.
    const AppLocalizations& l = l10n::L();
    find_->setLabel(l.pluginFind());
    install_->setLabel(l.pluginInstallTitle());
    openDir_->setLabel(l.pluginOpenDir());
    reload_->setLabel(l.actionReload());
    installedTab_->set(l.pluginTabInstalled(), PluginsTab::installedCount(app_), !official_);
    officialTab_->set(l.pluginTabOfficial(), PluginsTab::kOfficialCount, official_);
    // Runs after the labels and counts are set, since the positions come from their size hints.
    layoutChildren();
    updateGeometry();
    update();
}

// Caps the content at 1048 and keeps it at least 1, so a width of 1300 gives 1048 and a width of 0
// gives 1.
int PluginsTabBody::contentWidth(int width) const { return std::clamp(width, 1, PluginsTab::kMaxWidth); }

double PluginsTabBody::footerHeight() const
{
    const AppLocalizations& l = l10n::L();
    return std::max(hintText(l.pluginThirdPartyHint()).lineHeight(), docsText(l.pluginDevDocs()).lineHeight());
}

int PluginsTabBody::heightForWidth(int width) const
{
    const int w = contentWidth(width);
    // The fixed parts add up to 220. A picker of 100, a grid of 300 and a footer of 18 make 638. A
    // gap changed here must change in layoutChildren() as well.
    return int(std::ceil(kHeaderHeight + kPickerGap + picker_->heightForWidth(w) + kSwitchGap + kSwitchHeight +
                         kGridGap + grid()->heightForWidth(w) + kFooterGap + footerHeight() + kBottom));
}

QSize PluginsTabBody::sizeHint() const { return {kDefaultWidth, heightForWidth(kDefaultWidth)}; }

bool PluginsTabBody::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // A child wants another size: the rows below it move, and updateGeometry() passes the new
        // height on to the parent.
        layoutChildren();
        updateGeometry();
    }
    return QWidget::event(event);
}

void PluginsTabBody::resizeEvent(QResizeEvent*) { layoutChildren(); }

void PluginsTabBody::layoutChildren()
{
    const int w = contentWidth(width());
    // Header: the title at the left, the two buttons at the right end.
    int right = w;
    // Places from the right end inwards, so the first call gets the outermost spot. With w at
    // 1000, a button 120 wide lands at 880 and leaves right at 872; the next, 100 wide, lands at
    // 772. A height of 36 in a row of 40 starts 2 down.
    const auto placeRight = [&right](QWidget* button, int top, int rowHeight) {
        const QSize size = button->sizeHint();
        right -= size.width();
        button->setGeometry(right, top + (rowHeight - size.height()) / 2, size.width(), size.height());
        right -= 8;
    };
    placeRight(install_, 0, kHeaderHeight);
    placeRight(find_, 0, kHeaderHeight);

    int y = kHeaderHeight + kPickerGap;
    const int pickerHeight = picker_->heightForWidth(w);
    picker_->setGeometry(0, y, w, pickerHeight);
    y += pickerHeight + kSwitchGap;

    const QSize installed = installedTab_->sizeHint();
    installedTab_->setGeometry(0, y + (kSwitchHeight - installed.height()) / 2, installed.width(), installed.height());
    const QSize official = officialTab_->sizeHint();
    officialTab_->setGeometry(installed.width() + kTabGap, y + (kSwitchHeight - official.height()) / 2,
                              official.width(), official.height());
    // The header buttons moved this edge inwards, so the second row starts again from the full
    // width.
    right = w;
    placeRight(reload_, y, kSwitchHeight);
    placeRight(openDir_, y, kSwitchHeight);
    y += kSwitchHeight + kGridGap;

    QWidget* shown = grid();
    const int gridHeight = shown->heightForWidth(w);
    shown->setGeometry(0, y, w, gridHeight);
    y += gridHeight + kFooterGap;

    const AppLocalizations& l = l10n::L();
    const double hint = naturalWidth(hintText(l.pluginThirdPartyHint()));
    const theme::Tx docs = docsText(l.pluginDevDocs());
    // The link starts 8 after the painted hint. Its y also tells paintEvent() where to draw that
    // hint.
    docs_->setGeometry(int(hint + 8), y, int(naturalWidth(docs)), int(std::ceil(docs.lineHeight())));
    // Needed even when only children moved, because the title's width and the hint's position
    // depend on where they are.
    update();
}

void PluginsTabBody::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppLocalizations& l = l10n::L();
    // The title stops 16 before the find button: with that button at 772 it gets 756. The minimum
    // of 1 keeps the rectangle valid when the buttons take up the whole row.
    titleText(l.settingsPlugins()).paint(painter, QRectF(0, 0, std::max(1, find_->x() - 16), kHeaderHeight));
    const theme::Tx hint = hintText(l.pluginThirdPartyHint());
    hint.paint(painter, QRectF(0, docs_->y(), naturalWidth(hint), hint.lineHeight()));
}

}  // namespace settings
