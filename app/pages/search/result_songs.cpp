#include "pages/search/result_songs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "l10n/app_localizations.h"
#include "pages/search/theme_search_tokens.h"
#include "state/app_state.h"
#include "ui/cover.h"
#include "ui/heart_small.h"
#include "ui/icons.h"
#include "ui/link_line.h"
#include "ui/links.h"
#include "ui/menu.h"
#include "ui/squircle.h"
#include "ui/state_binding.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_player_tokens.h"
#include "ui/track_menu.h"
#include "ui/track_row.h"

namespace search_results {

namespace {

using theme::Ts;

theme::TextStyle nameStyle() { return theme::ts(15, Ts().w(700).f(theme::F::semi)); }
theme::TextStyle namesStyle() { return theme::ts(13, Ts().w(500).c(theme::search::names)); }
theme::TextStyle digitsStyle() { return theme::ts(13, Ts().w(500).c(theme::search::muted).tnum()); }

constexpr double kNameGap = 3;
constexpr double kOverlayIcon = 16;
constexpr double kUnavailableOpacity = 0.4;

struct SongLayout : RowLayout {
    explicit SongLayout(QWidget* owner) : cover(owner) {}

    bool unavailable = false;
    QRectF coverBox;
    QString name;
    QPointF nameAt;
    LinkLine artists;
    QPointF artistsAt;
    LinkLine album;
    QPointF albumAt;
    QString year;
    QPointF yearAt;
    QRectF heartBox;
    QString duration;
    QPointF durationAt;
    int albumSpans = 0;
    int playSpan = -1;
    int heartSpan = -1;
    mutable CoverArt cover;
};

}  // namespace

const QString SongList::kPlayRoute = QStringLiteral("row:play");
const QString SongList::kLikeRoute = QStringLiteral("row:like");

class SongList::Delegate : public PaintedListDelegate {
public:
    Delegate(AppState& app, PaintedList* list) : app_(app), list_(list) {}

    QList<SongRow> rows;

    int rowCount() const override { return int(rows.size()); }

    bool unavailable(int index) const
    {
        const data::Track& track = rows[index].track;
        return track.track && track.track->unavailable;
    }

    library::SongRowState stateOf(int index) const
    {
        const QString key = rows[index].track.key();
        return {key == currentKey_, liked_.contains(key), playing_};
    }

    void setStates(QString currentKey, QSet<QString> liked, bool playing)
    {
        const QSet<QString> before = std::exchange(liked_, std::move(liked));
        const QString wasCurrent = std::exchange(currentKey_, std::move(currentKey));
        playing_ = playing;
        for (int i = 0; i < rows.size(); ++i) {
            const QString key = rows[i].track.key();
            const bool changed = before.contains(key) != liked_.contains(key);
            if (changed && !cells_.count(i)) cells_.emplace(i, makeCell(i, before.contains(key)));
            if (changed || key == wasCurrent || key == currentKey_ || cells_.count(i)) sync(i);
        }
        list_->viewport()->update();
    }

    void setHovered(int previous, int now)
    {
        hovered_ = now;
        sync(previous);
        sync(now);
    }

    std::unique_ptr<RowLayout> layoutRow(int index, QSizeF size) override
    {
        const data::Track& track = rows[index].track;
        auto layout = std::make_unique<SongLayout>(list_->viewport());
        layout->unavailable = unavailable(index);
        const double width = std::max(1.0, size.width());
        const double height = size.height();
        layout->coverBox = QRectF(kInset, (height - kCover) / 2, kCover, kCover);
        const double textLeft = kInset + kCover + kGap;
        const double durationLeft = width - kTrail - kDurationCell;
        const double heartLeft = durationLeft - kHeartGap - heart_small::kBox;
        const double yearLeft = heartLeft - kYearCell;
        const double free = std::max(0.0, yearLeft - textLeft - kGap);
        const double textWidth = free * 5 / 8;
        const double albumLeft = textLeft + textWidth + kGap;
        // The album's share reaches the year's cell: a cut album keeps the gap before it.
        const double albumWidth = std::max(0.0, free * 3 / 8 - kGap);

        const theme::TextStyle name = nameStyle();
        const QFontMetricsF nameMetrics(name.font);
        layout->artists = LinkLine(links::artistLine(app_, track), namesStyle());
        layout->artists.layout(std::max(1.0, textWidth));
        const double columnTop = (height - nameMetrics.height() - kNameGap - layout->artists.height()) / 2;
        layout->name = nameMetrics.elidedText(track.name, Qt::ElideRight, textWidth);
        layout->nameAt = QPointF(textLeft, columnTop + nameMetrics.ascent());
        layout->artistsAt = QPointF(textLeft, columnTop + nameMetrics.height() + kNameGap);
        layout->links << layout->artists.spans(layout->artistsAt);

        layout->album = LinkLine(links::albumLinks(app_, track), namesStyle());
        layout->album.layout(std::max(1.0, albumWidth));
        layout->albumAt = QPointF(albumLeft, (height - layout->album.height()) / 2);
        layout->albumSpans = int(layout->links.size());
        if (albumWidth > 0) layout->links << layout->album.spans(layout->albumAt);

        const theme::TextStyle digits = digitsStyle();
        const QFontMetricsF digitMetrics(digits.font);
        const double baseline = (height - digitMetrics.height()) / 2 + digitMetrics.ascent();
        if (track.track) {
            if (const std::optional<qint64> year = track.track->album.year()) layout->year = QString::number(*year);
        }
        layout->yearAt = QPointF(yearLeft, baseline);
        layout->heartBox = QRectF(heartLeft, (height - heart_small::kBox) / 2, heart_small::kBox, heart_small::kBox);
        layout->duration = data::fmtTime(double(track.seconds));
        layout->durationAt = QPointF(width - kTrail - theme::tabularWidth(digits.font, layout->duration), baseline);

        // An unavailable song offers no play overlay and no heart.
        if (!layout->unavailable) {
            layout->playSpan = int(layout->links.size());
            layout->links << LinkSpan{layout->coverBox, {kPlayRoute, QString()}, -1};
            layout->heartSpan = int(layout->links.size());
            layout->links << LinkSpan{layout->heartBox, {kLikeRoute, QString()}, -1};
        }
        layout->cover.setUrl(track.imageUrl);
        return layout;
    }

    void paintRow(QPainter& painter, const RowPaint& row) override
    {
        const auto& layout = *static_cast<const SongLayout*>(row.layout);
        const library::SongRowState state = stateOf(row.index);
        if (!cells_.count(row.index) && (row.hovered || state.current)) sync(row.index);
        auto it = cells_.find(row.index);
        TrackRowCell* cell = it == cells_.end() ? nullptr : it->second.get();

        painter.setRenderHint(QPainter::Antialiasing);
        const double fill = cell ? cell->fill.value() : 0;
        if (fill > 0) {
            QColor colour = theme::search::rowFill;
            colour.setAlphaF(float(colour.alphaF() * std::min(1.0, fill)));
            theme::squircle(theme::search::songRadius).fill(colour).paint(painter, QRectF(QPointF(), row.size));
        }
        painter.save();
        if (layout.unavailable) painter.setOpacity(painter.opacity() * kUnavailableOpacity);

        layout.cover.paint(painter, layout.coverBox, theme::search::coverRadius);
        if (row.hovered && !layout.unavailable) {
            theme::squircle(theme::search::coverRadius).fill(theme::search::overlay).paint(painter, layout.coverBox);
            const bool pause = state.current && state.playing;
            Ico(pause ? QStringLiteral("pause") : QStringLiteral("play"), kOverlayIcon, theme::search::overlayIcon)
                .paintCentered(painter, layout.coverBox);
        }

        painter.setFont(nameStyle().font);
        painter.setPen(state.current ? theme::accent : theme::search::title);
        painter.drawText(layout.nameAt, layout.name);

        const int hot = row.hoveredLink;
        const LinkSpan* span = hot >= 0 && hot < layout.links.size() ? &layout.links[hot] : nullptr;
        layout.artists.paint(painter, layout.artistsAt, span && hot < layout.albumSpans ? span->index : -1);
        const int albumEnd = layout.playSpan >= 0 ? layout.playSpan : int(layout.links.size());
        layout.album.paint(painter, layout.albumAt,
                           span && hot >= layout.albumSpans && hot < albumEnd ? span->index : -1);

        const theme::TextStyle digits = digitsStyle();
        painter.setPen(theme::search::muted);
        if (!layout.year.isEmpty()) theme::drawTabular(painter, layout.yearAt, digits.font, layout.year);

        const double heart =
            layout.unavailable ? (state.liked ? 1 : 0) : (cell ? cell->heart.value() : (state.liked ? 1 : 0));
        track_row::paintHeart(painter, layout.heartBox, heart, state.liked, hot >= 0 && hot == layout.heartSpan,
                              row.pressed, cell ? cell->pop.scale() : 1.0);
        painter.setPen(theme::search::muted);
        theme::drawTabular(painter, layout.durationAt, digits.font, layout.duration);
        painter.restore();

        if (cell && cell->settled() && !row.hovered && !state.current && cell->heart.value() == (state.liked ? 1 : 0))
            cells_.erase(it);
    }

    QString rowName(int index) const override { return rows[index].track.name; }

    QString spanName(int index, const RowLayout& layout, int span) const override
    {
        const auto& drawn = static_cast<const SongLayout&>(layout);
        const library::SongRowState state = stateOf(index);
        return track_row::spanName(AppLocalizations::of(list_), layout, span, drawn.playSpan, drawn.heartSpan,
                                   state.current, state.playing, state.liked);
    }

private:
    std::unique_ptr<TrackRowCell> makeCell(int index, bool liked)
    {
        QPointer<PaintedList> list(list_);
        return std::make_unique<TrackRowCell>(
            list_->viewport(),
            [list, index] {
                if (list) list->updateRow(index);
            },
            playing_, liked);
    }

    void sync(int index)
    {
        if (index < 0 || index >= rows.size()) return;
        const library::SongRowState state = stateOf(index);
        const bool hovered = index == hovered_;
        auto it = cells_.find(index);
        if (it == cells_.end()) {
            if (!hovered && !state.current) return;
            it = cells_.emplace(index, makeCell(index, state.liked)).first;
        }
        TrackRowCell& cell = *it->second;
        cell.fill.animateTo(hovered || state.current ? 1 : 0, theme::search::rowFillMs);
        const bool showHeart = (hovered && !unavailable(index)) || state.liked;
        cell.heart.animateTo(showHeart ? 1 : 0, theme::heart_small::fadeMs, motion::Curve::linear());
        if (cell.liked != state.liked) {
            cell.liked = state.liked;
            cell.pop.start(state.liked);
        }
        list_->updateRow(index);
    }

    AppState& app_;
    PaintedList* list_;
    QString currentKey_;
    QSet<QString> liked_;
    bool playing_ = false;
    int hovered_ = -1;
    std::map<int, std::unique_ptr<TrackRowCell>> cells_;
};

SongList::SongList(AppState& app, QList<data::Track> tracks, int n, QString queueName,
                   std::function<void(const SearchHit&)> onHit, QWidget* parent)
    : PaintedList(kHeight, parent), app_(app)
{
    setObjectName(QStringLiteral("search_songs"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto delegate = std::make_unique<Delegate>(app, this);
    delegate_ = delegate.get();
    auto all = std::make_shared<const QList<data::Track>>(std::move(tracks));
    const int shown = std::clamp(n, 0, int(all->size()));
    for (int i = 0; i < shown; ++i) {
        const data::Track& track = (*all)[i];
        std::function<void()> hit;
        if (track.track && onHit) {
            const SearchHit searchHit = SearchHit::ofTrack(*track.track);
            hit = [onHit, searchHit] { onHit(searchHit); };
        }
        delegate_->rows.append(SongRow{track, all, queueName, std::move(hit)});
    }
    setDelegate(std::move(delegate));
    setFadeIn(true, FadeIn::kDy, theme::search::songStepMs);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(contentHeight())));

    connect(this, &PaintedList::hoveredRowChanged, this,
            [this](int previous, int now) { delegate_->setHovered(previous, now); });
    setOnDoubleTap([this](int index) { play(index); });
    setOnLinkTap([this](int index, const QString& route) {
        if (route == kPlayRoute) {
            play(index);
        } else if (route == kLikeRoute) {
            app_.toggleLike(delegate_->rows[index].track);
        } else {
            app_.open(route);
        }
    });
    setOnSecondaryTap([this](int index, QPoint at) {
        menu::showMenu(this, at, menus::trackMenu(this, app_, delegate_->rows[index].track));
    });
    binding_ =
        new StateBinding(this, app_, StateArea::playback | StateArea::queue | StateArea::likes, [this] { refresh(); });
    binding_->refreshNow();
}

SongList::~SongList() = default;

int SongList::shownRows() const { return int(delegate_->rows.size()); }

const SongRow& SongList::rowAt(int index) const { return delegate_->rows[index]; }

int SongList::heightForWidth(int) const { return int(std::ceil(contentHeight())); }

QSize SongList::sizeHint() const { return QSize(600, heightForWidth(600)); }

void SongList::wheelEvent(QWheelEvent* event)
{
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* outer = qobject_cast<QAbstractScrollArea*>(up)) {
            QCoreApplication::sendEvent(outer->verticalScrollBar(), event);
            return;
        }
    }
    event->ignore();
}

void SongList::refresh() { delegate_->setStates(app_.track().key(), app_.liked(), app_.playing()); }

void SongList::play(int index)
{
    if (index < 0 || index >= delegate_->rows.size() || delegate_->unavailable(index)) return;
    const SongRow row = delegate_->rows[index];
    if (row.track.key() == app_.track().key()) {
        app_.togglePlay();
        return;
    }
    QList<data::Track> available;
    qint64 start = 0;
    const QString key = row.track.key();
    for (const data::Track& track : *row.list) {
        if (track.track && track.track->unavailable) continue;
        available.append(track);
    }
    for (qsizetype i = 0; i < available.size(); ++i) {
        if (available[i].key() == key) {
            start = i;
            break;
        }
    }
    app_.playList(available, {}, row.queueName, std::nullopt, start);
    if (row.onHit) row.onHit();
}

}  // namespace search_results
