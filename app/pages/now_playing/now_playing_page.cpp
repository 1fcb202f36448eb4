/*
 * Keeps the page's fixed children in step with the app state. A state binding calls refresh(),
 * which pushes the current track into the background tone, cover and track info, works out which
 * pane belongs on screen and builds a new one only when the key, or for the list panes the content
 * string, differs from what is shown. showPane() records that content and hands the pane to the
 * switcher inside a box that carries its top inset. Geometry is set by hand in relayout(), on a
 * resize and when the tab bar's pills change.
 */
#include "pages/now_playing/now_playing_page.h"

#include <QPainter>

#include "covers/cover_tone.h"
#include "l10n/app_localizations.h"
#include "pages/comments/comments_panel.h"
#include "pages/now_playing/art.h"
#include "pages/now_playing/bottom_bar.h"
#include "pages/now_playing/lyrics.h"
#include "pages/now_playing/np_list.h"
#include "pages/now_playing/theme_now_playing_tokens.h"
#include "pages/now_playing/top_bar.h"
#include "pages/now_playing/track_info.h"
#include "state/app_state.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/state_binding.h"

namespace now_playing {

namespace now_playing_look = theme::now_playing;

namespace {

// The share of a pane's animation value that shows it: nothing below 0.4,
// then the rest of the way along the curve.
motion::Curve paneCurve(motion::Curve curve)
{
    // At t = 0.7 the wrapped curve receives (0.7 - 0.4) / 0.6 = 0.5; the min() keeps rounding near
    // t = 1 from passing it more than 1.
    return motion::Curve([curve](double t) { return t <= 0.4 ? 0.0 : curve(std::min(1.0, (t - 0.4) / 0.6)); });
}

// A pane at its top inset in the content column.
class PaneBox : public QWidget {
public:
    PaneBox(QWidget* pane, int top) : pane_(pane), top_(top)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        pane->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // A box shorter than the inset gives the pane a height of 0 rather than a negative one.
        if (pane_) pane_->setGeometry(0, top_, width(), std::max(0, height() - top_));
    }

private:
    // Turns null if the pane is deleted before its box, which the resize checks for.
    QPointer<QWidget> pane_;
    int top_;
};

// Joins everything a list pane is built from into one string, so that refresh() can tell by a
// plain comparison whether to rebuild. Tracks count by key and in order, so a reordered list is a
// different content.
QString listContent(const QString& title, const QString& empty, const QList<data::Track>& items)
{
    QString content = title + QLatin1Char('\n') + empty;
    for (const data::Track& t : items) content += QLatin1Char('\n') + t.key();
    return content;
}

}  // namespace

// column_ must exist before panes_ and trackInfo_, which take it as parent; members are built in
// the order the header declares them. That order also sets the stacking: the cover lowest, then
// the column, then the two bars.
NowPlayingPage::NowPlayingPage(AppState& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      tone_(new CoverTone(app.track().imageUrl, this)),
      art_(new Art(app, this)),
      column_(new QWidget(this)),
      panes_(new KeyedWidgetSwitcher({.durationMs = now_playing_look::paneMs,
                                      .in = paneCurve(motion::Curve::easeOutCubic()),
                                      .out = paneCurve(motion::Curve::easeInCubic()),
                                      .transition = motion::switch_transition::fade()},
                                     column_)),
      trackInfo_(new TrackInfo(app, column_)),
      topBar_(new TopBar(app, this)),
      bottomBar_(new BottomBar(app, this)),
      // The track, its lyrics, the tab, what its source can, its similar tracks.
      binding_(new StateBinding(this, app,
                                {StateArea::queue, StateArea::playback, StateArea::navigation, StateArea::lyrics,
                                 StateArea::data, StateArea::sources},
                                [this] { refresh(); }))
{
    // Promises Qt that every pixel is painted here, so paintEvent() has to keep filling the whole
    // exposed area with an opaque colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    column_->setAttribute(Qt::WA_TranslucentBackground);
    connect(tone_, &CoverTone::paletteChanged, this, qOverload<>(&QWidget::update));
    connect(topBar_, &TopBar::pillsChanged, this, &NowPlayingPage::relayout);
    // Comes last because refresh() reaches the children built and set up above.
    binding_->refreshNow();
}

NowPlayingPage::~NowPlayingPage() = default;

void NowPlayingPage::setDragStrip(QWidget* strip)
{
    strip_ = strip;
    if (!strip) return;
    strip->setParent(this);
    strip->setGeometry(0, 0, width(), kStripHeight);
    // setParent() puts the strip on top of its siblings and hides it, so it is lowered beneath the
    // column (and hence the bars) and shown again. The cover was created before the column and
    // stays underneath.
    strip->stackUnder(column_);
    strip->show();
}

QString NowPlayingPage::paneKey() const { return panes_->currentKey(); }

int NowPlayingPage::paneTop(const QString& key)
{
    if (key.startsWith(QLatin1String("big-"))) return 0;
    if (key == QLatin1String("lyrics")) return kLyricsTop;
    return kListTop;
}

void NowPlayingPage::refresh()
{
    const data::Track track = app_.track();
    tone_->setUrl(track.imageUrl);
    art_->setTrack(track, app_.playing());
    trackInfo_->setTrack(track);

    // From here on only the effective tab counts; the stored one is left untouched in the state.
    const NpTab tab = effectiveTab(app_.npTab(), app_.canSimilar(), app_.canComments());
    const bool big = bigInfo(tab, !app_.lyricLines().isEmpty(), app_.lyricsLoading());
    trackInfo_->setHiddenByBigInfo(big);
    const AppLocalizations& l = AppLocalizations::of(this);
    AppState* state = &app_;
    if (big) {
        // The track is part of the key, so a track change cross-fades to new names while any other
        // state change leaves the pane alone.
        const QString key = QStringLiteral("big-") + track.key();
        if (key != paneKey()) showPane(key, {}, new BigInfo(app_, track));
        return;
    }
    switch (tab) {
        case NpTab::lyrics:
            // This key names no track, so one Lyrics widget stays in place from track to track.
            if (paneKey() != QLatin1String("lyrics")) showPane(QStringLiteral("lyrics"), {}, new Lyrics(app_));
            return;
        case NpTab::comments: {
            const QString key = QStringLiteral("comments-") + track.key();
            if (key != paneKey()) showPane(key, {}, new comments::CommentsPanel(app_, track));
            return;
        }
        case NpTab::similar: {
            const SimilarTracks similar = app_.similarTo(track);
            // Without a result yet, the list is empty and carries the loading text. If the result
            // then arrives empty, the text alone changes the content and the pane is still
            // rebuilt.
            const QList<data::Track> items = similar ? *similar : QList<data::Track>{};
            const QString title = l.npSimilarTo(track.name);
            const QString empty = similar ? l.npNoSimilar() : l.stateLoading();
            const QString content = listContent(title, empty, items);
            // The row action holds its own copy of the items, so an index always refers to the
            // rows this pane was built with, even if the state has newer ones.
            if (paneKey() != QLatin1String("similar") || content != paneContent_)
                showPane(QStringLiteral("similar"), content,
                         new NpList(app_, title, empty, items, true, [state, items](int i) {
                             if (i >= 0 && i < items.size()) state->playTrack(items.at(i));
                         }));
            return;
        }
        case NpTab::queue: {
            const QList<data::Track> items = app_.upNext();
            const QString title = l.npUpNext();
            const QString empty = l.npQueueEmpty();
            const qint64 index = app_.index();
            // The index belongs to the content because the row action captures it: with index 4,
            // row 0 plays queue entry 5. If the index moved under an unchanged list, the old
            // action would count from the wrong place.
            QString content = listContent(title, empty, items) + QLatin1Char('\n') + QString::number(index);
            if (paneKey() != QLatin1String("queue") || content != paneContent_)
                showPane(QStringLiteral("queue"), content,
                         new NpList(app_, title, empty, items, true,
                                    [state, index](int i) { state->playQueueAt(index + i + 1); }));
            return;
        }
    }
}

void NowPlayingPage::showPane(const QString& key, const QString& content, QWidget* pane)
{
    // A first pane, or new content under the same identity, shows at once.
    const bool animate = !paneKey().isEmpty() && key != paneKey();
    // Empty for panes that their key alone identifies, which also clears what a list pane left
    // behind.
    paneContent_ = content;
    pane_ = pane;
    panes_->showWidget(key, new PaneBox(pane, paneTop(key)), animate);
}

void NowPlayingPage::resizeEvent(QResizeEvent*) { relayout(); }

void NowPlayingPage::relayout()
{
    const int w = width();
    const int h = height();
    art_->setGeometry(rect());
    if (strip_) strip_->setGeometry(0, 0, w, kStripHeight);
    const int columnHeight = std::max(0, h - kColumnBottom);
    column_->setGeometry(kColumnLeft, 0, kColumnWidth, columnHeight);
    panes_->setGeometry(0, 0, kColumnWidth, columnHeight);
    trackInfo_->setGeometry(0, TrackInfo::kTop, kColumnWidth, std::max(0, kListTop - TrackInfo::kTop));
    const QSize bar = topBar_->sizeHint();
    // Centred by the bar's own width: in a window 1000 wide, a bar of 400 starts at 300. A bar
    // wider than the window starts at 0 and is held to the window's width.
    topBar_->setGeometry(std::max(0, (w - bar.width()) / 2), kTopBarTop, std::min(w, bar.width()), bar.height());
    bottomBar_->setGeometry(kBarSide, h - kBarBottom - BottomBar::kHeight, std::max(1, w - 2 * kBarSide),
                            BottomBar::kHeight);
}

void NowPlayingPage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), tone_->palette().deep);
}

}  // namespace now_playing
