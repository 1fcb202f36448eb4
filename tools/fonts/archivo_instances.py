#!/usr/bin/python3
"""Makes the program's static Archivo fonts from the variable font package.

For every role (family name and width) and weight it pins the variable font's
axes, merges the latin, latin-ext and vietnamese subsets into one font and
names it after the role, so that Qt sees three families with real weights.

Usage: archivo_instances.py <package folder> <output folder>
Needs fontTools (and brotli for the woff2 input): Debian's python3-fonttools
and python3-brotli.
"""
import pathlib
import sys

from fontTools import merge
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

ROLES = [("Archivo", 100), ("ArchivoSemi", 112.5), ("ArchivoWide", 125)]
WEIGHTS = [400, 500, 600, 700, 800, 900]
SUBSETS = ["latin", "latin-ext", "vietnamese"]
WEIGHT_NAMES = {400: "Regular", 500: "Medium", 600: "SemiBold", 700: "Bold", 800: "ExtraBold", 900: "Black"}


def rename(font, family, weight):
    style = WEIGHT_NAMES[weight]
    names = font["name"]
    # Only the names we set are kept: the variable font's instance and axis
    # names would describe fonts this one is not.
    names.names = []
    for name_id, text in ((1, family), (2, style), (3, f"{family}-{style}"), (4, f"{family} {style}"),
                          (6, f"{family}-{style}"), (16, family), (17, style)):
        names.setName(text, name_id, 3, 1, 0x409)
    os2 = font["OS/2"]
    os2.usWeightClass = weight
    os2.usWidthClass = 5
    bold = weight >= 700
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | (0b100000 if bold else 0b1000000)
    font["head"].macStyle = 1 if bold else 0


def main():
    package, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    scratch = out / "subsets"
    scratch.mkdir(exist_ok=True)
    for family, width in ROLES:
        for weight in WEIGHTS:
            parts = []
            for subset in SUBSETS:
                source = TTFont(str(package / "files" / f"archivo-{subset}-standard-normal.woff2"))
                static = instancer.instantiateVariableFont(source, {"wdth": width, "wght": weight})
                static.flavor = None
                path = scratch / f"{subset}.ttf"
                static.save(str(path))
                parts.append(str(path))
            font = merge.Merger().merge(parts)
            rename(font, family, weight)
            font.save(str(out / f"{family}-{weight}.ttf"))
    for path in scratch.iterdir():
        path.unlink()
    scratch.rmdir()


if __name__ == "__main__":
    main()
