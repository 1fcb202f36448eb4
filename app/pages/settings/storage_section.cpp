/*
 * Shows how much the API, audio and image caches hold, as a total, a segmented bar and a legend,
 * with a button that clears them. _measure() fetches the sizes asynchronously and stores them, and
 * refresh() then turns them into bar targets, button state and geometry. _clear() asks for
 * confirmation, empties the caches, reports the amount and measures again. The legend wraps with
 * the width, so the height and the button's position both depend on legendLines() and have to use
 * the same arithmetic.
 */
#include "pages/settings/storage_section.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "cache/image_cache.h"
#include "core/async.h"
#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/settings/theme_settings_tokens.h"
#include "state/app_state.h"
#include "ui/action_dialogs.h"
#include "ui/buttons.h"
#include "ui/state_binding.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace settings {

namespace {

constexpr double kGiB = 1'073'741'824.0;
constexpr double kMiB = 1'048'576.0;

constexpr int kPadding = 20;
constexpr int kSummaryHeight = 34;
// The vertical positions build on each other: the bar starts at 20 + 34 + 20 = 74 and the legend
// at 74 + 10 + 15 = 99.
constexpr int kBarTop = kPadding + kSummaryHeight + 20;
constexpr int kBarHeight = 10;
constexpr int kLegendTop = kBarTop + kBarHeight + 15;
constexpr int kLegendLine = 16;
constexpr int kLegendLineGap = 8;
constexpr int kLegendGap = 16;
constexpr int kButtonGap = 16;
constexpr double kStorageDot = 10;
constexpr double kStorageDotGap = 6;

theme::TextStyle totalStyle() { return theme::ts(28, theme::Ts().w(800).tnum().c(theme::settings::total)); }
theme::TextStyle limitStyle() { return theme::ts(13, theme::Ts().w(500).c(theme::settings::hint)); }
theme::TextStyle legendStyle() { return theme::ts(12, theme::Ts().w(500).c(theme::settings::hint)); }

}  // namespace

QString _mb(qint64 bytes)
{
    const double x = double(bytes);
    if (x / kGiB >= 1) return QString::number(x / kGiB, 'f', 1) + QStringLiteral(" GB");
    const double m = x / kMiB;
    if (m >= 10) return QString::number(std::round(m), 'f', 0) + QStringLiteral(" MB");
    return QString::number(m, 'f', 1) + QStringLiteral(" MB");
}

Storage::Storage(AppState& app, QWidget* parent) : QWidget(parent), app_(app)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The segments start at width 0, so they grow from nothing when the first sizes arrive.
    for (auto& width : widths_) width = std::make_unique<motion::AnimatedValue<double>>(this, 0.0);
    button_ = new Btn(QString(), BtnSize::m, BtnKind::secondary, this);
    button_->setOnTap([this] { async::start(_clear(), QStringLiteral("storage: ")); });
    // Gives the button its label and place before the first measurement is in. Until then the
    // total reads as a dash and the legend counts the missing sizes as 0.
    refresh();
    // Only for the texts of a new language: the sizes are measured when the
    // section is made and after a clearing, not on changes of the state.
    new StateBinding(this, app_, StateArea::settings, [this] { refresh(); });
    async::start(_measure(), QStringLiteral("storage: "));
}

// The full bar stands for the three limits added together. They are read at each call, so a
// changed limit counts from the next refresh or paint.
qint64 Storage::scale() const { return ImageDiskCache::instance().maxBytes() + app_.audioCacheMaxBytes() + kApiLimit; }

std::array<double, 3> Storage::fractions() const
{
    return fractionsOf(api_.value_or(0), audio_.value_or(0), images_.value_or(0), scale());
}

// Turns sizes into shares of the bar. Shares up to kMinFraction become 0 before the sum is taken,
// so they take no room from the others.
std::array<double, 3> Storage::fractionsOf(qint64 api, qint64 audio, qint64 images, qint64 scale)
{
    // At least 1, so a scale of 0 does not divide by zero.
    const double whole = double(std::max<qint64>(1, scale));
    std::array<double, 3> shares{double(api) / whole, double(audio) / whole, double(images) / whole};
    double sum = 0;
    for (double& share : shares) {
        if (share <= kMinFraction) share = 0;
        sum += share;
    }
    // Contents above the limits are scaled down to fill the bar exactly while keeping their
    // proportions: 0.6, 0.6 and 0.3 add up to 1.5 and become 0.4, 0.4 and 0.2.
    if (sum > 1)
        for (double& share : shares) share /= sum;
    for (double& share : shares) share = std::clamp(share, 0.0, 1.0);
    return shares;
}

QCoro::Task<void> Storage::_measure()
{
    const lifetime::Guard alive(this);
    QCoro::Task<AppState::CacheSizes> ask = app_.cacheSizes();
    const AppState::CacheSizes sizes = co_await std::move(ask);
    // The section can be destroyed while the sizes are being read, so the guard is awaited before
    // any member is written.
    co_await alive;
    api_ = sizes.api;
    images_ = sizes.images;
    audio_ = sizes.audio;
    refresh();
}

QCoro::Task<void> Storage::_clear()
{
    const lifetime::Guard alive(this);
    // Taken once before the dialog, so the question and the later toast name the same amount even
    // if a measurement ends in between.
    const qint64 before = total();
    const AppLocalizations& l = l10n::L();
    const QString action = l.actionClear();
    const QString message = l.storageClearMessage();
    const QString title = l.storageClearTitle(_mb(before));
    QCoro::Task<bool> ask = common::confirmAction(this, action, QStringLiteral("close"), message, title);
    const bool confirmed = co_await std::move(ask);
    // A refusal ends here, before any member is touched.
    if (!confirmed) co_return;
    co_await alive;
    // Keeps the button disabled and labelled as clearing until the work is done, so a second run
    // cannot be started from it.
    clearing_ = true;
    refresh();
    QCoro::Task<void> clear = app_.clearCache();
    co_await std::move(clear);
    co_await alive;
    // The window's table: the page may have changed language meanwhile.
    misc::showToast(l10n::L().storageCleared(_mb(before)));
    clearing_ = false;
    refresh();
    // The old sizes stay in place until this measurement replaces them, and the bar then moves
    // from its present widths to the new ones.
    QCoro::Task<void> measure = _measure();
    co_await std::move(measure);
}

void Storage::refresh()
{
    const AppLocalizations& l = l10n::L();
    button_->setLabel(clearing_ ? l.storageClearing() : l.storageClearCache());
    button_->setEnabled(!clearing_ && total() > 0);
    const std::array<double, 3> shares = fractions();
    for (size_t i = 0; i < shares.size(); ++i)
        widths_[i]->animateTo(shares[i], theme::settings::barMs, motion::Curve::easeOutQuart());
    // Comes after the new label, because the button takes its size from it. Changed sizes can also
    // wrap the legend differently, which moves the button and alters the height.
    layoutButton();
    updateGeometry();
    update();
}

QString Storage::totalText() const { return api_ ? _mb(total()) : QStringLiteral("—"); }

QList<Storage::LegendEntry> Storage::legend() const
{
    const AppLocalizations& l = l10n::L();
    return {{theme::settings::apiSegment, l.storageApi(_mb(api_.value_or(0)))},
            {theme::settings::audioSegment, l.storageAudio(_mb(audio_.value_or(0)))},
            {theme::settings::imageSegment, l.storageImage(_mb(images_.value_or(0)))}};
}

QStringList Storage::legendTexts() const
{
    QStringList texts;
    for (const LegendEntry& entry : legend()) texts << entry.text;
    return texts;
}

// Measures and draws with the same arithmetic. Without a painter it only returns the width, so a
// text of 80 px gives 10 + 6 + 80 = 96.
double Storage::_legend(QPainter* painter, QPointF topLeft, const QColor& colour, const QString& text)
{
    const theme::TextStyle style = legendStyle();
    const QFontMetricsF metrics(style.font);
    const double width = kStorageDot + kStorageDotGap + metrics.horizontalAdvance(text);
    if (!painter) return width;
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawEllipse(QRectF(topLeft.x(), topLeft.y() + (kLegendLine - kStorageDot) / 2, kStorageDot, kStorageDot));
    painter->setFont(style.font);
    painter->setPen(style.color);
    painter->drawText(QRectF(topLeft.x() + kStorageDot + kStorageDotGap, topLeft.y(), width, kLegendLine),
                      Qt::AlignLeft | Qt::AlignVCenter, text);
    return width;
}

QList<QList<Storage::LegendEntry>> Storage::legendLines(double width) const
{
    // Starts with one empty line, so last() is valid from the beginning.
    QList<QList<LegendEntry>> lines{{}};
    double x = 0;
    for (const LegendEntry& entry : legend()) {
        const double w = _legend(nullptr, {}, entry.colour, entry.text);
        // An entry wider than the whole width still goes on an empty line, so no line stays blank.
        // With a width of 300 and entries of 120, 130 and 110, the second ends at 120 + 16 + 130 =
        // 266 and fits; the third would end at 392 and starts a new line.
        if (!lines.last().isEmpty() && x + kLegendGap + w > width) {
            lines.append(QList<LegendEntry>());
            x = 0;
        }
        x += (lines.last().isEmpty() ? 0 : kLegendGap) + w;
        lines.last().append(entry);
    }
    return lines;
}

int Storage::heightForWidth(int width) const
{
    const int lines = int(legendLines(std::max(1, width)).size());
    // Gaps lie only between lines: two lines take 2 * 16 + 8 = 40 px. layoutButton() repeats this
    // sum and has to be changed with it.
    const int legendHeight = lines * kLegendLine + (lines - 1) * kLegendLineGap;
    return kLegendTop + legendHeight + kButtonGap + button_->sizeHint().height() + kPadding;
}

QSize Storage::sizeHint() const { return {464, heightForWidth(464)}; }

void Storage::layoutButton()
{
    const int lines = int(legendLines(std::max(1, width())).size());
    button_->resize(button_->sizeHint());
    button_->move(0, kLegendTop + lines * kLegendLine + (lines - 1) * kLegendLineGap + kButtonGap);
}

void Storage::resizeEvent(QResizeEvent*)
{
    layoutButton();
    // A new width can change the number of legend lines. The layout is asked again only when the
    // height does not match, so a settled size causes no further round.
    if (height() != heightForWidth(width())) updateGeometry();
}

void Storage::paintEvent(QPaintEvent*)
{
    if (width() < 2) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The total and the limit share a baseline.
    const theme::TextStyle big = totalStyle();
    const QFontMetricsF bigMetrics(big.font);
    const double baseline = kPadding + bigMetrics.ascent();
    p.setPen(big.color);
    const QString totalShown = totalText();
    theme::drawTabular(p, QPointF(0, baseline), big.font, totalShown);
    const double afterTotal = theme::tabularWidth(big.font, totalShown) + 10;
    const theme::TextStyle small = limitStyle();
    p.setFont(small.font);
    p.setPen(small.color);
    p.drawText(QPointF(afterTotal, baseline), l10n::L().storageLimit(_mb(scale())));

    const QRectF bar(0, kBarTop, width(), kBarHeight);
    QPainterPath track;
    track.addRoundedRect(bar, theme::settings::barRadius, theme::settings::barRadius);
    p.fillPath(track, theme::settings::barTrack);
    p.save();
    // The segments are plain rectangles, and the clip gives the bar's ends their rounding. The
    // restore below lifts it again so that the legend is not cut off.
    p.setClipPath(track);
    const QColor colours[3] = {theme::settings::apiSegment, theme::settings::audioSegment,
                               theme::settings::imageSegment};
    double x = 0;
    for (size_t i = 0; i < widths_.size(); ++i) {
        // Each segment starts where the one before it ends, so they stay joined while their widths
        // move. A share of 0.25 on a 400 px bar is 100 px.
        const double w = std::clamp(widths_[i]->value(), 0.0, 1.0) * bar.width();
        if (w <= 0) continue;
        p.fillRect(QRectF(x, bar.top(), w, bar.height()), colours[i]);
        x += w;
    }
    p.restore();

    double y = kLegendTop;
    for (const QList<LegendEntry>& line : legendLines(width())) {
        double lx = 0;
        // Advances by the same widths and gap that legendLines() used for wrapping, so the drawn
        // entries stay within the lines it chose.
        for (const LegendEntry& entry : line) lx += _legend(&p, QPointF(lx, y), entry.colour, entry.text) + kLegendGap;
        y += kLegendLine + kLegendLineGap;
    }
}

}  // namespace settings
