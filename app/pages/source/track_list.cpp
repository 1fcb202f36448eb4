#include "pages/source/track_list.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "pages/common/art.h"
#include "pages/common/theme_page_tokens.h"
#include "pages/source/theme_source_tokens.h"
#include "state/app_state.h"
#include "state/play_from_list.h"
#include "ui/link_text.h"
#include "ui/links.h"
#include "ui/menu.h"
#include "ui/squircle.h"
#include "ui/state_binding.h"
#include "ui/text.h"
#include "ui/track_menu.h"

namespace remote {

namespace {

constexpr double genericNameSize = 14;
constexpr double genericArtistsSize = 12;
constexpr double genericDurationSize = 13;
constexpr double genericNameGap = 2;
constexpr double genericRowRadius = 10;

theme::Tx genericNameText(const QString& name, bool current)
{
    const QColor color = current ? theme::accent : QColor::fromRgba(theme::P.text);
    return theme::tx(name, genericNameSize, theme::Ts().w(700).c(color));
}

theme::Ts genericArtistsStyle() { return theme::Ts().w(500).c(theme::source_row::artists); }

double genericArtistsHeight()
{
    return theme::tx(QStringLiteral("A"), genericArtistsSize, genericArtistsStyle()).lineHeight();
}

}  // namespace

// ---- TrackRow --------------------------------------------------------------

TrackRow::TrackRow(AppState& app, QList<data::Track> list, qsizetype index, QString name, QWidget* parent)
    : Tap(parent),
      app_(app),
      list_(std::move(list)),
      index_(index),
      name_(std::move(name)),
      fill_(this,
            {.rest = theme::colors::clear, .hover = theme::source_row::hover, .selected = theme::source_row::current},
            theme::source_row::fillMs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(track().name);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    art_ = new Art(track().imageUrl, kArt, false, this);
    art_->setAttribute(Qt::WA_TransparentForMouseEvents);
    artists_ = new LinkText(app_, links::artistLine(app_, track()),
                            theme::ts(genericArtistsSize, genericArtistsStyle()), std::nullopt, this);
    if (!unavailable()) setOnDoubleTap([this] { play(); });
    setOnSecondaryTap(
        [this](QPoint windowPos) { menu::showMenu(this, windowPos, menus::trackMenu(this, app_, track())); });
    if (unavailable()) {
        auto* faint = new QGraphicsOpacityEffect(this);
        faint->setOpacity(theme::source_row::unavailableOpacity);
        setGraphicsEffect(faint);
    }
    binding_ = new StateBinding(this, app_, StateArea::playback | StateArea::queue, [this] { refresh(); });
    binding_->refreshNow();
}

TrackRow::~TrackRow() = default;

bool TrackRow::unavailable() const { return play_from_list::unavailable(track()); }

void TrackRow::play() { play_from_list::play(app_, list_, index_, name_); }

void TrackRow::refresh()
{
    const bool current = app_.track().key() == track().key();
    if (current == current_ && fill_.value().isValid()) return;
    current_ = current;
    follow();
    update();
}

void TrackRow::follow() { fill_.follow({.hovered = hovered() && !unavailable(), .selected = current_}); }

void TrackRow::onStatesChanged()
{
    follow();
    update();
}

QSize TrackRow::sizeHint() const { return QSize(400, kHeight); }

QString TrackRow::durationText() const
{
    return track().seconds > 0 ? data::fmtTime(double(track().seconds)) : QString();
}

QRectF TrackRow::nameRect() const
{
    const double left = kInset + kArt + kArtGap;
    const double right = width() - kInset - (durationText().isEmpty() ? 0.0 : kDuration + kInset);
    const theme::Tx name = genericNameText(track().name, current_);
    const double top = (height() - name.lineHeight() - genericNameGap - genericArtistsHeight()) / 2;
    return QRectF(left, top, std::max(0.0, right - left), name.lineHeight());
}

void TrackRow::layoutParts()
{
    art_->move(int(kInset), int((height() - kArt) / 2));
    const QRectF name = nameRect();
    const double h = std::ceil(genericArtistsHeight());
    artists_->setGeometry(QRectF(name.left(), name.bottom() + genericNameGap, name.width(), h).toRect());
}

void TrackRow::resizeEvent(QResizeEvent*) { layoutParts(); }

void TrackRow::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    if (rect.width() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(genericRowRadius).fill(fill_.value()).paint(painter, rect);
    const QRectF name = nameRect();
    if (name.width() >= 1) genericNameText(track().name, current_).paint(painter, name);
    const QString duration = durationText();
    if (duration.isEmpty()) return;
    const theme::Tx text = theme::tx(duration, genericDurationSize,
                                     theme::Ts().w(600).c(theme::source_row::duration).tnum(), {1, Qt::AlignRight});
    const double h = text.lineHeight();
    text.paint(painter, QRectF(width() - kInset - kDuration, (height() - h) / 2, kDuration, h));
}

// ---- TrackList -------------------------------------------------------------

TrackList::TrackList(AppState& app, QList<data::Track> tracks, QString name, QWidget* parent)
    : QWidget(parent), name_(std::move(name))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (qsizetype i = 0; i < tracks.size(); ++i) rows_ << new TrackRow(app, tracks, i, name_, this);
}

int TrackList::columnsFor(int width) { return width > kTwoColumnsOver ? 2 : 1; }

int TrackList::rowsPerColumn(qsizetype tracks, int columns)
{
    columns = std::max(1, columns);
    return int((tracks + columns - 1) / columns);
}

int TrackList::heightForWidth(int width) const
{
    const int rows = rowsPerColumn(rows_.size(), columnsFor(width));
    if (rows == 0) return 0;
    return rows * TrackRow::kHeight + (rows - 1) * kRowGap;
}

QSize TrackList::sizeHint() const
{
    const int w = width() > 0 ? width() : 1000;
    return QSize(w, heightForWidth(w));
}

void TrackList::resizeEvent(QResizeEvent*)
{
    const int columns = columnsFor(width());
    const int perColumn = std::max(1, rowsPerColumn(rows_.size(), columns));
    const double columnWidth = std::max(1.0, double(width() - kColumnGap * (columns - 1)) / columns);
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const int column = int(i / perColumn);
        const int row = int(i % perColumn);
        const double left = column * (columnWidth + kColumnGap);
        const int top = row * (TrackRow::kHeight + kRowGap);
        rows_[i]->setGeometry(int(std::round(left)), top, int(std::round(left + columnWidth)) - int(std::round(left)),
                              TrackRow::kHeight);
    }
}

}  // namespace remote
