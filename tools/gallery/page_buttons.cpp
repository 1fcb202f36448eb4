// The buttons page: every size, kind and state of the pill and circle
// buttons on the dark background and over a light and a dark cover, and the
// icon set at 20 px.
#include <QDir>
#include <QPainter>

#include "gallery.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {

using theme::Ts;

// entryList does not descend into subfolders, and sorting by name keeps the grid's order stable.
// `chopped(4)` drops ".svg", so "heart.svg" becomes "heart". With no matching files the list is
// empty and the grid draws nothing.
QStringList iconNames()
{
    // The icon set's names: the root folder's vector files.
    QStringList names;
    const QDir dir(QStringLiteral(":/assets/icons"));
    for (const QString& file : dir.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        names << file.chopped(4);
    return names;
}

// The buttons are child widgets placed by fixed coordinates and size hints; headings, covers and
// the icon grid are painted by the page beneath them. The two cover rectangles tie both halves
// together, so moving one moves its buttons and its gradient alike.
class ButtonsPage : public QWidget {
public:
    ButtonsPage()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Does nothing when pressed, but gives a button an action, which sets it apart from the
        // samples shown without one.
        const auto tap = [] {};
        const struct {
            BtnKind kind;
            const char* name;
        } kinds[] = {{BtnKind::primary, "Primary"}, {BtnKind::secondary, "Secondary"}, {BtnKind::danger, "Delete"}};
        const BtnSize sizes[] = {BtnSize::l, BtnSize::m, BtnSize::s};
        // Rows start at 110, 174 and 238, one per size; the headings in paintEvent use fixed
        // heights, so a change here must be matched there.
        int y = 110;
        for (BtnSize size : sizes) {
            int x = 40;
            for (const auto& kind : kinds) {
                auto* button = new Btn(QLatin1String(kind.name), size, kind.kind, this);
                button->setIcon(kind.kind == BtnKind::danger ? QStringLiteral("trash") : QStringLiteral("play"));
                button->setOnTap(tap);
                // The hint is read after the icon is set. The geometry must be applied before the
                // next line, because `width()` there has to return the new width to place the
                // following button.
                button->setGeometry(QRect(QPoint(x, y), button->sizeHint()));
                x += button->width() + 12;
            }
            // Has an action like its neighbours, so the disabled state is the one thing that tells
            // it from an enabled primary button.
            auto* disabled = new Btn(QStringLiteral("Disabled"), size, BtnKind::primary, this);
            disabled->setOnTap(tap);
            disabled->setEnabled(false);
            disabled->setGeometry(QRect(QPoint(x, y), disabled->sizeHint()));
            x += disabled->width() + 12;
            // No setOnTap here on purpose: this is the "NO ACTION" sample of the heading.
            auto* inert = new Btn(QStringLiteral("No action"), size, BtnKind::secondary, this);
            inert->setGeometry(QRect(QPoint(x, y), inert->sizeHint()));
            x += inert->width() + 24;
            for (const char* icon : {"previous", "pause", "next", "more"}) {
                auto* round = new IconBtn(QLatin1String(icon), size, this);
                round->setOnTap(tap);
                round->setGeometry(QRect(QPoint(x, y), round->sizeHint()));
                x += round->width() + 10;
            }
            auto* off = new IconBtn(QStringLiteral("heart"), size, this);
            off->setOnTap(tap);
            off->setEnabled(false);
            off->setGeometry(QRect(QPoint(x, y), off->sizeHint()));
            y += 64;
        }

        auto* back = new BackBtn(tap, this);
        back->move(40, 320);
        int x = 100;
        // The same pill at three heights; x advances by each one's resulting width.
        for (double height : {46.0, 40.0, 34.0}) {
            auto* pill = new PlayPill(std::nullopt, QStringLiteral("play"), height, tap, false, this);
            pill->setGeometry(QRect(QPoint(x, 320), pill->sizeHint()));
            x += pill->width() + 12;
        }
        // The empty braces pass no action, for comparison with the 40 px pill before it.
        auto* none = new PlayPill(std::nullopt, QStringLiteral("play"), 40, {}, false, this);
        none->setGeometry(QRect(QPoint(x, 320), none->sizeHint()));
        x += none->width() + 12;
        auto* soft = new SoftPill(QStringLiteral("Shuffle"), tap, this);
        soft->setGeometry(QRect(QPoint(x, 320), soft->sizeHint()));
        x += soft->width() + 12;
        auto* wide = new Btn(QStringLiteral("Expanded"), BtnSize::m, BtnKind::secondary, this);
        wide->setIcon(QStringLiteral("plus"));
        wide->setExpand(true);
        wide->setOnTap(tap);
        // A fixed 260 px instead of the size hint, so there is spare width for the expanded button
        // to fill.
        wide->setGeometry(x, 320, 260, 40);

        // Over covers: light (the light form) and dark.
        lightCover_ = QRect(40, 420, 560, 150);
        darkCover_ = QRect(640, 420, 600, 150);
        for (const QRect& cover : {lightCover_, darkCover_}) {
            // Compared by value, which works because the two rectangles differ.
            const bool light = cover == lightCover_;
            int cx = cover.left() + 24;
            for (BtnSize size : sizes) {
                auto* round = new IconBtn(QStringLiteral("heart"), size, this);
                round->setOnCover(true, light);
                round->setOnTap(tap);
                const int side = round->sizeHint().width();
                // Centres circles of different sizes in a 48 px band that starts 30 px below the
                // cover's top: a side of 40 is shifted by (48 - 40) / 2 = 4, so it starts at 34,
                // the offset the fixed 40 px "more" button uses.
                round->setGeometry(cx, cover.top() + 30 + (48 - side) / 2, side, side);
                cx += side + 12;
            }
            auto* more = new IconBtn(QStringLiteral("more"), BtnSize::m, this);
            more->setOnCover(true, light);
            more->setOnTap(tap);
            more->setGeometry(cx, cover.top() + 34, 40, 40);
            cx += 56;
            auto* pill = new PlayPill(std::nullopt, QStringLiteral("play"), 46, tap, true, this);
            pill->setGeometry(QRect(QPoint(cx, cover.top() + 30), pill->sizeHint()));
            cx += pill->width() + 12;
            auto* secondary = new Btn(QStringLiteral("Save"), BtnSize::l, BtnKind::secondary, this);
            secondary->setIcon(QStringLiteral("plus"));
            secondary->setOnCover(true);
            secondary->setOnTap(tap);
            secondary->setGeometry(QRect(QPoint(cx, cover.top() + 30), secondary->sizeHint()));
        }
        // Listed once here, so a repaint does not read the folder again.
        names_ = iconNames();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        theme::tx(QStringLiteral("Buttons and icons"), 30, Ts().w(800).f(theme::F::wide))
            .paint(p, QRectF(40, 28, 1000, 40));
        const Ts label = Ts().w(700).c(QColor::fromRgba(theme::P.text3)).f(theme::F::semi);
        theme::tx(QStringLiteral("SIZES L, M, S: PRIMARY, SECONDARY, DANGER, DISABLED, NO ACTION, ICON BUTTONS"), 13,
                  label)
            .paint(p, QRectF(40, 84, 1200, 20));
        theme::tx(QStringLiteral("BACK, PLAY PILLS 46 / 40 / 34, PLAY PILL WITHOUT ACTION, SOFT PILL, EXPANDED"), 13,
                  label)
            .paint(p, QRectF(40, 294, 1200, 20));
        theme::tx(QStringLiteral("OVER A LIGHT COVER AND A DARK COVER"), 13, label).paint(p, QRectF(40, 394, 1200, 20));

        // The gradient runs from corner to corner in page coordinates, so it has to be built from
        // the same rectangle that is filled.
        QLinearGradient light(lightCover_.topLeft(), lightCover_.bottomRight());
        light.setColorAt(0, QColor(0xF4, 0xE8, 0xD2));
        light.setColorAt(1, QColor(0xE9, 0xC9, 0xA8));
        p.setPen(Qt::NoPen);
        p.fillPath(theme::squirclePath(QRectF(lightCover_), 18), light);
        QLinearGradient dark(darkCover_.topLeft(), darkCover_.bottomRight());
        dark.setColorAt(0, QColor(0x2B, 0x1F, 0x4A));
        dark.setColorAt(1, QColor(0x0E, 0x3B, 0x4F));
        p.fillPath(theme::squirclePath(QRectF(darkCover_), 18), dark);

        theme::tx(QStringLiteral("ICON SET AT 20 PX"), 13, label).paint(p, QRectF(40, 600, 400, 20));
        // Filled row by row. Icon 9 falls in column 9 % 8 = 1 and row 9 / 8 = 1, at (190, 666). A
        // name starts 28 px in and is 118 px wide, ending 4 px before the next 150 px cell.
        const int columns = 8;
        for (int i = 0; i < names_.size(); ++i) {
            const QPointF at(40 + (i % columns) * 150, 632 + (i / columns) * 34);
            Ico(names_[i], 20).paint(p, at);
            theme::tx(names_[i], 12, Ts().w(500).c(QColor::fromRgba(theme::P.text2)))
                .paint(p, QRectF(at.x() + 28, at.y() + 1, 118, 18));
        }
    }

private:
    QRect lightCover_;
    QRect darkCover_;
    QStringList names_;
};

// The returned value is never needed; initialising the constant is what adds the page to the map
// that main looks names up in.
[[maybe_unused]] const bool buttonsRegistered = gallery::addPage(
    QStringLiteral("buttons"),
    QStringLiteral(
        "pill and circle buttons in every size, kind and state, on the background and over covers; the icon set"),
    [] { return new ButtonsPage; });

}  // namespace
