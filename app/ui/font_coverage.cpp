#include "ui/font_coverage.h"

#include <fontconfig/fontconfig.h>

#include <QMutex>
#include <QMutexLocker>
#include <bitset>
#include <optional>

#include "ui/code_points.h"

namespace theme {

namespace {

// The scripts the text engine shapes only with a font's tables for them, and
// the OpenType script tags such tables go by.
struct TabledScript {
    QChar::Script script;
    const char* tags[2];
};

constexpr TabledScript kTabledScripts[] = {
    {QChar::Script_Syriac, {"syrc", nullptr}},    {QChar::Script_Thaana, {"thaa", nullptr}},
    {QChar::Script_Devanagari, {"deva", "dev2"}}, {QChar::Script_Bengali, {"beng", "bng2"}},
    {QChar::Script_Gurmukhi, {"guru", "gur2"}},   {QChar::Script_Gujarati, {"gujr", "gjr2"}},
    {QChar::Script_Oriya, {"orya", "ory2"}},      {QChar::Script_Tamil, {"taml", "tml2"}},
    {QChar::Script_Telugu, {"telu", "tel2"}},     {QChar::Script_Kannada, {"knda", "knd2"}},
    {QChar::Script_Malayalam, {"mlym", "mlm2"}},  {QChar::Script_Sinhala, {"sinh", nullptr}},
    {QChar::Script_Khmer, {"khmr", nullptr}},     {QChar::Script_Nko, {"nko", nullptr}},
};

using Scripts = std::bitset<QChar::ScriptCount>;

// The tabled scripts no installed font has tables for. Every font's
// capabilities, the application's fonts among them, are read at once.
Scripts readUncovered()
{
    Scripts uncovered;
    for (const TabledScript& tabled : kTabledScripts) uncovered.set(tabled.script);
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_CAPABILITY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!fonts) return {};  // nothing known: the text engine decides, as before
    for (int i = 0; i < fonts->nfont && uncovered.any(); ++i) {
        FcChar8* capability = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_CAPABILITY, n, &capability) == FcResultMatch; ++n) {
            const QByteArray text(reinterpret_cast<const char*>(capability));
            for (const TabledScript& tabled : kTabledScripts) {
                for (const char* tag : tabled.tags) {
                    if (tag && text.contains(QByteArray("otlayout:") + tag)) uncovered.reset(tabled.script);
                }
            }
        }
    }
    FcFontSetDestroy(fonts);
    return uncovered;
}

QMutex coverageMutex;
std::optional<Scripts> uncoveredScripts;

Scripts uncovered()
{
    // Texts are cut on the threads that draw pictures too.
    const QMutexLocker lock(&coverageMutex);
    if (!uncoveredScripts) uncoveredScripts = readUncovered();
    return *uncoveredScripts;
}

}  // namespace

bool shapeable(QChar::Script script) { return !uncovered().test(script); }

QString withShapeableCharacters(const QString& text)
{
    const Scripts none = uncovered();
    if (none.none()) return text;
    QString out;
    bool changed = false;
    for (qsizetype at = 0; at < text.size();) {
        const char32_t c = codePointAt(text, at);
        const qsizetype units = unitsOf(c);
        if (none.test(QChar::script(c))) {
            if (!changed) out = text.left(at);
            changed = true;
            out.append(QChar(kNoFontBox));
        } else if (changed) {
            out.append(QStringView(text).mid(at, units));
        }
        at += units;
    }
    return changed ? out : text;
}

void forgetFontCoverage()
{
    const QMutexLocker lock(&coverageMutex);
    uncoveredScripts.reset();
}

}  // namespace theme
