/*
 * Paints the rail's tiles and keeps them in step with the app state. The state binding calls
 * refresh(), which reads the current route and source, hands each tile its label, lit flag or
 * picture, and ends in relayout(), since a hidden button moves those below it. Taps only change
 * the app state or open something; they never light a button themselves. The tile classes share
 * one pattern: onStatesChanged() sets the animation targets and asks for a repaint, and
 * paintContent() draws the animated values as they stand.
 */
#include "shell/rail.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "core/system.h"
#include "l10n/l10n.h"
#include "music/source.h"
#include "pages/plugins/music_sources.h"
#include "pages/source_switcher/source_switcher.h"
#include "shell/drag_window.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "telemetry/service_settings.h"
#include "ui/icons.h"
#include "ui/state_binding.h"
#include "ui/theme_shell_tokens.h"

namespace shell {

namespace {

// The logo mark tinted, at the device pixel ratio.
QPixmap logoMark(double size, const QColor& color, double ratio)
{
    // The pixels depend on size, colour and ratio, so all three are in the key; leaving one out
    // would hand back a mark of the wrong tint or sharpness.
    const QString key = QStringLiteral("rail-logo:%1:%2:%3").arg(size).arg(color.rgba()).arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;
    // Side in device pixels: a 22 px mark at ratio 1.5 gives 33. The lower bound of 1 avoids a
    // null image, which cannot be painted on.
    const int side = std::max(1, int(std::lround(size * ratio)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(theme::colors::clear);
    {
        // The inner block ends the painter before the image is converted to a pixmap.
        QPainter painter(&image);
        QSvgRenderer(QStringLiteral(":/assets/icons/logo.svg")).render(&painter, QRectF(0, 0, side, side));
        // SourceIn keeps the alpha already drawn and replaces the colour, so the fill tints just
        // the logo's shape. It relies on the image having been cleared first.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// A painter that is not active has no device; 1.0 is used then.
double ratioOf(const QPainter& painter) { return painter.device() ? painter.device()->devicePixelRatioF() : 1.0; }

}  // namespace

// ---- LogoBtn ---------------------------------------------------------------

LogoBtn::LogoBtn(QWidget* parent) : Tap(parent), scale_(this, 1.0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setTooltip(QStringLiteral("GitHub"));
    resize(int(kSize), int(kSize));
}

void LogoBtn::onStatesChanged()
{
    scale_.animateTo(pressed() ? theme::rail::pressScale : 1.0, theme::rail::logoPressMs, motion::Curve::linear());
    update();
}

void LogoBtn::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = scale_.value();
    // Scaling about the centre: a point p lands at centre + s * (p - centre), so the tile shrinks
    // in place instead of towards its top left corner.
    painter.translate(rect.center());
    painter.scale(s, s);
    painter.translate(-rect.center());
    theme::squircle(theme::rail::logoRadius).fill(theme::rail::logoTile).paint(painter, rect);
    // In the 40 px tile the 22 px mark spans 9 to 31 on both axes.
    const QRectF mark(rect.center() - QPointF(kMark / 2, kMark / 2), QSizeF(kMark, kMark));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap pixmap = logoMark(kMark, theme::rail::logoMark, ratioOf(painter));
    // The source rectangle is in the pixmap's own pixels, not logical ones: at ratio 2 it is 44 x
    // 44, drawn into the 22 x 22 mark.
    painter.drawPixmap(mark, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
}

// ---- NavBtn ----------------------------------------------------------------

NavBtn::NavBtn(QString icon, QWidget* parent)
    : Tap(parent),
      icon_(std::move(icon)),
      fill_(this,
            {.rest = theme::nav_btn::restTile,
             .hover = theme::nav_btn::hoverTile,
             .selected = theme::nav_btn::activeTile},
            theme::nav_btn::fillMs),
      press_(this, theme::rail::pressScale)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(int(kSize), int(kSize));
    fill_.jumpTo({});
}

// Runs on every refresh of the rail, so unchanged values must cost nothing: the tooltip is set
// only when the label differs, and an unchanged active flag leaves the running fill alone.
void NavBtn::setState(const QString& label, bool active)
{
    if (!tooltip() || *tooltip() != label) setTooltip(label);
    if (active == active_) return;
    active_ = active;
    onStatesChanged();
}

// Also called by setState(), because the active flag is no pointer state but feeds the same fill.
void NavBtn::onStatesChanged()
{
    fill_.follow({.hovered = hovered(), .selected = active_});
    press_.update(pressed(), false);
    update();
}

void NavBtn::paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Transforms the painter, so it has to come before the tile and the icon for both to shrink
    // together.
    press_.apply(painter, rect);
    theme::squircle(theme::nav_btn::radius).fill(fill_.value()).paint(painter, rect);
    // The icon's colour switches at once, while the tile behind it fades through fill_.
    const QColor ink = active_ || hovered ? theme::nav_btn::activeIcon : theme::nav_btn::idleIcon;
    Ico(icon_, kIconSize, ink).paintCentered(painter, rect);
}

// ---- Avatar ----------------------------------------------------------------

Avatar::Avatar(QWidget* parent)
    : Tap(parent),
      icon_(this),
      badge_(this),
      picture_(this),
      veil_(this, {.rest = theme::avatar::restVeil, .hover = theme::avatar::hoverVeil}, theme::avatar::veilMs),
      press_(this, theme::rail::pressScale)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kSide, kSide);
    veil_.jumpTo({});
}

// The 40 px face lies at 4 to 44 inside the 48 px widget.
QRectF Avatar::face() const { return QRectF(kOverhang, kOverhang, kFace, kFace); }

void Avatar::setState(const SourceIconSpec& source, const QString& avatarUrl)
{
    if (source == source_ && avatarUrl == avatarUrl_) return;
    source_ = source;
    avatarUrl_ = avatarUrl;
    picture_.setUrl(avatarUrl);
    update();
}

void Avatar::onStatesChanged()
{
    veil_.follow({.hovered = hovered()});
    press_.update(pressed(), false);
    update();
}

void Avatar::paintContent(QPainter& painter, const QRectF&, bool, bool)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = face();
    press_.apply(painter, box);
    // Without a picture the source icon takes the whole face, and no badge is drawn.
    if (avatarUrl_.isEmpty()) {
        icon_.paint(painter, box, source_, true);
    } else {
        picture_.paint(painter, box, kFace / 2);
        // With the face ending at 44, the tile starts at 44 + 4 - 16 - 2 = 30 and ends at 48, the
        // widget's edge. The badge goes 1 px inside it, at 31 to 47, which leaves a thin rim.
        const QRectF tile(box.right() + kOverhang - kBadge - 2, box.bottom() + kOverhang - kBadge - 2, kBadge + 2,
                          kBadge + 2);
        theme::squircle(theme::avatar::badgeRadius).fill(theme::avatar::badgeTile).paint(painter, tile);
        badge_.paint(painter, QRectF(tile.topLeft() + QPointF(1, 1), QSizeF(kBadge, kBadge)), source_, false);
    }
    painter.setPen(Qt::NoPen);
    // Painted last so the veil also tints the part of the badge that lies over the face.
    painter.setBrush(veil_.value());
    painter.drawEllipse(box);
}

}  // namespace shell

// ---- Rail ------------------------------------------------------------------

namespace {

// The two avatar distances are measured from the round face, not from the larger widget around it.
constexpr int kLogoTop = 92;
constexpr int kAfterLogo = 36;
constexpr int kButtonGap = 8;
constexpr int kAboveAvatar = 12;
constexpr int kBelowAvatar = 24;

// The rail's button lit for a route: the library's also for the album and
// playlist pages, which are opened from it.
bool litFor(Route::Kind shown, std::initializer_list<Route::Kind> kinds)
{
    return std::find(kinds.begin(), kinds.end(), shown) != kinds.end();
}

}  // namespace

// The strip must stay the first child made. Siblings stack in order of creation and it covers the
// whole rail, so made later it would lie over the buttons and take their clicks. The binding comes
// last because refresh() touches all the tiles.
Rail::Rail(AppState& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      strip_(new DragWindow(this)),
      logo_(new shell::LogoBtn(this)),
      home_(new shell::NavBtn(QStringLiteral("home"), this)),
      discover_(new shell::NavBtn(QStringLiteral("compass"), this)),
      library_(new shell::NavBtn(QStringLiteral("library"), this)),
      search_(new shell::NavBtn(QStringLiteral("search"), this)),
      settings_(new shell::NavBtn(QStringLiteral("gear"), this)),
      avatar_(new shell::Avatar(this)),
      binding_(new StateBinding(this, app, StateArea::navigation | StateArea::sources | StateArea::accounts,
                                [this] { refresh(); }))
{
    setObjectName(QStringLiteral("rail"));
    setAttribute(Qt::WA_NoSystemBackground);
    logo_->setOnTap([] { sys::openExternal(projectPage().toString()); });
    home_->setOnTap([this] { app_.goTab(AppState::kHomeTab); });
    discover_->setOnTap([this] { app_.goTab(AppState::kDiscoverTab); });
    library_->setOnTap([this] { app_.go(Route::library(QStringLiteral("albums")).text()); });
    search_->setOnTap([this] { app_.go(Route::search().text()); });
    settings_->setOnTap([this] { app_.go(Route::settings().text()); });
    // The panel stands beside the face, not the room left for the badge.
    avatar_->setOnTap([this] { source_switcher::showSourceSwitcher(avatar_, app_, avatar_->face().toRect()); });
    avatar_->setOnSecondaryTap(
        [this](QPoint) { source_switcher::showSourceSwitcher(avatar_, app_, avatar_->face().toRect()); });
    // Labels, visibility, avatar and positions are all set by refresh(), so one run is needed
    // before the rail first shows.
    binding_->refreshNow();
}

QUrl Rail::projectPage() { return telemetry::projectPage(telemetry::updateSettings()); }

QList<shell::NavBtn*> Rail::buttons() const
{
    // isHidden() is used because isVisible() is false for every child while the window itself is
    // not shown.
    QList<shell::NavBtn*> shown;
    for (shell::NavBtn* button : {home_, discover_, library_, search_, settings_})
        if (!button->isHidden()) shown << button;
    return shown;
}

// Finds hidden buttons too; null when no button has that icon.
shell::NavBtn* Rail::button(const QString& icon) const
{
    for (shell::NavBtn* button : {home_, discover_, library_, search_, settings_})
        if (button->icon() == icon) return button;
    return nullptr;
}

void Rail::refresh()
{
    const AppLocalizations& l = l10n::L();
    using Kind = Route::Kind;
    const Kind shown = Route::parse(app_.path()).kind();
    home_->setVisible(app_.hasHome());
    discover_->setVisible(app_.hasDiscover());
    home_->setState(l.navHome(), shown == Kind::home);
    discover_->setState(l.navDiscover(), shown == Kind::discover);
    library_->setState(l.navLibrary(),
                       litFor(shown, {Kind::library, Kind::album, Kind::remoteAlbum, Kind::remotePlaylist}));
    search_->setState(l.navSearch(), shown == Kind::search);
    settings_->setState(l.navSettings(), shown == Kind::settings);

    const QString id = app_.sourceId();
    // A null source stands for the local library and also for an id with no running source. Both
    // show the local name and icon and no account picture.
    const std::shared_ptr<Source> source = id == QLatin1String("local") ? nullptr : plugin_ui::runningSource(app_, id);
    QString avatarUrl;
    if (source) {
        // With no account for the id the URL stays empty, and the avatar falls back to the source
        // icon.
        const auto account = app_.accounts().constFind(id);
        if (account != app_.accounts().constEnd()) avatarUrl = account->imageUrl;
    }
    const QString title = source ? plugin_ui::sourceName(*source) : l.sourceLocal();
    avatar_->setTooltip(l.sourceMusicSource());
    avatar_->setState(sourceIconSpec(app_, source ? id : QStringLiteral("local"), title), avatarUrl);
    relayout();
}

void Rail::relayout()
{
    strip_->setGeometry(rect());
    const auto centred = [this](QWidget* widget, int y) { widget->move((width() - widget->width()) / 2, y); };
    // The upper group runs down from the top: the 40 px logo at 92, the first button at 92 + 40 +
    // 36 = 168, the next at 168 + 48 + 8 = 224. Hidden buttons take no room, so those below move
    // up.
    int y = kLogoTop;
    centred(logo_, y);
    y += logo_->height() + kAfterLogo;
    for (shell::NavBtn* button : {home_, discover_, library_, search_}) {
        if (button->isHidden()) continue;
        centred(button, y);
        y += button->height() + kButtonGap;
    }
    // The lower group hangs from the bottom edge: at a height of 800 the face starts at 736, the
    // avatar widget at 732 and the settings button at 676.
    const int faceTop = height() - kBelowAvatar - int(shell::Avatar::kFace);
    centred(avatar_, faceTop - int(shell::Avatar::kOverhang));
    centred(settings_, faceTop - kAboveAvatar - settings_->height());
}

void Rail::resizeEvent(QResizeEvent*) { relayout(); }
