/*
 * Paints a page's name and a few lines about its route as plain text. The content comes either
 * from a route, which showRoute() can replace later, or directly from the caller. Both ways fill
 * name_ and details_, the only text paintEvent() reads.
 */
#include "pages/placeholder_page.h"

#include <QPainter>

#include "ui/text.h"
#include "ui/theme_tokens.h"

namespace {

constexpr double kInset = 48;
constexpr double kTitleTop = 56;
constexpr double kLineGap = 8;

// Empty values leave no line. An album route with id 7 gives "album: 7", while other kinds give
// "item: 7".
QStringList detailsOf(const Route& route)
{
    QStringList lines;
    const auto add = [&](const QString& name, const QString& value) {
        if (!value.isEmpty()) lines << name + QStringLiteral(": ") + value;
    };
    add(QStringLiteral("source"), route.sourceId());
    add(route.kind() == Route::Kind::album ? QStringLiteral("album") : QStringLiteral("item"), route.id());
    add(QStringLiteral("tab"), route.tab());
    if (route.kind() == Route::Kind::home) lines << QStringLiteral("home");
    if (route.kind() == Route::Kind::discover) lines << QStringLiteral("discover");
    return lines;
}

}  // namespace

PlaceholderPage::PlaceholderPage(const Route& route, QWidget* parent)
    : QWidget(parent), route_(route), name_(pageName(route.kind())), details_(detailsOf(route))
{
    setObjectName(QStringLiteral("placeholder_page"));
    setFocusPolicy(Qt::StrongFocus);
}

PlaceholderPage::PlaceholderPage(QString name, QStringList details, bool opaque, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), details_(std::move(details)), opaque_(opaque)
{
    setObjectName(QStringLiteral("placeholder_page"));
    setFocusPolicy(Qt::StrongFocus);
    // With this attribute Qt no longer clears the background, so paintEvent() must cover the whole
    // rectangle, as its ink fill does.
    if (opaque_) setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlaceholderPage::showRoute(const Route& route)
{
    // Counted before the comparison, so being told the same route again still adds one.
    ++routesShown_;
    if (route == route_) return;
    route_ = route;
    name_ = pageName(route.kind());
    details_ = detailsOf(route);
    update();
}

void PlaceholderPage::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (opaque_) painter.fillRect(rect(), theme::colors::ink);
    // A 600 px page leaves 504 for text; the minimum of 1 keeps the width positive on a page
    // narrower than both insets.
    const double width = std::max(1.0, this->width() - 2 * kInset);
    double y = kTitleTop;
    const theme::Tx title(name_, theme::ts(28, theme::Ts().w(800).f(theme::F::wide).c(theme::colors::text3)));
    title.paint(painter, QRectF(kInset, y, width, title.lineHeight()));
    // With a title line of 34 px, the first detail starts at 56 + 34 + 8 = 98.
    y += title.lineHeight() + kLineGap;
    for (const QString& line : details_) {
        const theme::Tx detail(line, theme::ts(14, theme::Ts().w(500).c(theme::colors::text3)));
        detail.paint(painter, QRectF(kInset, y, width, detail.lineHeight()));
        y += detail.lineHeight() + kLineGap;
    }
}
