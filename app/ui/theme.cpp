/*
 * Holds the current palette and accent and turns roles, sizes and languages into fonts and
 * colours. A text style takes its font from a cache kept per thread, which is filled from the
 * role's own family followed by the fallback list, whose CJK entry depends on the thread's
 * interface language. Styles copy the palette's text colour when they are made, so one kept across
 * a change of palette holds the old colour.
 */
#include "ui/theme.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"

namespace theme {

Palette P = kDark;
QColor accent = QColor::fromRgba(kSwatches[0]);

void apply(int swatch)
{
    P = kDark;
    // Negative indexes become 0 before the cast, which would otherwise turn them into huge numbers
    // and pick the last swatch: -1 gives swatch 0, 9 gives swatch 5.
    accent = QColor::fromRgba(kSwatches[std::clamp<std::size_t>(std::size_t(std::max(swatch, 0)), 0, 5)]);
}

QStringList swatchNamesOf(const AppLocalizations& l10n)
{
    return {l10n.swatchLilac(), l10n.swatchSky(),  l10n.swatchMint(),
            l10n.swatchSun(),   l10n.swatchRose(), l10n.swatchFlame()};
}

QString familyOf(F role)
{
    switch (role) {
        case F::semi: return QStringLiteral("ArchivoSemi");
        case F::wide: return QStringLiteral("ArchivoWide");
        case F::body: break;
    }
    return QStringLiteral("Archivo");
}

QString cyrillicGreekFamilyOf(F role) { return familyOf(role) + QStringLiteral("CyrillicGreek"); }

QString cjkFamilyFor(const QString& languageTag)
{
    const l10n::Locale locale = l10n::Locale::fromTag(languageTag);
    const QString language = locale.canonicalLanguage();
    if (language == QLatin1String("ja")) return QStringLiteral("Noto Sans CJK JP");
    if (language == QLatin1String("ko")) return QStringLiteral("Noto Sans CJK KR");
    const QString country = locale.canonicalCountry();
    // Either sign is enough: Chinese with the script Hant needs no country, and Chinese for TW, HK
    // or MO needs no script. Other Chinese falls through to the simplified family.
    if (language == QLatin1String("zh") &&
        (locale.scriptCode == QLatin1String("Hant") || country == QLatin1String("TW") ||
         country == QLatin1String("HK") || country == QLatin1String("MO")))
        return QStringLiteral("Noto Sans CJK TC");
    return QStringLiteral("Noto Sans CJK SC");
}

const QStringList& designFallbackFamilies()
{
    static const QStringList families{QStringLiteral("PingFang SC"),         QStringLiteral("PingFang TC"),
                                      QStringLiteral("Hiragino Sans GB"),    QStringLiteral("Hiragino Sans"),
                                      QStringLiteral("Apple SD Gothic Neo"), QStringLiteral("Heiti SC"),
                                      QStringLiteral("Microsoft YaHei"),     QStringLiteral("Noto Sans CJK SC")};
    return families;
}

QStringList fallbackFamilies(F role)
{
    // Ours first, then the design's list, then the colour emoji font (Debian's
    // fonts-noto-color-emoji) for emoji in names and comments.
    return QStringList{cyrillicGreekFamilyOf(role), cjkFamilyFor(l10n::currentLocale().toLanguageTag())} +
           designFallbackFamilies() + QStringList{QString::fromLatin1(kEmojiFamily)};
}

// QColor gives an invalid colour for an alpha outside 0 to 1, hence the clamp.
QColor wa(double alpha) { return QColor::fromRgbF(1, 1, 1, float(std::clamp(alpha, 0.0, 1.0))); }
QColor ba(double alpha) { return QColor::fromRgbF(0, 0, 0, float(std::clamp(alpha, 0.0, 1.0))); }

namespace {

// The font of a role, pixel size and weight in the calling thread's
// interface language. Copies of one font share the engine it found: a font
// made afresh looks its families up again (with all their substitutes) the
// first time it measures or draws, which costs more than the text itself on
// a list's rows.
QFont fontOf(F role, int pixelSize, int weight)
{
    // One cache per thread needs no lock, and each follows its own thread's language.
    thread_local QHash<quint64, QFont> fonts;
    thread_local l10n::Locale fontsLocale;
    // A new language brings its CJK family: the fonts are made anew.
    const l10n::Locale& locale = l10n::currentLocale();
    if (locale.languageCode != fontsLocale.languageCode || locale.scriptCode != fontsLocale.scriptCode ||
        locale.countryCode != fontsLocale.countryCode) {
        fonts.clear();
        fontsLocale = locale;
    }
    // Role, pixel size and weight sit in separate bits, so different fonts never share a key:
    // weight in the low 16, size in the next 32, role above. The weight fits because ts clamps it
    // to 100..900.
    const quint64 key = (quint64(role) << 48) | (quint64(quint32(pixelSize)) << 16) | quint64(quint16(weight));
    const auto found = fonts.constFind(key);
    if (found != fonts.cend()) return *found;
    QFont font;
    font.setFamilies(QStringList{familyOf(role)} + fallbackFamilies(role));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    fonts.insert(key, font);
    return font;
}

}  // namespace

TextStyle ts(double size, const Ts& options)
{
    TextStyle style;
    // The font needs a whole pixel size of at least 1, while style.size keeps the exact value:
    // 13.4 draws at 13 px and stays 13.4 there.
    style.font = fontOf(options.role, std::max(1, int(std::lround(size))), std::clamp(options.weight, 100, 900));
    style.color = options.color.value_or(QColor::fromRgba(P.text));
    style.tnum = options.tabular;
    style.height = options.lineHeight;
    style.size = size;
    return style;
}

// Solves target = bg * (1 - alpha) + c * alpha with the smallest alpha that keeps c in range. Each
// channel needs its distance from bg divided by the room left towards white (or black when
// darkening), and the largest need wins. For bg 11, 11, 13 and target 24, 24, 27 the needs are
// 13/244 and 14/242, so alpha is about 0.058 and c about 236, 236, 255.
QColor glass(QColor target)
{
    const QColor base = QColor::fromRgba(P.bg);
    const double b[3] = {base.redF(), base.greenF(), base.blueF()};
    const double t[3] = {target.redF(), target.greenF(), target.blueF()};
    const bool lighten = t[0] + t[1] + t[2] >= 35.0 / 255.0;
    double alpha = 0;
    for (int i = 0; i < 3; ++i) {
        const double room = lighten ? 1.0 - b[i] : b[i];
        // A channel with no room left is skipped, as it would divide by zero.
        if (room > 0) alpha = std::max(alpha, std::abs(t[i] - b[i]) / room);
    }
    // No channel asks for a change, so the result is fully clear. Leaving here also keeps the
    // division by alpha below from meeting a zero.
    if (alpha == 0) {
        QColor clear = target;
        clear.setAlphaF(0);
        return clear;
    }
    double c[3];
    for (int i = 0; i < 3; ++i) c[i] = std::clamp(b[i] + (t[i] - b[i]) / alpha, 0.0, 1.0);
    return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(std::min(alpha, 1.0)));
}

}  // namespace theme
