/*
 * Draws a grid of install cards and keeps it in step with the plug-ins AppState knows. The grid's
 * refresh compares the installed ids with the last set, rebuilds the cards when they differ and
 * lays them out in rows; a tap on a card's button or on the link card opens the install dialog.
 * Sizes flow upwards: a card works out its height from the column width, and the grid takes the
 * tallest of a row. The cards paint their own text, so their height sums and their painting have
 * to agree.
 */
#include "pages/plugins/official_plugins.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/common/plugin_icon.h"
#include "pages/plugin_install/install_plugin.h"
#include "pages/plugins/theme_plugin_card_tokens.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/state_binding.h"
#include "ui/text.h"

namespace plugin_ui {

namespace plugin_card_look = theme::plugin_card;
using theme::Ts;

namespace {

// The repository path is derived from the id, so "plex" ends in "mlv-plugin-plex"; renaming an id
// also changes what the install dialog is asked to fetch.
OfficialPlugin entry(const char* id, const char* name)
{
    const QString key = QString::fromLatin1(id);
    return {key, QString::fromLatin1(name),
            QString::fromLatin1(kOfficialCodeHost) + QLatin1Char('/') + QString::fromLatin1(kOfficialAccount) +
                QStringLiteral("/mlv-plugin-") + key};
}

theme::Tx officialNameText(const QString& text)
{
    return theme::tx(text, 16, Ts().w(700).f(theme::F::semi).c(plugin_card_look::title));
}

theme::Tx descText(const QString& text)
{
    return theme::tx(text, 13, Ts().w(500).c(plugin_card_look::description).h(1.45), theme::TxOptions(2));
}

theme::Tx installedText(const QString& text) { return theme::tx(text, 13, Ts().w(600).c(plugin_card_look::subtitle)); }

theme::Tx linkTitle(const QString& text)
{
    return theme::tx(text, 15, Ts().w(700).c(plugin_card_look::title), theme::TxOptions(1, Qt::AlignHCenter));
}

theme::Tx linkHint(const QString& text)
{
    return theme::tx(text, 13, Ts().w(500).c(plugin_card_look::subtitle), theme::TxOptions(2, Qt::AlignHCenter));
}

constexpr double kNameGap = 20;
constexpr double kDescGap = 4;
constexpr double kMarkIcon = 16;
constexpr double kMarkGap = 6;
constexpr double kLinkIcon = 24;
constexpr double kLinkGap = 12;
constexpr double kLinkHintGap = 4;
constexpr int kOfficialDefaultWidth = 339;

}  // namespace

// ---- OfficialPlugin ----------------------------------------------------------

const QList<OfficialPlugin>& OfficialPlugin::all()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid and the order of the cards is fixed.
    static const QList<OfficialPlugin> list{entry("jellyfin", "Jellyfin"), entry("plex", "Plex"),
                                            entry("subsonic", "Subsonic"), entry("emby", "Emby")};
    return list;
}

QString OfficialPlugin::descOf(const AppLocalizations& l) const
{
    if (id == QLatin1String("jellyfin")) return l.officialJellyfinDesc();
    if (id == QLatin1String("plex")) return l.officialPlexDesc();
    if (id == QLatin1String("subsonic")) return l.officialSubsonicDesc();
    if (id == QLatin1String("emby")) return l.officialEmbyDesc();
    return {};
}

// ---- OfficialCard ------------------------------------------------------------

OfficialCard::OfficialCard(AppState& app, OfficialPlugin plugin, bool installed, QWidget* parent)
    : QWidget(parent),
      plugin_(std::move(plugin)),
      installed_(installed),
      icon_(new PluginIcon({.id = plugin_.id, .name = plugin_.name, .size = kIcon, .official = true}, this))
{
    const AppLocalizations& l = l10n::L();
    if (!installed_) {
        install_ = new Btn(l.actionInstall(), BtnSize::s, BtnKind::primary, this);
        const QString repo = plugin_.repo;
        install_->setEnabled(!repo.isEmpty());
        if (repo.isEmpty()) install_->setTooltip(l.pluginComingSoon());
        // The handler holds the card through a QPointer and the repository as a copy, so it does
        // not touch a deleted card. The AppState is captured by reference and has to outlive the
        // card.
        QPointer<QWidget> self(this);
        install_->setOnTap([self, &app, repo] {
            if (self) plugin_install::showInstallPlugin(self->window(), app, repo);
        });
    }
    // Without this flag in the policy, a Qt layout would not ask for heightForWidth, and a
    // description that wraps would not make the card taller.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Adds up the same pieces, in the same order, as paintEvent draws them; a gap changed in one has
// to change in the other. At a width of 339 the text gets 339 - 40 = 299, and the insets, icon and
// gaps take 20 + 48 + 20 + 4 + 20 = 112 before the name and description are added.
int OfficialCard::heightForWidth(int width) const
{
    const double text = std::max(1, width - 2 * kInset);
    const QString desc = plugin_.descOf(l10n::L());
    return int(std::ceil(kInset + kIcon + kNameGap + officialNameText(plugin_.name).lineHeight() + kDescGap +
                         descText(desc).sizeFor(text).height() + kInset));
}

QSize OfficialCard::sizeHint() const { return {kOfficialDefaultWidth, heightForWidth(kOfficialDefaultWidth)}; }

void OfficialCard::resizeEvent(QResizeEvent*)
{
    icon_->move(kInset, kInset);
    if (install_) {
        const QSize size = install_->sizeHint();
        // Right-aligned and centred on the icon's height: a button 32 high starts at 20 + (48 -
        // 32) / 2 = 28.
        install_->setGeometry(width() - kInset - size.width(), kInset + (kIcon - size.height()) / 2, size.width(),
                              size.height());
    }
}

void OfficialCard::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(plugin_card_look::radius)
        .fill(plugin_card_look::fill)
        .outline(theme::Side(plugin_card_look::outline))
        .paint(painter, QRectF(rect()));
    const AppLocalizations& l = l10n::L();
    if (installed_) {
        const theme::Tx mark = installedText(l.pluginTabInstalled());
        // Measured at a width far beyond any label, so the result is the width of the unwrapped
        // text; rounding up keeps the last glyph from being squeezed.
        const double textWidth = std::ceil(mark.sizeFor(100000).width());
        const double right = width() - kInset;
        const double middle = kInset + kIcon / 2.0;
        mark.paint(painter, QRectF(right - textWidth, middle - mark.lineHeight() / 2, textWidth, mark.lineHeight()));
        // The mark is placed from the right edge inwards, text first and then the icon, so a
        // longer translation pushes the icon to the left instead of running over the inset.
        Ico(QStringLiteral("check"), kMarkIcon, plugin_card_look::subtitle)
            .paint(painter, QPointF(right - textWidth - kMarkGap - kMarkIcon, middle - kMarkIcon / 2));
    }
    const double text = std::max(1, width() - 2 * kInset);
    double y = kInset + kIcon + kNameGap;
    const theme::Tx name = officialNameText(plugin_.name);
    name.paint(painter, QRectF(kInset, y, text, name.lineHeight()));
    y += name.lineHeight() + kDescGap;
    const theme::Tx desc = descText(plugin_.descOf(l));
    desc.paint(painter, QRectF(kInset, y, text, desc.sizeFor(text).height()));
}

// ---- LinkInstallCard ---------------------------------------------------------

LinkInstallCard::LinkInstallCard(AppState& app, QWidget* parent)
    : Tap(parent),
      fill_(this, {.rest = plugin_card_look::linkRest, .hover = plugin_card_look::linkHover}, plugin_card_look::linkMs),
      scale_(this, plugin_card_look::linkPressScale)
{
    QPointer<QWidget> self(this);
    setOnTap([self, &app] {
        if (self) plugin_install::showInstallPlugin(self->window(), app);
    });
    setTooltip(l10n::L().pluginInstallFromLink());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The fixed part is 40 + 48 + 12 + 4 = 104; the title's line and the wrapped hint come on top. The
// sum matches the content height in paintContent plus the two insets.
int LinkInstallCard::heightForWidth(int width) const
{
    const AppLocalizations& l = l10n::L();
    const double text = std::max(1, width - 2 * OfficialCard::kInset);
    return int(std::ceil(2 * OfficialCard::kInset + kDisc + kLinkGap +
                         linkTitle(l.pluginInstallFromLink()).lineHeight() + kLinkHintGap +
                         linkHint(l.pluginInstallFromLinkHint()).sizeFor(text).height()));
}

QSize LinkInstallCard::sizeHint() const { return {kOfficialDefaultWidth, heightForWidth(kOfficialDefaultWidth)}; }

void LinkInstallCard::onStatesChanged()
{
    // The fill depends on hovering alone, while a press is shown by the scale.
    fill_.follow({.hovered = hovered()});
    scale_.update(pressed(), false);
    update();
}

void LinkInstallCard::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    if (rect.width() < 1 || rect.height() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    // Has to come before the drawing below, since a painter transform affects what is painted
    // after it; this way the outline, disc and text shrink together.
    scale_.apply(painter, rect);
    theme::squircle(plugin_card_look::radius)
        .fill(fill_.value())
        .outline(theme::Side(plugin_card_look::outline))
        .paint(painter, rect);
    const AppLocalizations& l = l10n::L();
    const double inset = OfficialCard::kInset;
    const double text = std::max(1.0, rect.width() - 2 * inset);
    const theme::Tx title = linkTitle(l.pluginInstallFromLink());
    const theme::Tx hint = linkHint(l.pluginInstallFromLinkHint());
    const double hintHeight = hint.sizeFor(text).height();
    const double content = kDisc + kLinkGap + title.lineHeight() + kLinkHintGap + hintHeight;
    // The grid stretches a card to the tallest of its row, so the rectangle can be higher than
    // this content needs; the spare height is split evenly above and below.
    double y = rect.top() + (rect.height() - content) / 2;
    const QRectF disc(rect.center().x() - kDisc / 2, y, kDisc, kDisc);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plugin_card_look::linkDisc);
    painter.drawEllipse(disc);
    Ico(QStringLiteral("link"), kLinkIcon, plugin_card_look::title).paintCentered(painter, disc);
    y += kDisc + kLinkGap;
    title.paint(painter, QRectF(rect.left() + inset, y, text, title.lineHeight()));
    y += title.lineHeight() + kLinkHintGap;
    hint.paint(painter, QRectF(rect.left() + inset, y, text, hintHeight));
}

// ---- OfficialGrid ------------------------------------------------------------

OfficialGrid::OfficialGrid(AppState& app, QWidget* parent) : QWidget(parent), app_(app)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    (new StateBinding(this, app_, StateArea::sources | StateArea::settings, [this] { refresh(); }))->refreshNow();
}

// Switched-off plug-ins count as installed too, so their cards show the mark rather than offering
// a second install.
QSet<QString> OfficialGrid::installedIds(const AppState& app)
{
    QSet<QString> ids;
    for (const auto& source : app.plugins()) ids.insert(source->id());
    for (const plugin::PluginManifest& manifest : app.disabledManifests()) ids.insert(manifest.info.id);
    return ids;
}

void OfficialGrid::refresh()
{
    const QSet<QString> installed = installedIds(app_);
    // The test for no cards matters on the first call: with nothing installed both sets are empty
    // and equal, and the grid would otherwise stay blank. With an unchanged set the existing cards
    // are kept, along with their hover state, and only measured again.
    if (!cards_.isEmpty() && installed == installed_) {
        layoutCards();
        return;
    }
    installed_ = installed;
    // The cards are deleted at once, not later, so pointers taken from cards() before a refresh
    // can dangle afterwards. The list is cleared before anything lays it out again.
    qDeleteAll(cards_);
    cards_.clear();
    for (const OfficialPlugin& plugin : OfficialPlugin::all())
        cards_ << new OfficialCard(app_, plugin, installed_.contains(plugin.id), this);
    cards_ << new LinkInstallCard(app_, this);
    // Qt does not show a child added to a parent that is already visible, so cards made by a later
    // refresh need this call.
    for (QWidget* card : cards_) card->show();
    layoutCards();
}

// The gaps between columns come off first: 1048 gives (1048 - 32) / 3 = 338 in whole pixels, and
// the rest of the division stays free at the right edge. The lower bound keeps the cards from
// being measured at zero or less.
int OfficialGrid::columnWidth(int width) const { return std::max(1, (width - (kColumns - 1) * kGap) / kColumns); }

// Repeats the row sums of layoutCards without moving anything. Five cards make two rows, so the
// result is both row heights plus one gap; the gap is added before a row other than the first, so
// none trails at the end.
int OfficialGrid::heightForWidth(int width) const
{
    const int column = columnWidth(width);
    int height = 0;
    for (int i = 0; i < cards_.size(); i += kColumns) {
        int row = 0;
        for (int j = i; j < std::min<int>(i + kColumns, cards_.size()); ++j)
            row = std::max(row, cards_[j]->heightForWidth(column));
        height += (i > 0 ? kGap : 0) + row;
    }
    return std::max(1, height);
}

QSize OfficialGrid::sizeHint() const { return {1048, heightForWidth(1048)}; }

void OfficialGrid::resizeEvent(QResizeEvent*) { layoutCards(); }

void OfficialGrid::layoutCards()
{
    const int column = columnWidth(width());
    int y = 0;
    for (int i = 0; i < cards_.size(); i += kColumns) {
        const int end = std::min<int>(i + kColumns, cards_.size());
        int row = 0;
        for (int j = i; j < end; ++j) row = std::max(row, cards_[j]->heightForWidth(column));
        // A second pass is needed because the row's height is known only after its cards have been
        // measured; they then all get the same height.
        for (int j = i; j < end; ++j) cards_[j]->setGeometry((j - i) * (column + kGap), y, column, row);
        y += row + kGap;
    }
    // Tells the parent layout that the height for this width may have changed, which matters when
    // the cards were replaced without a resize.
    updateGeometry();
}

}  // namespace plugin_ui
