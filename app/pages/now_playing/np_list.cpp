#include "pages/now_playing/np_list.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <map>
#include <memory>

#include "l10n/app_localizations.h"
#include "pages/now_playing/theme_now_playing_tokens.h"
#include "state/app_state.h"
#include "ui/cover.h"
#include "ui/icons.h"
#include "ui/link_line.h"
#include "ui/links.h"
#include "ui/menu.h"
#include "ui/no_bars.h"
#include "ui/painted_list.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/track_menu.h"

namespace now_playing {

namespace now_playing_look = theme::now_playing;

namespace {

constexpr double kNameSize = 15;
constexpr double kArtistSize = 13;
constexpr double kDurationSize = 13;
constexpr double kDurationRight = 16;
constexpr double kPlateIcon = 20;

struct NpRowLayout : RowLayout {
    QString name;
    LinkLine artists;
    QPointF artistsAt;
    QString duration;
};

// _NpRow as a row of the painted list.
class NpRowDelegate : public PaintedListDelegate {
public:
    NpRowDelegate(AppState& app, QWidget* viewport, const QList<data::Track>& items, bool showDuration,
                  std::function<double(int)> plate)
        : app_(app), viewport_(viewport), items_(items), showDuration_(showDuration), plate_(std::move(plate))
    {}

    int rowCount() const override { return int(items_.size()); }

    std::unique_ptr<RowLayout> layoutRow(int index, QSizeF size) override
    {
        const data::Track& track = items_.at(index);
        auto layout = std::make_unique<NpRowLayout>();
        const QString duration = showDuration_ ? track.dur() : QString();
        const theme::TextStyle digits = theme::ts(kDurationSize, theme::Ts().w(600).tnum());
        const double durationWidth = duration.isEmpty() ? 0 : theme::tabularWidth(digits.font, duration) + 24;
        const double textWidth = std::max(1.0, size.width() - NpList::kTextLeft - kDurationRight - durationWidth);
        const QFont nameFont = theme::ts(kNameSize, theme::Ts().w(600)).font;
        layout->name = QFontMetricsF(nameFont).elidedText(track.name, Qt::ElideRight, textWidth);
        layout->artists = LinkLine(links::artistLine(app_, track),
                                   theme::ts(kArtistSize, theme::Ts().w(500).c(now_playing_look::secondary)),
                                   now_playing_look::linkHover);
        layout->artists.layout(textWidth);
        layout->artistsAt = QPointF(NpList::kTextLeft, 35);
        layout->duration = duration;
        // The play plate over the cover takes the pointer like a link.
        layout->links << LinkSpan{NpList::plateRect(), {NpList::kPlayRoute, QString()}, 0};
        layout->links << layout->artists.spans(layout->artistsAt);
        return layout;
    }

    void paintRow(QPainter& p, const RowPaint& row) override
    {
        const auto* layout = static_cast<const NpRowLayout*>(row.layout);
        const data::Track& track = items_.at(row.index);
        if (row.hovered)
            theme::squircle(now_playing_look::rowRadius)
                .fill(now_playing_look::rowHover)
                .paint(p, QRectF(QPointF(), row.size));
        const QRectF cover = NpList::plateRect();
        CoverArt& art = artOf(row.index);
        art.setUrl(track.imageUrl);
        art.paint(p, cover, now_playing_look::rowCoverRadius);
        const double plate = plate_(row.index);
        if (plate > 0) {
            p.save();
            p.setOpacity(p.opacity() * plate);
            theme::squircle(now_playing_look::rowCoverRadius).fill(now_playing_look::plate).paint(p, cover);
            Ico(QStringLiteral("play"), kPlateIcon, now_playing_look::plateIcon).paintCentered(p, cover);
            p.restore();
        }
        p.setFont(theme::ts(kNameSize, theme::Ts().w(600)).font);
        p.setPen(now_playing_look::title);
        p.drawText(QPointF(NpList::kTextLeft, 28), layout->name);
        // The plate's span comes first; the artists' follow.
        const int hovered = row.hoveredLink >= 1 ? layout->links.at(row.hoveredLink).index : -1;
        layout->artists.paint(p, layout->artistsAt, hovered);
        if (!layout->duration.isEmpty()) {
            const theme::TextStyle digits = theme::ts(kDurationSize, theme::Ts().w(600).tnum());
            const double w = theme::tabularWidth(digits.font, layout->duration);
            p.setPen(now_playing_look::secondary);
            theme::drawTabular(p, QPointF(row.size.width() - kDurationRight - w, row.size.height() / 2 + 5),
                               digits.font, layout->duration);
        }
    }

    QString rowName(int index) const override { return items_.at(index).name; }

    // The plate's span comes first.
    QString spanName(int index, const RowLayout& layout, int span) const override
    {
        if (span == 0) return AppLocalizations::of(viewport_).actionPlay();
        return PaintedListDelegate::spanName(index, layout, span);
    }

private:
    CoverArt& artOf(int index)
    {
        auto it = arts_.find(index);
        if (it == arts_.end()) it = arts_.emplace(index, std::make_unique<CoverArt>(viewport_)).first;
        return *it->second;
    }

    AppState& app_;
    QWidget* viewport_;
    const QList<data::Track>& items_;
    bool showDuration_;
    std::function<double(int)> plate_;
    std::map<int, std::unique_ptr<CoverArt>> arts_;
};

}  // namespace

NpList::NpList(AppState& app, QString title, QString emptyText, QList<data::Track> items, bool showDuration,
               std::function<void(int index)> action, QWidget* parent)
    : QWidget(parent),
      app_(app),
      title_(std::move(title)),
      emptyText_(std::move(emptyText)),
      items_(std::move(items)),
      showDuration_(showDuration),
      action_(std::move(action)),
      plate_(this, 0.0, [this] {
          if (list_ && plateRow_ >= 0) list_->updateRow(plateRow_);
      })
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (items_.isEmpty()) return;
    list_ = new PaintedList(kRowHeight, this);
    list_->setFadeMaxDelay(kMaxFadeRows * theme::rise::stepMs);
    theme::NoBars::apply(list_);
    list_->setDelegate(std::make_unique<NpRowDelegate>(app_, list_->viewport(), items_, showDuration_,
                                                       [this](int index) { return plateOpacity(index); }));
    list_->setOnDoubleTap([this](int index) {
        if (action_) action_(index);
    });
    list_->setOnLinkTap([this](int index, const QString& route) {
        if (route == kPlayRoute) {
            if (action_) action_(index);
            return;
        }
        app_.open(route);
    });
    AppState* state = &app_;
    list_->setOnSecondaryTap([this, state](int index, QPoint at) {
        menu::showMenu(this, at, menus::trackMenu(this, *state, items_.at(index)));
    });
    connect(list_, &PaintedList::hoveredRowChanged, this, [this](int, int now) {
        plateRow_ = now;
        plate_.set(0.0);
        if (now >= 0) plate_.animateTo(1.0, now_playing_look::plateMs, motion::Curve::linear());
    });
    // Opaque down to 85 % of the height, then fading out at the bottom.
    auto* mask = new QGraphicsOpacityEffect(list_);
    QLinearGradient fade(0, 0, 0, 1);
    fade.setCoordinateMode(QGradient::ObjectBoundingMode);
    fade.setColorAt(0, theme::colors::black);
    fade.setColorAt(kOpaqueDown, theme::colors::black);
    fade.setColorAt(1, theme::colors::clear);
    mask->setOpacity(1.0);
    mask->setOpacityMask(fade);
    list_->setGraphicsEffect(mask);
}

QRectF NpList::plateRect() { return QRectF(0, (kRowHeight - kCoverSize) / 2, kCoverSize, kCoverSize); }

QString NpList::artistsText(int index) const
{
    const RowLayout* layout = list_ ? list_->layoutForRow(index) : nullptr;
    return layout ? static_cast<const NpRowLayout*>(layout)->artists.shownText() : QString();
}

double NpList::plateOpacity(int index) const { return index == plateRow_ ? plate_.value() : 0.0; }

void NpList::resizeEvent(QResizeEvent*)
{
    if (list_) list_->setGeometry(0, kListTop, width(), std::max(0, height() - kListTop));
}

void NpList::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    theme::tx(title_, kTitleSize, theme::Ts().w(700).f(theme::F::semi).c(now_playing_look::title))
        .paint(painter, QRectF(0, 0, width(), kTitleHeight));
    if (!list_)
        theme::tx(emptyText_, 15, theme::Ts().w(500).c(now_playing_look::emptyText))
            .paint(painter, QRectF(0, kListTop, width(), 24));
}

}  // namespace now_playing
