// Build step: makes the program's icon assets from the package's SVG files.
//
// icon_assets <icon_names.txt> <package icons folder> <output folder>
//
// For each line "name source [filled]" of the table it writes
//   assets/icons/<name>.svg      drawn at sizes above 20
//   assets/icons/20/<name>.svg   drawn at sizes above 16 up to 20
//   assets/icons/16/<name>.svg   drawn at 16 and below
//   assets/icons/png/<s>/<name>.png for s = 16, 20 and 24, rendered at four
//   times the size from the vector file of that size.
// The small sizes get slightly heavier strokes, so thin lines keep their
// weight when they shrink. A filled icon is filled with its stroke colour.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>

namespace {

constexpr int kRasterScale = 4;

struct Variant {
    QString folder;  // below assets/icons/
    double strokeWidth;
};

int fail(const QString& message)
{
    QTextStream(stderr) << "icon_assets: " << message << '\n';
    return 1;
}

QByteArray variantOf(QByteArray svg, double strokeWidth, bool filled)
{
    QString text = QString::fromUtf8(svg);
    text.replace(QRegularExpression(QStringLiteral("<!--.*?-->\\s*"), QRegularExpression::DotMatchesEverythingOption),
                 QString());
    text.replace(QStringLiteral("stroke-width=\"2\""),
                 QStringLiteral("stroke-width=\"%1\"").arg(strokeWidth, 0, 'g', 3));
    if (filled) text.replace(QStringLiteral("fill=\"none\""), QStringLiteral("fill=\"currentColor\""));
    return text.toUtf8();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool rasterise(const QByteArray& svg, int size, const QString& path)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return false;
    QImage image(size * kRasterScale, size * kRasterScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(image.rect()));
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 4) return fail(QStringLiteral("usage: icon_assets <table> <package icons> <output>"));
    QFile table(args[1]);
    if (!table.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read ") + args[1]);
    const QDir source(args[2]);
    const QDir out(QDir(args[3]).filePath(QStringLiteral("assets/icons")));

    const Variant large{QString(), 2.0};
    const Variant medium{QStringLiteral("20"), 2.2};
    const Variant small{QStringLiteral("16"), 2.4};
    const struct {
        int size;
        const Variant* variant;
    } rasters[] = {{16, &small}, {20, &medium}, {24, &large}};

    int count = 0;
    for (const QString& raw : QString::fromUtf8(table.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")));
        if (fields.size() < 2) return fail(QStringLiteral("bad line: ") + line);
        const QString& name = fields[0];
        const bool filled = fields.value(2) == QLatin1String("filled");
        QFile file(source.filePath(fields[1] + QStringLiteral(".svg")));
        if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("no icon ") + fields[1]);
        const QByteArray svg = file.readAll();
        for (const Variant* variant : {&large, &medium, &small}) {
            const QString folder = variant->folder.isEmpty() ? out.path() : out.filePath(variant->folder);
            if (!writeFile(QDir(folder).filePath(name + QStringLiteral(".svg")),
                           variantOf(svg, variant->strokeWidth, filled)))
                return fail(QStringLiteral("cannot write the vector files of ") + name);
        }
        for (const auto& raster : rasters) {
            const QString path = out.filePath(QStringLiteral("png/%1/%2.png").arg(raster.size).arg(name));
            if (!rasterise(variantOf(svg, raster.variant->strokeWidth, filled), raster.size, path))
                return fail(QStringLiteral("cannot render ") + path);
        }
        ++count;
    }
    return count > 0 ? 0 : fail(QStringLiteral("the table names no icon"));
}
