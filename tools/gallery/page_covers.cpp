// The covers page: covers loaded at several sizes and radii, one still
// loading (its address never arrives), and failed ones (no address, a
// missing file), drawn from images the page makes in a temporary folder.
#include <QPainter>
#include <QTemporaryDir>

#include "gallery.h"
#include "state/data.h"
#include "ui/cover.h"
#include "ui/image_service.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {

using theme::Ts;

// Addresses with this prefix are caught by the page's loader and never reach the real image
// loading.
constexpr const char* kPending = "gallery-pending:";

// Waits on a shared result that nothing completes, so a cover using it stays in its loading state.
// The result is static: every call waits on the same object, and it outlives the page.
QCoro::Task<QImage> neverArrives()
{
    static auto never = std::make_shared<cache::SharedResult<QImage>>();
    co_return co_await cache::awaitShared(never);
}

QImage artwork(int seed, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The seed turns the hue in steps of 67 degrees, with the second colour 140 degrees further
    // on. Seed 4 gives 268 and (268 + 140) % 360 = 48.
    const QColor a = QColor::fromHsv((seed * 67) % 360, 170, 230);
    const QColor b = QColor::fromHsv((seed * 67 + 140) % 360, 200, 90);
    QLinearGradient fill(0, 0, size.width(), size.height());
    fill.setColorAt(0, a);
    fill.setColorAt(1, b);
    p.fillRect(image.rect(), fill);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 70));
    // Taken from the shorter side so that the circle stays round and in proportion: 270 for a 900
    // x 900 image, 180 for a 1200 x 600 one.
    const double r = std::min(size.width(), size.height()) * 0.3;
    p.drawEllipse(QPointF(size.width() * 0.62, size.height() * 0.4), r, r);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRect(QRectF(0, size.height() * 0.72, size.width(), size.height() * 0.28));
    return image;
}

class CoversPage : public QWidget {
public:
    CoversPage()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Set before any Cover is made, so that their requests go through it. It captures nothing
        // and so does not depend on the page's lifetime.
        ImageService::instance().setLoader([](QString url, int width) -> QCoro::Task<QImage> {
            if (url.startsWith(QLatin1String(kPending))) return neverArrives();
            return data::loadImage(data::coverImage(url), width);
        });
        QStringList files;
        for (int i = 0; i < 6; ++i) {
            const QString file = dir_.filePath(QStringLiteral("cover%1.png").arg(i));
            // Image 4 is twice as wide as it is high. It appears in a square box in the row and
            // again in a 2:1 box below.
            artwork(i, i == 4 ? QSize(1200, 600) : QSize(900, 900)).save(file);
            files << file;
        }
        // Sizes with their corner radii. A radius of half the size makes a circle, as with 120 and
        // 60; the formula for 160 comes to 13.6.
        const struct {
            int size;
            double radius;
        } loaded[] = {{220, 18}, {160, 0.06 * 160 + 4}, {120, 60}, {72, 8}, {48, 6}, {36, 6}};
        int x = 40;
        for (int i = 0; i < 6; ++i) {
            auto* cover = new Cover(files[i], loaded[i].size, loaded[i].size, loaded[i].radius, this);
            cover->move(x, 110);
            x += loaded[i].size + 24;
        }
        auto* wide = new Cover(files[4], 320, 160, 14, this);
        wide->move(40, 420);
        auto* pending = new Cover(QLatin1String(kPending) + QStringLiteral("cover"), 160, 160, 14, this);
        pending->move(420, 420);
        auto* empty = new Cover(QString(), 160, 160, 14, this);
        empty->move(640, 420);
        // No file of this name is written to the folder, so loading fails. The radius of 80 on a
        // 160 box makes the failed cover round.
        auto* missing = new Cover(dir_.filePath(QStringLiteral("missing.jpg")), 160, 160, 80, this);
        missing->move(860, 420);
    }
    // The image service is shared by the whole process, so the loader is reset here or later pages
    // would keep using this one.
    ~CoversPage() override { ImageService::instance().setLoader({}); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        theme::tx(QStringLiteral("Covers"), 30, Ts().w(800).f(theme::F::wide)).paint(p, QRectF(40, 28, 1000, 40));
        const Ts label = Ts().w(700).c(QColor::fromRgba(theme::P.text3)).f(theme::F::semi);
        theme::tx(QStringLiteral("LOADED: 220 / 160 / 120 ROUND / 72 / 48 / 36"), 13, label)
            .paint(p, QRectF(40, 84, 1000, 20));
        theme::tx(QStringLiteral("A 2:1 IMAGE IN A 2:1 BOX"), 13, label).paint(p, QRectF(40, 394, 360, 20));
        theme::tx(QStringLiteral("LOADING"), 13, label).paint(p, QRectF(420, 394, 200, 20));
        theme::tx(QStringLiteral("NO ADDRESS"), 13, label).paint(p, QRectF(640, 394, 200, 20));
        theme::tx(QStringLiteral("MISSING FILE"), 13, label).paint(p, QRectF(860, 394, 200, 20));
        // Where the loading cover sits: it stays transparent.
        p.setPen(QPen(theme::wa(0.12), 1, Qt::DashLine));
        // The half-pixel offset centres the 1-pixel pen on whole pixels. The lines fall on pixels
        // 420 and 579, the outermost ones of the 160 x 160 cover.
        p.drawRect(QRectF(420.5, 420.5, 159, 159));
    }

private:
    // Holds the generated images, which are deleted together with the page.
    QTemporaryDir dir_;
};

[[maybe_unused]] const bool coversRegistered =
    gallery::addPage(QStringLiteral("covers"), QStringLiteral("covers at several sizes and radii, loading and failed"),
                     [] { return new CoversPage; });

}  // namespace
