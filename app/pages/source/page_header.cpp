/*
 * Paints the heading at the top of a source's pages and sets its own height from the texts it
 * shows. refresh() chooses the texts, then dateRect() and headlineRect() stack them, and both
 * sizeHint() and painting read those rectangles. The texts must therefore be set before the height
 * is taken.
 */
#include "pages/source/page_header.h"

#include <QPainter>
#include <cmath>

#include "l10n/formatting.h"
#include "l10n/greeting.h"
#include "l10n/l10n.h"
#include "pages/source/theme_source_tokens.h"
#include "state/app_state.h"
#include "ui/state_binding.h"
#include "ui/text.h"

namespace remote {

QString greet(const QDateTime& now, const AppLocalizations& table) { return l10n::greeting(now.time(), table); }

QString greetingLine(const QString& greeting, const QString& name, const l10n::Locale& locale)
{
    if (name.isEmpty()) return greeting;
    const QString language = locale.canonicalLanguage();
    const QString separator = language == u"zh" || language == u"ja" ? QStringLiteral("\uFF0C") : QStringLiteral(", ");
    return greeting + separator + name;
}

}  // namespace remote

namespace {

theme::Tx pageHeaderDate(const QString& text)
{
    return theme::tx(text, PageHeader::kDateSize, theme::Ts().w(700).c(theme::source_head::date));
}

theme::Tx pageHeaderHeadline(const QString& text)
{
    return theme::tx(text, PageHeader::kTitleSize, theme::Ts().w(900).f(theme::F::wide));
}

}  // namespace

PageHeader::PageHeader(AppState& app, QString sourceId, bool home, QString title, QWidget* parent)
    : QWidget(parent), app_(app), sourceId_(std::move(sourceId)), home_(home), title_(std::move(title))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The account's name and the language change what the home page's heading says.
    binding_ = new StateBinding(this, app_, StateArea::accounts | StateArea::settings, [this] { refresh(); });
    binding_->refreshNow();
}

// One clock shared by all headers, returned by reference so that a caller can replace it. A header
// picks up the change at its next refresh().
std::function<QDateTime()>& PageHeader::clock()
{
    static std::function<QDateTime()> now;
    return now;
}

void PageHeader::refresh()
{
    if (home_) {
        const QDateTime now = clock() ? clock()() : QDateTime::currentDateTime();
        const l10n::Locale& locale = l10n::currentLocale();
        date_ = l10n::formatHomeDate(now, locale);
        const auto account = app_.accounts().constFind(sourceId_);
        // Without an account for this source the name stays empty, and the greeting stands alone.
        const QString name = account != app_.accounts().cend() ? account->name : QString();
        headline_ = remote::greetingLine(remote::greet(now, l10n::L()), name, locale);
    } else {
        date_.clear();
        headline_ = title_;
    }
    setAccessibleName(headline_);
    // Taken after both texts are set, since the presence of a date moves the headline down.
    setFixedHeight(sizeHint().height());
    update();
}

QRectF PageHeader::dateRect() const
{
    if (date_.isEmpty()) return {};
    // The width is kept at 1 or more because headlineRect() takes an empty rectangle to mean "no
    // date". At width 0 the headline would otherwise jump to the top and the height would come out
    // too small.
    return QRectF(0, kTop, std::max(1, width()), pageHeaderDate(date_).lineHeight());
}

QRectF PageHeader::headlineRect() const
{
    const QRectF date = dateRect();
    const double top = date.isEmpty() ? kTop : date.bottom() + kDateGap;
    return QRectF(0, top, std::max(1, width()), pageHeaderHeadline(headline_).lineHeight());
}

QSize PageHeader::sizeHint() const { return QSize(400, int(std::ceil(headlineRect().bottom()))); }

void PageHeader::paintEvent(QPaintEvent*)
{
    if (width() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!date_.isEmpty()) pageHeaderDate(date_).paint(painter, dateRect());
    pageHeaderHeadline(headline_).paint(painter, headlineRect());
}
