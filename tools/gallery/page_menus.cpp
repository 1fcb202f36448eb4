// The menu pages: a track menu with header, cover, ticks, a danger entry and
// an open submenu, opened near the left, right and bottom edges (one menu is
// open at a time, so one page per edge).
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include "gallery.h"
#include "ui/menu.h"
#include "ui/menu_panel.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {

using theme::Ts;

// Shows one long track menu on an otherwise plain page, in three variants that differ in where it
// opens. The page writes a cover image into its own temporary folder and then opens the menu from
// the event loop through open(), which a mouse press also calls with a new point. Where a variant
// names a submenu row, a synthetic mouse move over that row follows a moment later, so the submenu
// opens by the same route as under a real pointer. The entries carry empty tap handlers.
MenuItem item(const char* icon, const char* label)
{
    MenuItem entry;
    entry.icon = QLatin1String(icon);
    // Labels are read as UTF-8 because they may hold characters outside Latin-1, such as the
    // ellipsis in "New playlist…"; icon names are plain ASCII.
    entry.label = QString::fromUtf8(label);
    entry.onTap = [] {};
    return entry;
}

// Has no co_await, so the list is complete as soon as the coroutine has run.
QCoro::Task<std::vector<MenuItem>> playlists()
{
    co_return std::vector<MenuItem>{item("plus", "New playlist…"), item("music", "Road trip"),
                                    item("music", "Late night focus"), item("music", "Liked on the radio")};
}

MenuSpec trackMenu(const QString& cover)
{
    MenuSpec spec;
    spec.title = QStringLiteral("A Very Long Song Title That Does Not Fit The Header");
    spec.subtitle = QStringLiteral("Some Artist, Another Artist");
    spec.cover = cover;
    MenuItem add = item("plus-circle", "Add to playlist");
    // This entry gets its children from a task, while "View artist" below carries them ready-made,
    // so both kinds of submenu are covered.
    add.loadChildren = [] { return playlists(); };
    MenuItem artist = item("user", "View artist");
    artist.children = std::vector<MenuItem>{item("user", "Some Artist"), item("user", "Another Artist")};
    MenuItem liked = item("heart-filled", "Liked");
    liked.ticked = true;
    MenuItem remove = item("close", "Remove from this playlist");
    remove.danger = true;
    // Row numbers passed to MenusPage count through the groups from 0: Play is 0, Liked 3, "Add to
    // playlist" 4 and "View artist" 5. Adding or moving an entry here shifts them.
    spec.groups = {{item("play", "Play"), item("next", "Play next"), item("queue", "Add to queue")},
                   {liked, add, artist, item("music", "View album")},
                   {item("broadcast", "Play similar"), item("thumbs-down", "Not for me")},
                   {remove}};
    return spec;
}

class MenusPage : public QWidget {
public:
    MenusPage(QPoint position, int submenuRow, QString title)
        : position_(position), submenuRow_(submenuRow), title_(std::move(title))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        QImage image(400, 400, QImage::Format_RGB32);
        QLinearGradient fill(0, 0, 400, 400);
        fill.setColorAt(0, QColor(0xE0, 0x6C, 0x75));
        fill.setColorAt(1, QColor(0x2B, 0x1F, 0x4A));
        // The painter is a temporary that ends with this statement, so the image is no longer
        // being painted on when it is saved.
        QPainter(&image).fillRect(image.rect(), fill);
        cover_ = dir_.filePath(QStringLiteral("cover.png"));
        image.save(cover_);
        // Waits for the event loop, so the menu opens only after the constructor has finished.
        QTimer::singleShot(0, this, [this] { open(); });
    }
    // Closes the menu while the page and its cover folder still exist; the members go only after
    // this body.
    ~MenusPage() override { menu::closeMenu(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        theme::tx(title_, 30, Ts().w(800).f(theme::F::wide)).paint(p, QRectF(40, 28, 1000, 40));
        p.setPen(Qt::NoPen);
        p.setBrush(theme::accent);
        p.drawEllipse(QPointF(position_), 4, 4);  // where the pointer was
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        position_ = event->position().toPoint();
        open();
        update();
    }

private:
    void open()
    {
        menu::showMenu(this, position_, trackMenu(cover_));
        // A negative row, as on the bottom page, means no submenu.
        if (submenuRow_ < 0) return;
        // Point at the row, as the pointer would, to open its submenu.
        QTimer::singleShot(250, this, [this] {
            QWidget* layer = menu::openMenu();
            if (!layer) return;
            for (auto* panel : layer->findChildren<MenuPanel*>()) {
                // Submenu panels have a parent panel; only the root panel holds the row meant
                // here.
                if (panel->parentPanel()) continue;
                // Takes the panel's position off to get panel coordinates: a row centre at (200,
                // 300) in a panel at (80, 110) becomes (120, 190).
                const QPoint at = panel->rowGeometry(submenuRow_).center() - panel->pos();
                QMouseEvent move(QEvent::MouseMove, at, panel->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(panel, &move);
            }
        });
    }

    QPoint position_;
    int submenuRow_;
    QString title_;
    QTemporaryDir dir_;
    QString cover_;
};

[[maybe_unused]] const bool left =
    gallery::addPage(QStringLiteral("menus"), QStringLiteral("the menu with an open submenu near the left edge"),
                     [] { return new MenusPage(QPoint(80, 110), 4, QStringLiteral("Menu with a loaded submenu")); });
[[maybe_unused]] const bool right = gallery::addPage(
    QStringLiteral("menus-right"), QStringLiteral("the same menu at the right edge (the submenu flips)"),
    [] { return new MenusPage(QPoint(1100, 150), 5, QStringLiteral("Menu at the right edge")); });
[[maybe_unused]] const bool bottom =
    gallery::addPage(QStringLiteral("menus-bottom"), QStringLiteral("the same menu at the bottom edge"),
                     [] { return new MenusPage(QPoint(500, 860), -1, QStringLiteral("Menu at the bottom edge")); });

}  // namespace
