/*
 * Turns one section of a source's page into plain widgets: a heading, rows of tracks to play and a
 * wrapping grid of cards that open a route. _section() makes them in that order and leaves out the
 * parts that have no data. The text helpers at the top serve both measuring and painting, so the
 * room reserved for a text and its drawing come from the same style. Rows follow the playback and
 * queue state through a StateBinding, while cards keep fixed texts and react only to the pointer.
 * TrackList and CardWrap derive their height from a width and place their children on resize.
 */
#include "pages/source/generic_section.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "l10n/l10n.h"
#include "pages/common/theme_page_tokens.h"
#include "pages/remote/art.h"
#include "pages/remote/source_helpers.h"
#include "pages/source/theme_source_tokens.h"
#include "state/app_state.h"
#include "state/play_from_list.h"
#include "state/routes.h"
#include "ui/cover.h"
#include "ui/icons.h"
#include "ui/link_text.h"
#include "ui/links.h"
#include "ui/menu.h"
#include "ui/overhang.h"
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
constexpr double genericCardTitleSize = 14;
constexpr double genericCardSubtitleSize = 13;
constexpr int genericTracksGap = 20;

theme::Tx genericHeadingText(const QString& title)
{
    return theme::tx(title, SectionHeading::kSize, theme::Ts().w(700).f(theme::F::semi));
}

// The current track differs in colour alone, so a row can switch state with a repaint and needs no
// new layout.
theme::Tx genericNameText(const QString& name, bool current)
{
    const QColor color = current ? theme::accent : QColor::fromRgba(theme::P.text);
    return theme::tx(name, genericNameSize, theme::Ts().w(700).c(color));
}

theme::Ts genericArtistsStyle() { return theme::Ts().w(500).c(theme::source_row::artists); }

// Measured on a sample letter instead of the row's own artists, so the name and artist lines sit
// at the same height in every row, even where no artist is given.
double genericArtistsHeight()
{
    return theme::tx(QStringLiteral("A"), genericArtistsSize, genericArtistsStyle()).lineHeight();
}

Qt::Alignment genericCardAlign(bool circular) { return circular ? Qt::AlignHCenter : Qt::AlignLeft; }

theme::Tx genericCardTitle(const QString& title, bool circular, bool hovered)
{
    const QColor color = hovered ? theme::accent : QColor::fromRgba(theme::P.text);
    return theme::tx(title, genericCardTitleSize, theme::Ts().w(700).c(color),
                     {Card::kTitleLines, genericCardAlign(circular)});
}

theme::Tx genericCardSubtitle(const QString& subtitle, bool circular)
{
    return theme::tx(subtitle, genericCardSubtitleSize, theme::Ts().w(500).c(theme::source_card::subtitle),
                     {1, genericCardAlign(circular)});
}

// The box has no parent yet; whoever puts it into a layout takes it over.
QWidget* genericGap(int height)
{
    auto* box = new QWidget;
    box->setFixedHeight(height);
    return box;
}

}  // namespace

// ---- SectionHeading --------------------------------------------------------

SectionHeading::SectionHeading(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed from the title once, here; the title has no other writer in this code.
    setFixedHeight(sizeHint().height());
}

QSize SectionHeading::sizeHint() const
{
    return QSize(200, kAbove + int(std::ceil(genericHeadingText(title_).lineHeight())) + kBelow);
}

void SectionHeading::paintEvent(QPaintEvent*)
{
    if (width() < 1) return;
    QPainter painter(this);
    const theme::Tx text = genericHeadingText(title_);
    text.paint(painter, QRectF(0, kAbove, width(), text.lineHeight()));
}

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
    // The picture lets mouse events through to the row, so a double tap or a secondary tap on it
    // counts as one on the row.
    art_ = new Art(track().imageUrl, kArt, false, this);
    art_->setAttribute(Qt::WA_TransparentForMouseEvents);
    artists_ = new LinkText(app_, links::artistLine(app_, track()),
                            theme::ts(genericArtistsSize, genericArtistsStyle()), std::nullopt, this);
    // An unavailable track gets no double tap, yet keeps its menu below.
    if (!unavailable()) setOnDoubleTap([this] { play(); });
    setOnSecondaryTap(
        [this](QPoint windowPos) { menu::showMenu(this, windowPos, menus::trackMenu(this, app_, track())); });
    if (unavailable()) {
        auto* faint = new QGraphicsOpacityEffect(this);
        faint->setOpacity(theme::source_row::unavailableOpacity);
        setGraphicsEffect(faint);
    }
    // Bound after the parts and the fill exist, because refresh() repaints the row and drives the
    // fill.
    binding_ = new StateBinding(this, app_, StateArea::playback | StateArea::queue, [this] { refresh(); });
    binding_->refreshNow();
}

TrackRow::~TrackRow() = default;

bool TrackRow::unavailable() const { return play_from_list::unavailable(track()); }

// Hands over the whole list with this row's index, not just the one track, along with the name of
// the list.
void TrackRow::play() { play_from_list::play(app_, list_, index_, name_); }

// Compares tracks by key, so a track that appears twice in the list is marked in both rows.
void TrackRow::refresh()
{
    const bool current = app_.track().key() == track().key();
    // An unchanged state ends here only once the fill has a valid colour. Without that second
    // test, a row that starts out not current would skip its first follow().
    if (current == current_ && fill_.value().isValid()) return;
    current_ = current;
    follow();
    update();
}

// Hover is held back for unavailable tracks, as they do not react to a double tap; the mark of the
// current track still applies.
void TrackRow::follow() { fill_.follow({.hovered = hovered() && !unavailable(), .selected = current_}); }

void TrackRow::onStatesChanged()
{
    follow();
    update();
}

QSize TrackRow::sizeHint() const { return QSize(400, kHeight); }

// An unknown length (zero or less) gives an empty text, which nameRect() and paintContent() both
// read as "no duration column".
QString TrackRow::durationText() const
{
    return track().seconds > 0 ? data::fmtTime(double(track().seconds)) : QString();
}

// The name and the artists form one block centred in the row. For a height of 60 with lines of 20
// and 16 and the gap of 2, 22 remain, so the name starts at 11 and the artists at 33. The right
// edge gives up the duration column and one more inset only if there is a duration. In a very
// narrow row the width stops at zero instead of turning negative.
QRectF TrackRow::nameRect() const
{
    const double left = kInset + kArt + kArtGap;
    const double right = width() - kInset - (durationText().isEmpty() ? 0.0 : kDuration + kInset);
    const theme::Tx name = genericNameText(track().name, current_);
    const double top = (height() - name.lineHeight() - genericNameGap - genericArtistsHeight()) / 2;
    return QRectF(left, top, std::max(0.0, right - left), name.lineHeight());
}

// Places the child widgets from the same nameRect() that painting uses, so the artists stay
// directly under the painted name. The line height is rounded up to keep a fractional one from
// being cut.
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
    // The name is skipped when the row leaves no room for it, while the duration is still drawn.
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
    // Each row holds the full list so that it can start playback from its own position. QList
    // shares its data between copies, so this does not duplicate the tracks for each row.
    for (qsizetype i = 0; i < tracks.size(); ++i) rows_ << new TrackRow(app, tracks, i, name_, this);
}

// A width of exactly kTwoColumnsOver still gives one column.
int TrackList::columnsFor(int width) { return width > kTwoColumnsOver ? 2 : 1; }

// Divides rounding up, so the earlier column takes the odd track: 7 tracks in 2 columns give (7 +
// 1) / 2 = 4 rows, filled as 4 and 3. No tracks give 0, and a column count below 1 is raised to 1
// to avoid dividing by zero.
int TrackList::rowsPerColumn(qsizetype tracks, int columns)
{
    columns = std::max(1, columns);
    return int((tracks + columns - 1) / columns);
}

int TrackList::heightForWidth(int width) const
{
    const int rows = rowsPerColumn(rows_.size(), columnsFor(width));
    // Without rows the formula below would count minus one gap and give a negative height.
    if (rows == 0) return 0;
    return rows * TrackRow::kHeight + (rows - 1) * kRowGap;
}

QSize TrackList::sizeHint() const
{
    const int w = width() > 0 ? width() : 1000;
    return QSize(w, heightForWidth(w));
}

// Fills the columns downwards, one after the other: with 4 rows per column, index 5 lands in
// column 1, row 1. The column count comes from the same columnsFor() as the height, which keeps
// the last row inside the widget.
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
        // Both edges are rounded and the width is their difference, so fractions do not add up
        // across columns. With a column width of 300.5 and a whole gap, the first column gets 301
        // pixels and the second 300.
        rows_[i]->setGeometry(int(std::round(left)), top, int(std::round(left + columnWidth)) - int(std::round(left)),
                              TrackRow::kHeight);
    }
}

// ---- Card ------------------------------------------------------------------

Card::Card(QString image, QString title, QString subtitle, std::function<void()> onTap, bool circular, QWidget* parent)
    : Tap(parent),
      image_(std::move(image)),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)),
      circular_(circular),
      cover_(std::make_unique<CoverArt>(this)),
      scale_(this, 1.0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(title_);
    setOnTap(std::move(onTap));
    cover_->setUrl(image_);
    setFixedSize(sizeHint());
}

Card::~Card() = default;

// The picture grows around its centre, so each side needs half of the added width. If the room
// were smaller, the enlarged picture would be cut off at the widget's edge.
static_assert(Card::kRoom >= Card::kWidth * (theme::source_card::hoverScale - 1) / 2);

QRect Card::cardRect() const { return rect().marginsRemoved(QMargins(kRoom, kRoom, kRoom, kRoom)); }

QRectF Card::pictureRect() const { return QRectF(kRoom, kRoom, kWidth, kWidth); }

// Measured as not hovered; hovering changes only the title's colour, so the height holds for both
// states. A title that wraps to more lines pushes the subtitle down.
QRectF Card::titleRect() const
{
    return QRectF(kRoom, pictureRect().bottom() + kTitleGap, kWidth,
                  genericCardTitle(title_, circular_, false).heightFor(kWidth));
}

QSize Card::sizeHint() const
{
    // The wrap asks on every layout pass; the texts never change.
    if (hint_) return *hint_;
    // Height of the visible card without its room, from the top of the picture to the last text.
    // The room is added on all sides after rounding up, and a card without a subtitle takes no
    // space for one.
    double h = titleRect().bottom() - kRoom;
    if (!subtitle_.isEmpty()) h += kSubtitleGap + genericCardSubtitle(subtitle_, circular_).lineHeight();
    hint_ = QSize(int(std::ceil(kWidth)), int(std::ceil(h))) + QSize(2 * kRoom, 2 * kRoom);
    return *hint_;
}

void Card::onStatesChanged()
{
    scale_.animateTo(hovered() ? theme::source_card::hoverScale : 1.0, theme::source_card::hoverMs,
                     motion::Curve::easeOutCubic());
    update();
}

void Card::paintContent(QPainter& painter, const QRectF&, bool hovered, bool)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF picture = pictureRect();
    const double radius = Art::radiusFor(kWidth, circular_);
    painter.save();
    const double s = scale_.value();
    // Moves the origin to the picture's centre before scaling and back afterwards, so the picture
    // grows evenly: at a scale of 1.05, a point 80 left of the centre moves to 84. The restore
    // below keeps the texts at their normal size.
    painter.translate(picture.center());
    painter.scale(s, s);
    painter.translate(-picture.center());
    if (image_.isEmpty()) {
        theme::squircle(radius).fill(theme::art::placeholder).paint(painter, picture);
        Ico(Art::glyphFor(circular_), kWidth / 4, theme::art::glyph).paintCentered(painter, picture);
    } else {
        cover_->paint(painter, picture, radius);
    }
    painter.restore();
    const QRectF title = titleRect();
    genericCardTitle(title_, circular_, hovered).paint(painter, title);
    if (subtitle_.isEmpty()) return;
    const theme::Tx sub = genericCardSubtitle(subtitle_, circular_);
    sub.paint(painter, QRectF(title.left(), title.bottom() + kSubtitleGap, kWidth, sub.lineHeight()));
}

// ---- CardWrap --------------------------------------------------------------

CardWrap::CardWrap(QList<Card*> cards, QWidget* parent) : QWidget(parent), cards_(std::move(cards))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    overhang::set(this, kRoom);
    // The wrap becomes the parent of the cards and so deletes them with itself.
    for (Card* card : cards_) card->setParent(this);
}

QRect CardWrap::rowsRect() const { return rect().marginsRemoved(QMargins(kRoom, kRoom, kRoom, kRoom)); }

// Walks the cards once for both measuring and placing, so the height reported for a width matches
// the rows made at that width. With cards 160 wide and 20 between them, a width of 500 takes cards
// at 0 and 180; the third would end at 520 and starts a new row. The result is the bottom of the
// last row, or 0 without cards.
int CardWrap::layoutFor(int width, bool place) const
{
    width = std::max(1, width);
    int x = 0;
    int top = 0;
    int rowBottom = 0;
    for (Card* card : cards_) {
        const QSize size = card->sizeHint() - QSize(2 * Card::kRoom, 2 * Card::kRoom);
        // The first card of a row never wraps, so a card wider than the whole wrap still gets its
        // place instead of leaving an empty row above it.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            top = rowBottom + kDown;
        }
        // The card's room and the wrap's are the same.
        if (place) card->move(x, top);
        // A row is as deep as its tallest card, and the next row starts kDown below that.
        rowBottom = std::max(rowBottom, top + size.height());
        x += size.width() + kAcross;
    }
    return rowBottom;
}

// The rows get the width without the room on both sides, and the room above and below is added
// back. resizeEvent() must subtract the same amount, or the cards could break into more rows than
// the height allows for.
int CardWrap::heightForWidth(int width) const { return layoutFor(width - 2 * kRoom, false) + 2 * kRoom; }

QSize CardWrap::sizeHint() const
{
    const int w = width() > 0 ? width() : 1000;
    return QSize(w, heightForWidth(w));
}

void CardWrap::resizeEvent(QResizeEvent*) { layoutFor(width() - 2 * kRoom, true); }

// ---- the section -----------------------------------------------------------

QList<QWidget*> _section(AppState& app, const QString& sourceId, const Section& section)
{
    QList<QWidget*> views;
    if (!section.title.isEmpty()) views << new SectionHeading(section.title);
    if (!section.tracks.isEmpty()) views << new TrackList(app, _tracks(section.tracks, sourceId), section.title);
    if (section.albums.isEmpty() && section.playlists.isEmpty() && section.artists.isEmpty()) return views;
    // The gap separates tracks from cards, so it is added only when both are there.
    if (!section.tracks.isEmpty()) views << genericGap(genericTracksGap);
    AppState* state = &app;
    // Builds the route's text now and returns a handler that holds its own copy, because the
    // handler runs long after the section passed in may be gone. It keeps only a pointer to the
    // app state, which must outlive the cards.
    const auto go = [state, sourceId](Route::Kind kind, const QString& id) {
        const QString route = Route::remote(kind, sourceId, id).text();
        return [state, route] { state->go(route); };
    };
    QList<Card*> cards;
    for (const Album& a : section.albums) {
        QStringList names;
        for (const Artist& artist : a.artists) names << artist.name;
        cards << new Card(a.imageUrl, a.name, names.join(QStringLiteral(", ")), go(Route::Kind::remoteAlbum, a.id),
                          false);
    }
    for (const Playlist& p : section.playlists) {
        // The owner comes first, then the track count, then nothing: a playlist without an owner
        // shows its count from 1 track up, and one with 0 tracks has no subtitle line.
        const QString subtitle =
            !p.owner.isEmpty() ? p.owner : (p.trackCount >= 1 ? l10n::L().countTracks(p.trackCount) : QString());
        cards << new Card(p.imageUrl, p.name, subtitle, go(Route::Kind::remotePlaylist, p.id), false);
    }
    for (const Artist& a : section.artists)
        cards << new Card(a.imageUrl, a.name, QString(), go(Route::Kind::remoteArtist, a.id), true);
    views << new CardWrap(cards);
    return views;
}

}  // namespace remote
