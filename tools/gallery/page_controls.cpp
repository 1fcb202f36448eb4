// The controls page: tags, badges, cover pills, text tabs, switches, a
// position bar on a scrubber, spinners, rising list items, an empty message
// and section titles.
#include <QPainter>
#include <QTimer>

#include "gallery.h"
#include "ui/buttons.h"
#include "ui/cover_pill.h"
#include "ui/empty_message.h"
#include "ui/fade_in.h"
#include "ui/scrubber.h"
#include "ui/section_title.h"
#include "ui/spinner.h"
#include "ui/squircle.h"
#include "ui/tag_badge.h"
#include "ui/text.h"
#include "ui/text_tabs.h"
#include "ui/theme.h"
#include "ui/toggle.h"

namespace {

using theme::Ts;

// The button has no parent yet; ControlsPage passes it on to an EmptyMessage. Its tap handler is
// set but does nothing.
Btn* actionButton(const QString& label, BtnKind kind)
{
    auto* button = new Btn(label, BtnSize::m, kind);
    button->setOnTap([] {});
    return button;
}

// A list row that FadeIn wraps.
class DemoRow : public QWidget {
public:
    // The fixed size equals the 300 x 40 geometry that ControlsPage gives to the FadeIn around it,
    // so change the two together.
    explicit DemoRow(QString text) : text_(std::move(text)) { setFixedSize(300, 40); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        theme::squircle(10).fill(theme::wa(0.05)).paint(p, QRectF(rect()));
        // The text area is inset by 14 on both sides, which leaves 272 of the 300 pixels; the
        // options keep the text to the left and centred vertically.
        theme::tx(text_, 14, Ts().w(600), theme::TxOptions(1, Qt::AlignLeft | Qt::AlignVCenter))
            .paint(p, QRectF(rect()).adjusted(14, 0, -14, 0));
    }

private:
    QString text_;
};

// The constructor places the controls at fixed coordinates and paintEvent draws the headings at
// fixed coordinates of its own. Moving a group means changing both places. The controls are
// children of the page, so Qt deletes them with it.
class ControlsPage : public QWidget {
public:
    ControlsPage()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        const QStringList words{QStringLiteral("Jazz"), QStringLiteral("Lo-fi"), QStringLiteral("Ambient"),
                                QStringLiteral("流行"), QStringLiteral("Soundtracks")};
        int x = 40;
        for (int i = 0; i < words.size(); ++i) {
            auto* tag = new UiTag(words[i], {}, i == 1, this);
            tag->move(x, 110);
            // No layout is used, so the tag has to take its hinted size here, before width() is
            // read below to place the next one.
            tag->resize(tag->sizeHint());
            // The index is captured by value, so each tag reports its own place in tags_ even
            // after the loop has ended. The tag at index 1 starts out selected.
            tag->setOnTap([this, i] { selectTag(i); });
            tags_ << tag;
            x += tag->width() + 8;
        }
        x = 40;
        const QList<QPair<QString, bool>> badges{{QStringLiteral("Local"), true},
                                                 {QStringLiteral("Album"), false},
                                                 {QStringLiteral("Playlist"), false},
                                                 {QStringLiteral("HQ"), true}};
        for (const auto& [text, accent] : badges) {
            auto* badge = new UiBadge(text, accent, this);
            badge->move(x, 150);
            badge->resize(badge->sizeHint());
            x += badge->width() + 8;
        }

        x = 40;
        // The second value is the optional count beside the label; std::nullopt shows the pill
        // without one. The pill at index 0 starts selected.
        const QList<QPair<QString, std::optional<QString>>> pills{{QStringLiteral("Albums"), QStringLiteral("128")},
                                                                  {QStringLiteral("Playlists"), QStringLiteral("12")},
                                                                  {QStringLiteral("Liked"), std::nullopt}};
        for (int i = 0; i < pills.size(); ++i) {
            auto* pill = new CoverPill(pills[i].first, pills[i].second, i == 0, {}, this);
            pill->move(x, 220);
            pill->resize(pill->sizeHint());
            pill->setOnTap([this, i] { selectPill(i); });
            pills_ << pill;
            x += pill->width() + 10;
        }

        tabs_ =
            new TextTabs({QStringLiteral("Songs"), QStringLiteral("Albums"), QStringLiteral("Artists")}, 1, {}, this);
        // The handler writes the chosen index back to the control. tabs_ is read through this when
        // a tab is tapped, by which time it has been assigned.
        tabs_->setOnSelect([this](int i) { tabs_->setSelected(i); });
        tabs_->move(40, 310);
        tabs_->resize(tabs_->sizeHint());
        // Two tabs have the indexes 0 and 1, so a selected index of 7 matches neither and shows
        // how the control looks with a selection out of range.
        auto* none = new TextTabs({QStringLiteral("Out of"), QStringLiteral("range")}, 7, {}, this);
        none->move(300, 310);
        none->resize(none->sizeHint());

        for (int i = 0; i < 2; ++i) {
            auto* toggle = new Toggle(i == 0, {}, this);
            toggle->move(40 + i * 60, 390);
            // The handler passes the new value back to the switch that reported it. The pointer is
            // captured by value, so each switch updates itself and not the last one made.
            toggle->setOnChanged([toggle](bool v) { toggle->setValue(v); });
        }

        // Three callbacks share two fractions: the first paints the bar, the second stores the
        // fraction while dragging, and the third takes over the final one. The page supplies all
        // the drawing; the scrubber supplies the rectangle, the hover fraction and the drag state.
        scrubber_ = new Scrubber(
            [this](QPainter& p, const QRectF& r, std::optional<double> hover, bool dragging) {
                // hover is tested for having a value, so a pointer at the far left, fraction 0,
                // still thickens the bar. The bar stays centred vertically at either height.
                const double h = dragging || hover ? 6 : 4;
                const QRectF track(r.left(), r.center().y() - h / 2, r.width(), h);
                theme::squircle(h / 2).fill(theme::wa(0.16)).paint(p, track);
                // A drag shows its own fraction and leaves position_ alone until it ends. At 0.35
                // a bar 360 wide is filled for 126 pixels.
                const double shown = dragging ? scrubbed_ : position_;
                theme::squircle(h / 2)
                    .fill(QColor::fromRgba(theme::P.text))
                    .paint(p, QRectF(track.left(), track.top(), track.width() * shown, h));
                // The dot marks where a click would land, so it is left out during a drag, when
                // the filled part already follows the pointer. Checking hover first is what allows
                // it to be dereferenced.
                if (hover && !dragging) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(theme::wa(0.5));
                    p.drawEllipse(QPointF(r.left() + r.width() * *hover, r.center().y()), 5, 5);
                }
            },
            [this](double f) { scrubbed_ = f; },
            [this](double f) {
                // The one place where position_ changes after construction.
                position_ = f;
                update();
            },
            this);
        scrubber_->setGeometry(220, 380, 360, 44);

        auto* small = new Spinner(24, Spinner::kDelayMs, this);
        small->move(40, 480);
        small->resize(small->sizeHint());
        // Placed 2 pixels higher than the small spinner so that both share a centre line: 480 + 24
        // / 2 and 478 + 28 / 2 are both 492, if the hints equal the nominal sizes.
        auto* large = new Spinner(28, Spinner::kDelayMs, this);
        large->move(90, 478);
        large->resize(large->sizeHint());

        for (int i = 0; i < 5; ++i) {
            // The second argument staggers the rows: 0, 30, 60, 90 and 120 for the five of them.
            // The cap at 8 would hold it at 240 in a longer list and has no effect here.
            auto* row = new FadeIn(new DemoRow(QStringLiteral("Track %1").arg(i + 1)), std::min(i, 8) * 30, 12, this);
            row->setGeometry(40, 570 + i * 48, 300, 40);
        }

        auto* empty = new EmptyMessage(QStringLiteral("Nothing here yet"),
                                       QStringLiteral("Add a music folder to see your albums, songs and artists "
                                                      "here. Everything stays on this computer."),
                                       {actionButton(QStringLiteral("Add folder"), BtnKind::primary),
                                        actionButton(QStringLiteral("Learn more"), BtnKind::secondary)},
                                       false, this);
        empty->setGeometry(660, 100, 560, 260);
        auto* onCover =
            new EmptyMessage(QStringLiteral("No lyrics"), QStringLiteral("This song has no lyrics."), {}, true, this);
        // The same rectangle as the coloured background at the end of paintEvent; the two have to
        // stay equal or the message slips off its backdrop.
        onCover->setGeometry(700, 400, 480, 160);

        // Three cases of the title follow: a link without a label, a link with a label, and a
        // label without a tap handler, which leaves the title with no link.
        auto* titled = new SectionTitle(
            QStringLiteral("Recently played"), [] {}, std::nullopt, this);
        titled->setGeometry(660, 620, 560, 28);
        auto* named = new SectionTitle(
            QStringLiteral("New releases"), [] {}, QStringLiteral("Show more"), this);
        named->setGeometry(660, 680, 560, 28);
        auto* plain = new SectionTitle(QStringLiteral("No link"), {}, QStringLiteral("ignored"), this);
        plain->setGeometry(660, 740, 560, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Qt does not clear an opaque widget, so the fill has to come before the headings and
        // reach every pixel.
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        theme::tx(QStringLiteral("Small controls"), 30, Ts().w(800).f(theme::F::wide))
            .paint(p, QRectF(40, 28, 1000, 40));
        const Ts label = Ts().w(700).c(QColor::fromRgba(theme::P.text3)).f(theme::F::semi);
        theme::tx(QStringLiteral("TAGS AND BADGES"), 13, label).paint(p, QRectF(40, 84, 400, 20));
        theme::tx(QStringLiteral("COVER PILLS"), 13, label).paint(p, QRectF(40, 194, 400, 20));
        theme::tx(QStringLiteral("TEXT TABS"), 13, label).paint(p, QRectF(40, 284, 400, 20));
        theme::tx(QStringLiteral("SWITCHES AND SCRUBBER"), 13, label).paint(p, QRectF(40, 356, 400, 20));
        theme::tx(QStringLiteral("SPINNERS"), 13, label).paint(p, QRectF(40, 450, 400, 20));
        theme::tx(QStringLiteral("FADE-IN"), 13, label).paint(p, QRectF(40, 544, 400, 20));
        theme::tx(QStringLiteral("EMPTY MESSAGES"), 13, label).paint(p, QRectF(660, 84, 400, 20));
        theme::tx(QStringLiteral("SECTION TITLES"), 13, label).paint(p, QRectF(660, 594, 400, 20));
        // The coloured background of the message drawn on a cover.
        theme::squircle(20).fill(QColor(0xFF6B3FA0)).paint(p, QRectF(700, 400, 480, 160));
    }

private:
    // Goes through all the tags, so the earlier choice is cleared in the same pass and one tag
    // stays selected.
    void selectTag(int index)
    {
        for (int i = 0; i < tags_.size(); ++i) tags_[i]->setSelected(i == index);
    }
    void selectPill(int index)
    {
        for (int i = 0; i < pills_.size(); ++i) pills_[i]->setSelected(i == index);
    }

    QList<UiTag*> tags_;
    QList<CoverPill*> pills_;
    TextTabs* tabs_ = nullptr;
    Scrubber* scrubber_ = nullptr;
    // The settled fraction of the bar, from 0 to 1. scrubbed_ holds the passing one during a drag
    // and starts at the same value.
    double position_ = 0.35;
    double scrubbed_ = 0.35;
};

[[maybe_unused]] const bool controlsRegistered =
    gallery::addPage(QStringLiteral("controls"),
                     QStringLiteral("tags, badges, cover pills, text tabs, switches, the scrubber, spinners, fade-in, "
                                    "empty messages, section titles"),
                     [] { return new ControlsPage; });

}  // namespace
