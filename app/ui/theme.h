#pragma once

// The one place that fixes how the program looks: the dark palette, the
// accent swatches, the three font roles, text styles and the colour helpers.
// theme::P and theme::accent are process-wide; the root view sets them with
// apply() when the accent swatch changes, and the views read them while they
// refresh.

#include <QColor>
#include <QFont>
#include <QStringList>
#include <array>
#include <optional>

class AppLocalizations;

namespace theme {

struct Palette {
    bool dark = true;
    QRgb bg = 0xFF0B0B0D;
    QRgb surface = 0xFF18181B;
    QRgb surface2 = 0xFF242428;
    QRgb surface3 = 0xFF303036;
    QRgb line = 0x0FFFFFFF;
    QRgb text = 0xFFF7F7F8;
    QRgb text2 = 0xFFA1A1AA;
    QRgb text3 = 0xFF85858F;
    QRgb strong = 0xFFF7F7F8;
    QRgb panel = 0xFF18181B;
};

// The one dark palette.
inline constexpr Palette kDark{};

// The accent swatches in index order: lilac, sky, mint, sun, rose, flame.
inline constexpr std::array<QRgb, 6> kSwatches{0xFFD6B0FA, 0xFF8EC5FF, 0xFF8FE3C0, 0xFFF6C453, 0xFFFF9EB5, 0xFFFF9A5C};

// The current palette and accent colour.
extern Palette P;
extern QColor accent;

// P becomes the dark palette and accent the swatch at the index (clamped to
// the six swatches).
void apply(int swatch);

// The six swatch names of the table, in swatch order.
QStringList swatchNamesOf(const AppLocalizations& l10n);

// Font roles: one family at three widths.
enum class F { body, semi, wide };
QString familyOf(F role);
// The Cyrillic and Greek letters of a role, fitted to its family (the family
// itself has none).
QString cyrillicGreekFamilyOf(F role);
// Debian's CJK family whose letters are drawn as the language writes them:
// Japanese, Korean, traditional or (for any other language) simplified Chinese.
QString cjkFamilyFor(const QString& languageTag);
// The families a text style of the role lists after its own, in this order:
// the role's Cyrillic and Greek letters, the CJK family of the calling
// thread's interface language, the design's list and the colour emoji font.
QStringList fallbackFamilies(F role);
// The design's fallback list, of other systems' fonts and Debian's.
const QStringList& designFallbackFamilies();
// The colour emoji font, last in the fallback list.
inline constexpr char kEmojiFamily[] = "Noto Color Emoji";

// White and black with an alpha of 0..1.
QColor wa(double alpha);
QColor ba(double alpha);

struct TextStyle {
    QFont font;
    QColor color;
    // Digits in cells of equal width (the font's "tnum" feature).
    bool tnum = false;
    // Line height as a multiple of the size; none: the font's own.
    std::optional<double> height;
    double size = 14;
};

// The optional parts of a text style, set by name:
// Ts().w(700).c(color).f(F::wide).tnum().h(1.4).
struct Ts {
    int weight = 600;
    std::optional<QColor> color;
    F role = F::body;
    bool tabular = false;
    std::optional<double> lineHeight;

    Ts& w(int value)
    {
        weight = value;
        return *this;
    }
    Ts& c(QColor value)
    {
        color = value;
        return *this;
    }
    Ts& f(F value)
    {
        role = value;
        return *this;
    }
    Ts& tnum(bool value = true)
    {
        tabular = value;
        return *this;
    }
    Ts& h(double value)
    {
        lineHeight = value;
        return *this;
    }
};

// The text style of a size in logical pixels. Without a colour it is the
// palette's text colour, never the accent.
TextStyle ts(double size, const Ts& options = {});

// A translucent colour that, painted over bg, gives the opaque target.
QColor glass(QColor target);

}  // namespace theme
