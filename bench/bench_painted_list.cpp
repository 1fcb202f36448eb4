// Prints the time to paint one frame of a 10,000-row painted list while it
// scrolls: each frame moves the list a few pixels (new rows are laid out as
// they come into view) and paints the whole viewport.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextStream>
#include <algorithm>
#include <vector>

#include "ui/painted_list.h"
#include "ui/row_index.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"

#include "bench_args.h"

namespace {

constexpr int kRows = 10000;
// The rectangles and baselines in layoutRow and paintRow are fixed numbers that fit this height
// (the hover shape spans 2 to 54), so a change here means changing them too.
constexpr double kRowHeight = 56;

// Holds the texts already cut to width, so paintRow only draws and never measures or elides titles
// and albums.
struct SongLayout : RowLayout {
    QString title;
    QString artists;
    QString album;
    QString duration;
};

// Rows like a songs tab: number, title over artist links, album link, duration.
class Songs : public PaintedListDelegate {
public:
    int rowCount() const override { return kRows; }

    std::unique_ptr<RowLayout> layoutRow(int index, QSizeF size) override
    {
        auto layout = std::make_unique<SongLayout>();
        // In a row 1000 px wide the album starts at 550 and the title may take 470 px; drawn from
        // x = 56, it ends by 526, short of the album.
        const double albumLeft = size.width() * 0.55;
        const QFontMetricsF title(theme::ts(14, theme::Ts().w(600)).font);
        const QFontMetricsF small(theme::ts(13, theme::Ts().w(500)).font);
        layout->title = title.elidedText(QStringLiteral("Song number %1 with a reasonably long title").arg(index),
                                         Qt::ElideRight, albumLeft - 80);
        const QString first = QStringLiteral("Artist %1").arg(index % 97);
        const QString second = QStringLiteral("Guest %1").arg(index % 13);
        layout->artists = first + QStringLiteral(", ") + second;
        layout->links << LinkSpan{QRectF(56, 30, small.horizontalAdvance(first), small.height()), {first, first}};
        // paintRow draws both artists as one string, so the second link starts after the measured
        // width of the first name and its comma and space.
        layout->links << LinkSpan{QRectF(56 + small.horizontalAdvance(first + QStringLiteral(", ")), 30,
                                         small.horizontalAdvance(second), small.height()),
                                  {second, second}};
        layout->album =
            small.elidedText(QStringLiteral("Album %1").arg(index / 12), Qt::ElideRight, size.width() - albumLeft - 90);
        // The album link has to be appended last, because paintRow takes links.last() as the
        // rectangle to draw the album in.
        layout->links << LinkSpan{QRectF(albumLeft, 18, small.horizontalAdvance(layout->album), small.height()),
                                  {layout->album, layout->album}};
        // Row 75 gives 2 + 3 minutes and 15 seconds, shown as 5:15; the seconds are padded to two
        // digits.
        layout->duration = QStringLiteral("%1:%2").arg(2 + index % 4).arg(index % 60, 2, 10, QLatin1Char('0'));
        return layout;
    }

    void paintRow(QPainter& p, const RowPaint& row) override
    {
        // The cast is unchecked and relies on layoutRow making nothing but SongLayout objects.
        const auto* layout = static_cast<const SongLayout*>(row.layout);
        if (row.hovered) theme::squircle(12).fill(theme::wa(0.06)).paint(p, QRectF(8, 2, row.size.width() - 16, 52));
        row_index::paintContent(p, row_index::Content::number, QRectF(8, 0, 40, kRowHeight), Qt::AlignCenter,
                                row.index + 1, QColor::fromRgba(theme::P.text3), 0, 0);
        p.setFont(titleFont_);
        p.setPen(QColor::fromRgba(theme::P.text));
        p.drawText(QPointF(56, 24), layout->title);
        p.setFont(smallFont_);
        p.setPen(QColor::fromRgba(theme::P.text2));
        p.drawText(QPointF(56, 44), layout->artists);
        p.drawText(layout->links.last().rect, Qt::AlignLeft | Qt::AlignVCenter, layout->album);
        // Measured with the font it is drawn in, so that the duration ends 32 px from the right
        // edge whatever its width.
        const double w = theme::tabularWidth(digits_, layout->duration);
        p.setPen(QColor::fromRgba(theme::P.text3));
        theme::drawTabular(p, QPointF(row.size.width() - 32 - w, 33), digits_, layout->duration);
    }

private:
    // Built once per delegate rather than for each painted row. The title and small fonts must
    // match those layoutRow measures with, or the elision and link rectangles no longer fit the
    // drawn text.
    QFont titleFont_ = theme::ts(14, theme::Ts().w(600)).font;
    QFont smallFont_ = theme::ts(13, theme::Ts().w(500)).font;
    QFont digits_ = theme::ts(13, theme::Ts().w(600).tnum()).font;
};

// Nearest rank on a sorted copy, so the caller's order stays. With 200 values, p = 0.95 gives
// 189.55 and so index 189, and p = 1.0 gives the largest. The values must not be empty, as size()
// - 1 would wrap round.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin; no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::noArguments(argc, argv, "bench_painted_list");
    QTextStream out(stdout);

    PaintedList list(kRowHeight);
    list.setFadeIn(false);
    list.setDelegate(std::make_unique<Songs>());
    list.resize(1232, 800);
    list.show();
    QApplication::processEvents();
    QWidget* viewport = list.viewport();
    // Twice the logical size with a ratio of 2, so the painting keeps its logical coordinates but
    // fills four times the pixels.
    QImage frame(viewport->size() * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);

    // Renders synchronously into the image, so the timer read right after it covers the whole
    // frame, background fill included.
    const auto paintFrame = [&] {
        frame.fill(QColor::fromRgba(theme::P.bg));
        viewport->render(&frame);
    };
    QElapsedTimer timer;
    timer.start();
    paintFrame();
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;

    // Smooth scrolling, 9 px a frame, through the first 3,000 rows.
    constexpr int kFrames = 2000;
    std::vector<double> times;
    times.reserve(kFrames);
    QScrollBar* bar = list.verticalScrollBar();
    for (int i = 0; i < kFrames; ++i) {
        // The bar moves before the timer restarts, so work done inside setValue is not part of the
        // frame's time.
        bar->setValue(bar->value() + 9);
        timer.restart();
        paintFrame();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Jumps of a page or more: every row in view is laid out anew.
    std::vector<double> jumps;
    for (int i = 0; i < 200; ++i) {
        // The product peaks at 199 * 48611 = 9,673,589, well within int, and the remainder keeps
        // it inside the scroll range. The first jump goes back to the top.
        bar->setValue((i * 48611) % bar->maximum());
        timer.restart();
        paintFrame();
        jumps.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    double sum = 0;
    for (double t : times) sum += t;
    out << "painted list, 10,000 rows of " << kRowHeight << " px, viewport " << viewport->width() << " x "
        << viewport->height() << " at ratio 2\n";
    out << "first frame: " << firstMs << " ms\n";
    out << "scrolling 9 px a frame (" << kFrames << " frames): mean " << sum / kFrames << " ms, median "
        << percentile(times, 0.5) << " ms, p95 " << percentile(times, 0.95) << " ms, max " << percentile(times, 1.0)
        << " ms\n";
    out << "jumping to a new page (200 frames): median " << percentile(jumps, 0.5) << " ms, p95 "
        << percentile(jumps, 0.95) << " ms\n";
    // Read after both loops, so the counts reflect the scrolling and the jumps together.
    out << "layouts made: " << list.layoutsMade() << ", kept now: " << list.keptLayouts() << "\n";
    return 0;
}
