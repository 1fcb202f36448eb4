#!/usr/bin/python3
"""Makes the Cyrillic and Greek companions of the program's Archivo fonts.

Archivo has no Cyrillic and no Greek letters. For every role and weight of
the Archivo instances this takes those letters from Debian's variable Inter
font and fits them to the Archivo font they stand beside: scaled to its cap
height, widened to its role's width, and drawn at the Inter weight whose
upright stems are as thick as the Archivo font's. Each companion is a family
of its own ("ArchivoCyrillicGreek", "ArchivoSemiCyrillicGreek",
"ArchivoWideCyrillicGreek") holding only those letters, so the text falls
back to it for them and for nothing else.

Usage: cyrillic_greek_instances.py <Inter variable font> <Archivo instances folder> <output folder>
Needs fontTools: Debian's python3-fonttools; the Inter font is Debian's
fonts-inter-variable.
"""
import pathlib
import sys

from fontTools import subset
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

from archivo_instances import rename

ROLES = ["Archivo", "ArchivoSemi", "ArchivoWide"]
WEIGHTS = [400, 500, 600, 700, 800, 900]
# Greek, Greek Extended, Cyrillic, Cyrillic Supplement and Extended A to C.
RANGES = [(0x0370, 0x03FF), (0x1F00, 0x1FFF), (0x0400, 0x052F), (0x1C80, 0x1C8F), (0x2DE0, 0x2DFF),
          (0xA640, 0xA69F)]
# The letters whose widths the roles compare, and the one whose stem they measure.
LATIN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
STEM = "l"


def letters(font):
    return {code for code in font.getBestCmap() if any(low <= code <= high for low, high in RANGES)}


def width_of(font, text):
    cmap, metrics = font.getBestCmap(), font["hmtx"]
    return sum(metrics[cmap[ord(c)]][0] for c in text)


def stem_of(font):
    glyphs = font.getGlyphSet()
    pen = BoundsPen(glyphs)
    glyphs[font.getBestCmap()[ord(STEM)]].draw(pen)
    return pen.bounds[2] - pen.bounds[0]


def measured(archivo, inter, weight):
    """The Inter instance at a weight and how it compares: its scale to the
    Archivo font's cap height, its widening to the Archivo font's width and
    its stem as it would be drawn."""
    static = instancer.instantiateVariableFont(inter, {"wght": weight})
    scale = archivo["OS/2"].sCapHeight / static["OS/2"].sCapHeight
    widen = width_of(archivo, LATIN) / (width_of(static, LATIN) * scale)
    return static, scale, widen, stem_of(static) * scale * widen


def matching_weight(archivo, inter):
    """The Inter weight whose drawn stems match the Archivo font's."""
    target = stem_of(archivo)
    low, high = 100.0, 900.0
    for _ in range(8):
        middle = (low + high) / 2
        if measured(archivo, inter, middle)[3] < target:
            low = middle
        else:
            high = middle
    return (low + high) / 2


def scale_kerning(font, factor):
    if "GPOS" not in font:
        return
    for lookup in font["GPOS"].table.LookupList.Lookup:
        for table in lookup.SubTable:
            if lookup.LookupType == 9:
                table = table.ExtSubTable
            if table.LookupType != 2:
                continue
            records = []
            if table.Format == 1:
                for pair_set in table.PairSet:
                    records += pair_set.PairValueRecord
            else:
                for class1 in table.Class1Record:
                    records += class1.Class2Record
            for record in records:
                for value in (getattr(record, "Value1", None), getattr(record, "Value2", None)):
                    for field in ("XAdvance", "XPlacement"):
                        if value is not None and hasattr(value, field):
                            setattr(value, field, round(getattr(value, field) * factor))


def fitted(static, archivo, scale, widen):
    """The letters of the Inter instance, drawn to the Archivo font's size and width."""
    options = subset.Options()
    options.layout_features = ["kern"]
    options.name_IDs = []
    options.notdef_outline = True
    options.drop_tables += ["DSIG", "STAT", "HVAR"]
    cut = subset.Subsetter(options)
    cut.populate(unicodes=letters(static))
    cut.subset(static)

    glyphs = static.getGlyphSet()
    outlines = {}
    for name in static.getGlyphOrder():
        # Drawn whole: a component scaled apart from its base would not fit it.
        recording = DecomposingRecordingPen(glyphs)
        glyphs[name].draw(recording)
        pen = TTGlyphPen(None)
        recording.replay(TransformPen(pen, (scale * widen, 0, 0, scale, 0, 0)))
        outlines[name] = pen.glyph()
    for name, outline in outlines.items():
        advance = round(static["hmtx"][name][0] * scale * widen)
        static["glyf"][name] = outline
        outline.recalcBounds(static["glyf"])
        static["hmtx"][name] = (advance, getattr(outline, "xMin", 0))
    scale_kerning(static, scale * widen)

    # The Archivo font's em and vertical metrics: the lines stay as tall.
    static["head"].unitsPerEm = archivo["head"].unitsPerEm
    for table, fields in (("hhea", ("ascent", "descent", "lineGap")),
                          ("OS/2", ("sTypoAscender", "sTypoDescender", "sTypoLineGap", "usWinAscent",
                                    "usWinDescent", "sxHeight", "sCapHeight"))):
        for field in fields:
            setattr(static[table], field, getattr(archivo[table], field))
    return static


def cut_to(font, codes):
    options = subset.Options()
    options.layout_features = ["kern"]
    options.name_IDs = ["*"]
    options.drop_tables += ["DSIG", "STAT"]
    cut = subset.Subsetter(options)
    cut.populate(unicodes=codes)
    cut.subset(font)
    return font


def main():
    inter_path, archivo_dir, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    out.mkdir(parents=True, exist_ok=True)
    latin = {ord(c) for c in LATIN}
    # The weight is searched on the measured letters alone, which instance quickly.
    probe = cut_to(TTFont(str(inter_path)), latin)
    inter = TTFont(str(inter_path))
    inter = cut_to(inter, letters(inter) | latin)
    for role in ROLES:
        for weight in WEIGHTS:
            archivo = TTFont(str(archivo_dir / f"{role}-{weight}.ttf"))
            static, scale, widen = measured(archivo, inter, matching_weight(archivo, probe))[:3]
            font = fitted(static, archivo, scale, widen)
            rename(font, f"{role}CyrillicGreek", weight)
            font.save(str(out / f"{role}CyrillicGreek-{weight}.ttf"))


if __name__ == "__main__":
    main()
