/*
 * Builds a scrolling column of up to three sections (recent queries, recent results, hot searches)
 * and replaces the whole column whenever its data changes. A state change runs refresh(), which
 * rebuilds at once from the history and the hot searches already held, then asks the source again;
 * loadHot() rebuilds once more only if the answer differs. Taps on tags and hot rows go out
 * through onWord_, while result rows act on the app state directly. Since a tap can lead to the
 * replacement of the column that holds it, the old one is deleted later, not on the spot.
 */
#include "pages/search/search_idle.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "core/async.h"
#include "core/lifetime.h"
#include "l10n/app_localizations.h"
#include "pages/search/theme_search_tokens.h"
#include "pages/search/wrap_box.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "ui/icons.h"
#include "ui/no_bars.h"
#include "ui/squircle.h"
#include "ui/state_binding.h"
#include "ui/tag_badge.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace search_idle {

namespace {

using theme::Ts;

// The rows' hover fills reach this far past the text edges. The column's side margin is smaller by
// this much, and inset parts add it back: 40 - 8 + 8 = 40. Rows are not inset, but their own
// kInset of 8 puts their content on the same edge.
constexpr int kBleed = 8;
constexpr double kTagGap = 8;
constexpr double kColumnGap = 20;
constexpr double kSubGap = 3;
constexpr double kGlyph = 16;
// Half of the 44 px picture, so an artist's picture is rounded as far as its side allows.
constexpr double kArtistRadius = 22;

theme::TextStyle titleStyle() { return theme::ts(18, Ts().w(700).f(theme::F::semi)); }
theme::TextStyle linkStyle() { return theme::ts(13, Ts().w(700).f(theme::F::semi)); }
theme::TextStyle rowTitleStyle() { return theme::ts(15, Ts().w(700).f(theme::F::semi)); }
theme::TextStyle subStyle() { return theme::ts(13, Ts().w(500).c(theme::search::names)); }
theme::TextStyle rankStyle() { return theme::ts(13, Ts().w(700).tnum()); }

double lineHeight(const theme::TextStyle& style) { return QFontMetricsF(style.font).height(); }

// The title over the sub line, centred in the height, from the left edge.
void paintTwoLines(QPainter& painter, const QString& title, const QString& sub, double left, double width,
                   double height)
{
    const theme::TextStyle top = rowTitleStyle();
    const theme::TextStyle below = subStyle();
    // An empty sub line takes neither height nor gap, which leaves the title alone in the middle.
    // With lines of 20 and 16 px in a height of 60, total is 20 + 3 + 16 = 39 and the title starts
    // at 10.5.
    const double total = lineHeight(top) + (sub.isEmpty() ? 0 : kSubGap + lineHeight(below));
    const double y = (height - total) / 2;
    // A narrow row can leave zero or negative space between picture and badge; the text rectangles
    // stay at least 1 px wide.
    const double room = std::max(1.0, width);
    theme::Tx(title, top).paint(painter, QRectF(left, y, room, lineHeight(top)));
    if (!sub.isEmpty())
        theme::Tx(sub, below).paint(painter, QRectF(left, y + lineHeight(top) + kSubGap, room, lineHeight(below)));
}

// At rest the colour is fully transparent, which lets the rows skip painting their face by testing
// its alpha.
StateColors rowColors() { return {.rest = theme::colors::clear, .hover = theme::search::rowFill}; }

}  // namespace

// The texts are those of the app's tabs. For a kind not listed here the result is nullopt, and
// HitRow then makes no badge.
std::optional<QString> kindLabel(const QString& kind)
{
    const AppLocalizations& l = AppLocalizations::of();
    if (kind == QLatin1String("track")) return l.tabSongs();
    if (kind == QLatin1String("album")) return l.tabAlbums();
    if (kind == QLatin1String("artist")) return l.tabArtistSearch();
    if (kind == QLatin1String("playlist")) return l.tabPlaylists();
    return std::nullopt;
}

// ---- Title ------------------------------------------------------------------

Title::Title(QString title, std::optional<QString> link, std::function<void()> onLink, QWidget* parent)
    : QWidget(parent), title_(std::move(title))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!link) return;
    link_ = new Tap(this);
    link_->setObjectName(QStringLiteral("heading_link"));
    link_->setAccessibleName(*link);
    const QString text = *link;
    // The builder keeps its own copy of the text, as it runs on later paints, long after the
    // constructor's arguments are gone.
    link_->setBuilder([text](QPainter& painter, const QRectF& rect, bool hovered, bool) {
        const theme::TextStyle style = linkStyle();
        painter.setFont(style.font);
        painter.setPen(hovered ? theme::search::linkHover : theme::search::link);
        painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, text);
    });
    link_->setOnTap(std::move(onLink));
    const QFontMetricsF metrics(linkStyle().font);
    // Rounded up so that the last glyph is not cut: an advance of 31.2 gives a width of 32. The
    // size is fixed here, so resizeEvent() only has to move the link.
    link_->setFixedSize(int(std::ceil(metrics.horizontalAdvance(text))), kHeight);
}

void Title::resizeEvent(QResizeEvent*)
{
    if (link_) link_->move(width() - link_->width(), 0);
}

void Title::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The title ends 8 px before the link, or at the right edge when there is none.
    const double room = width() - (link_ ? link_->width() + kBleed : 0);
    const theme::TextStyle style = titleStyle();
    theme::Tx(title_, style)
        .paint(painter, QRectF(0, (kHeight - lineHeight(style)) / 2, std::max(1.0, room), lineHeight(style)));
}

// ---- HitRow -----------------------------------------------------------------

HitRow::HitRow(AppState& app, SearchHit hit, std::optional<QString> label, QWidget* parent)
    : Tap(parent), app_(app), hit_(std::move(hit)), cover_(this), fill_(this, rowColors(), theme::search::idleRowFillMs)
{
    cover_.setUrl(hit_.cover);
    if (label) badge_ = new UiBadge(*label, false, this);
    remove_ = new Tap(this);
    remove_->setObjectName(QStringLiteral("remove_hit"));
    remove_->setTooltip(AppLocalizations::of(this).searchRemoveHistory());
    remove_->setBuilder([](QPainter& painter, const QRectF& rect, bool hovered, bool) {
        Ico(QStringLiteral("close"), kRemove, hovered ? theme::search::linkHover : theme::search::link)
            .paintCentered(painter, rect);
    });
    remove_->setOnTap([this] { app_.forgetHit(hit_); });
    // Hidden until onStatesChanged() sees the pointer; the layout and the painting both test its
    // visibility to decide whether to keep room for it.
    remove_->hide();
    setOnTap([this] { open(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The face is painted 60 px high in a widget of 64, so the last 4 px form the space to the
    // next row.
    setFixedHeight(kHeight + kMargin);
}

QSize HitRow::sizeHint() const { return QSize(300, kHeight + kMargin); }

// Works on copies of the hit and the app reference, because rememberHit() changes the history this
// row was built from and the row may be on its way out afterwards. A hit that carries a track is
// played; one without opens the page named by its kind, source and id.
void HitRow::open()
{
    AppState& app = app_;
    const SearchHit hit = hit_;
    app.rememberHit(hit);
    if (!hit.track)
        app.go(Route::remoteNamed(hit.kind, hit.source, hit.id).text());
    else
        app.playTrack(data::Track::of(*hit.track));
}

void HitRow::onStatesChanged()
{
    fill_.follow({.hovered = hovered()});
    // The button is a widget of its own on top of the row, so its pointer state counts too;
    // otherwise the button could vanish just as the pointer reaches it.
    const bool show = pointerInside() || remove_->pointerInside();
    if (remove_->isVisible() != show) {
        remove_->setVisible(show);
        // Showing or hiding the button does not resize the row, so the layout is run by hand to
        // shift the badge. The null event is fine as resizeEvent() does not use it.
        resizeEvent(nullptr);
    }
    Tap::onStatesChanged();
}

void HitRow::resizeEvent(QResizeEvent*)
{
    // Places the parts from the right edge inwards. In a row 300 px wide, right starts at 292; a
    // visible button takes 276 to 292 and moves right to 264, so a badge 40 px wide sits at 224.
    // With the button hidden the same badge sits at 252.
    double right = width() - kInset;
    if (remove_->isVisible()) {
        remove_->setGeometry(int(right - kRemove), int((kHeight - kRemove) / 2), int(kRemove), int(kRemove));
        right -= kRemove + kGap;
    }
    if (badge_) {
        const QSize size = badge_->sizeHint();
        badge_->setGeometry(int(right - size.width()), (kHeight - size.height()) / 2, size.width(), size.height());
    }
    update();
}

void HitRow::paintContent(QPainter& painter, const QRectF&, bool, bool)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face(0, 0, width(), kHeight);
    if (fill_.value().alpha() > 0) theme::squircle(theme::search::rowRadius).fill(fill_.value()).paint(painter, face);
    const bool artist = hit_.kind == QLatin1String("artist");
    const double radius = artist ? kArtistRadius : theme::search::coverRadius;
    const QRectF picture(kInset, (kHeight - kPicture) / 2, kPicture, kPicture);
    if (!hit_.cover.isEmpty()) {
        cover_.paint(painter, picture, radius);
    } else {
        theme::squircle(radius).fill(theme::search::tileFill).paint(painter, picture);
        Ico(artist ? QStringLiteral("user") : QStringLiteral("music"), kGlyph, theme::search::tileGlyph)
            .paintCentered(painter, picture);
    }
    const double left = picture.right() + kGap;
    double right = width() - kInset;
    if (remove_->isVisible()) right -= kRemove + kGap;
    // The badge's left edge already includes the shift for the button, so this replaces the value
    // above instead of subtracting again. With the badge at 224 the text runs from 64 (8 + 44 +
    // 12) to 212.
    if (badge_) right = badge_->geometry().left() - kGap;
    paintTwoLines(painter, hit_.title, hit_.sub, left, right - left, kHeight);
}

// ---- HotRow -----------------------------------------------------------------

HotRow::HotRow(int index, HotSearch hot, std::function<void()> onTap, QWidget* parent)
    : Tap(parent), index_(index), hot_(std::move(hot)), fill_(this, rowColors(), theme::search::idleRowFillMs)
{
    setOnTap(std::move(onTap));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight + kMargin);
}

QSize HotRow::sizeHint() const { return QSize(300, kHeight + kMargin); }

// The index counts from 0, so ranks 1 to 3 get the bright colour.
QColor HotRow::rankColor() const { return index_ < 3 ? theme::search::rankTop : theme::search::rank; }

void HotRow::onStatesChanged()
{
    fill_.follow({.hovered = hovered()});
    Tap::onStatesChanged();
}

void HotRow::paintContent(QPainter& painter, const QRectF&, bool, bool)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face(0, 0, width(), kHeight);
    if (fill_.value().alpha() > 0) theme::squircle(theme::search::rowRadius).fill(fill_.value()).paint(painter, face);
    const theme::TextStyle style = rankStyle();
    const QString rankText = QString::number(rank());
    const QFontMetricsF metrics(style.font);
    const double width = theme::tabularWidth(style.font, rankText);
    painter.setPen(rankColor());
    // The number is centred in its 36 px box by its tabular width, and the ascent is added because
    // the point given is on the baseline. A number 8 px wide starts at 8 + (36 - 8) / 2 = 22, and
    // the word starts at 48 whatever the number's width.
    theme::drawTabular(painter,
                       QPointF(kInset + (kRankBox - width) / 2, (kHeight - metrics.height()) / 2 + metrics.ascent()),
                       style.font, rankText);
    const double left = kInset + kRankBox + kRankGap;
    paintTwoLines(painter, hot_.word, hot_.hint, left, this->width() - kInset - left, kHeight);
}

}  // namespace search_idle

using namespace search_idle;

SearchIdle::SearchIdle(AppState& app, QString source, std::function<void(const QString&)> onWord, QWidget* parent)
    : QWidget(parent), app_(app), source_(std::move(source)), onWord_(std::move(onWord)), scroll_(new QScrollArea(this))
{
    setObjectName(QStringLiteral("search_idle"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    theme::NoBars::apply(scroll_);
    binding_ = new StateBinding(this, app_, StateArea::searchHistory | StateArea::sources | StateArea::settings,
                                [this] { refresh(); });
    // Makes the first column; scroll_ has to exist by now, since build() puts the column into it.
    binding_->refreshNow();
}

SearchIdle::~SearchIdle() = default;

QWidget* SearchIdle::content() const { return scroll_->widget(); }

// The scroll area is in no layout, so it is stretched over the widget here.
void SearchIdle::resizeEvent(QResizeEvent*) { scroll_->setGeometry(rect()); }

void SearchIdle::refresh()
{
    // Building comes first so that a history change shows without waiting for the source; the hot
    // searches from the last answer stay in place meanwhile.
    build();
    async::start(loadHot(), QStringLiteral("search: "));
}

QCoro::Task<void> SearchIdle::loadHot()
{
    const lifetime::Guard alive(this);
    ++hotRequests_;
    QCoro::Task<QList<HotSearch>> load = app_.hotSearches(source_);
    const QList<HotSearch> hot = co_await std::move(load);
    // The widget can be deleted while the load is pending, so the guard is awaited before any
    // member is touched again.
    co_await alive;
    // An unchanged answer keeps the current column, which spares the widgets under the pointer a
    // needless replacement.
    if (hot == hot_) co_return;
    hot_ = hot;
    build();
}

void SearchIdle::build()
{
    const AppLocalizations& l = AppLocalizations::of(this);
    const QStringList& queries = app_.searchQueries();
    const QList<SearchHit>& hits = app_.searchHits();
    const bool history = !queries.isEmpty() || !hits.isEmpty();

    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(kSide - kBleed, kTop, kSide - kBleed, kBottom);
    layout->setSpacing(0);
    // Wraps a part in a box with the 8 px side space that rows have built in, so headings and tags
    // line up with the rows' content.
    const auto inset = [layout](QWidget* part) {
        auto* box = new QWidget;
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(kBleed, 0, kBleed, 0);
        boxLayout->addWidget(part);
        layout->addWidget(box);
    };

    if (!queries.isEmpty()) {
        inset(new Title(l.searchRecent(), l.actionClearShort(), [this] { app_.clearSearchQueries(); }));
        layout->addSpacing(14);
        inset(tagsView(queries));
        layout->addSpacing(36);
    }
    if (!hits.isEmpty()) {
        inset(new Title(l.searchRecentResults()));
        layout->addSpacing(10);
        layout->addWidget(hitsView(hits));
        layout->addSpacing(32);
    }
    // Empty until the first answer arrives, so the section is left out of the first build and
    // added by the one in loadHot().
    if (!hot_.isEmpty()) {
        inset(new Title(l.searchHot()));
        layout->addSpacing(14);
        const QList<HotSearch> first = hot_.mid(0, kMaxHot);
        if (history) {
            QStringList words;
            for (const HotSearch& hot : first) words << hot.word;
            inset(tagsView(words));
        } else {
            layout->addWidget(hotListView(first));
        }
    }
    // Takes up the spare height when the sections are shorter than the view, so they stay at the
    // top.
    layout->addStretch(1);

    // The old column may hold the row whose tap led here.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // setWidget() would delete a widget still in place immediately, so the old column has to be
    // taken out before this call.
    scroll_->setWidget(column);
    // The scroll area paints its content's background unless told not to.
    column->setAutoFillBackground(false);
}

QWidget* SearchIdle::tagsView(const QStringList& words)
{
    auto* wrap = new WrapBox(kTagGap, kTagGap);
    for (const QString& word : words) {
        // Each tag holds its own copies of the callback and the word, so the tap does not reach
        // back into this widget, whose column it may cause to be replaced.
        const std::function<void(const QString&)> onWord = onWord_;
        wrap->add(new UiTag(word, [onWord, word] {
            if (onWord) onWord(word);
        }));
    }
    return wrap;
}

QWidget* SearchIdle::columnsView(const QList<QWidget*>& items)
{
    auto* pair = new QWidget;
    auto* layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    // The rows' hover fills stand the full gap apart.
    layout->setSpacing(int(kColumnGap));
    // The left column gets the odd item: 5 items split into 3 and 2, and 10 hot searches into
    // ranks 1 to 5 and 6 to 10. A single item still leaves an empty right column, so rows are half
    // the width in every case.
    const qsizetype firstCount = (items.size() + 1) / 2;
    for (int part = 0; part < 2; ++part) {
        auto* column = new QWidget;
        column->setObjectName(part == 0 ? QStringLiteral("left_column") : QStringLiteral("right_column"));
        auto* columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->setSpacing(0);
        const qsizetype from = part == 0 ? 0 : firstCount;
        const qsizetype to = part == 0 ? firstCount : items.size();
        for (qsizetype i = from; i < to; ++i) columnLayout->addWidget(items[i]);
        columnLayout->addStretch(1);
        layout->addWidget(column, 1, Qt::AlignTop);
    }
    return pair;
}

QWidget* SearchIdle::hitsView(const QList<SearchHit>& hits)
{
    QList<QWidget*> rows;
    for (const SearchHit& hit : hits) rows << new HitRow(app_, hit, kindLabel(hit.kind));
    return columnsView(rows);
}

QWidget* SearchIdle::hotListView(const QList<HotSearch>& hot)
{
    QList<QWidget*> rows;
    // The index gives the rank, and columnsView() keeps the order, so the numbers run down the
    // left column and go on in the right.
    for (int i = 0; i < hot.size(); ++i) {
        const std::function<void(const QString&)> onWord = onWord_;
        const QString word = hot[i].word;
        rows << new HotRow(i, hot[i], [onWord, word] {
            if (onWord) onWord(word);
        });
    }
    return columnsView(rows);
}
