#!/usr/bin/env python3
"""Fails on a colour written as a literal in app/ui outside the theme files.

Every colour of the controls comes from a named entry of the theme (the palette
in ui/theme.h and the tokens in ui/theme_*.h). Outside those files this check
reports, per file and line:

- a hexadecimal number of six or eight digits (0xRRGGBB, 0xAARRGGBB): taken as a
  colour whatever it is used for, since a QRgb converts to a QColor silently;
- a colour made from numbers: QColor(...) or QColor{...}, QColor::fromRgb*,
  fromHsv*, fromHsl*, fromCmyk*, qRgb, qRgba, qRgba64 or setRgb*/setHsv*/setHsl*
  with a numeric literal in its arguments, and QColor("...") from a name;
- a "#rgb", "#rrggbb" or "#aarrggbb" text inside a string literal;
- a global colour: Qt::white, Qt::black, Qt::transparent and the other
  Qt::GlobalColor names, and anything of QColorConstants.

Comments are ignored. `colour_literals.py [app/ui]` checks the folder;
`colour_literals.py --self-test` checks the checker against samples.
"""
import pathlib
import re
import sys

GLOBAL_COLOURS = (
    "color0 color1 black white darkGray gray lightGray red green blue cyan magenta yellow "
    "darkRed darkGreen darkBlue darkCyan darkMagenta darkYellow transparent"
).split()

HEX_NUMBER = re.compile(r"(?<![\w.])0[xX](?:[0-9A-Fa-f]{8}|[0-9A-Fa-f]{6})(?![0-9A-Fa-f.'])[uUlL]*\b")
GLOBAL_COLOUR = re.compile(r"\bQt\s*::\s*(?:" + "|".join(GLOBAL_COLOURS) + r")\b|\bQColorConstants\s*::")
COLOUR_CALL = re.compile(
    r"(?:\bQColor\s*::\s*(?:fromRgb\w*|fromHsv\w*|fromHsl\w*|fromCmyk\w*|fromString)"
    r"|\bQColor(?=\s*[({])"
    r"|\bQColor\s+(?!operator\b)\w+(?=\s*[({])"
    r"|\bqRgba?(?:64)?"
    r"|(?:\.|->)\s*set(?:Rgb\w*|Hsv\w*|Hsl\w*|Cmyk\w*|NamedColor))\s*([({])"
)
NUMBER = re.compile(r"(?<![\w.])(?:\d[\d']*\.?\d*|\.\d+)(?:[eE][-+]?\d+)?[fFuUlL]*(?![\w])|(?<![\w.])0[xX][0-9A-Fa-f']+")
PARAMETER = re.compile(r"\b(?:const|int|double|float|qreal|bool|QColor|QRgb)\s*[&*]?\s*\w+\s*(?:=|,|$)")
HASH_COLOUR = re.compile(r"#(?:[0-9A-Fa-f]{8}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{3,4})(?![0-9A-Za-z_])")
STRING_MARK = "\x01"


def strip_code(text):
    """Returns the text with comments blanked and every string literal replaced
    by STRING_MARK plus spaces (lines keep their numbers), and the list of
    (line, string body) of the string literals."""
    out = []
    strings = []
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            out.append(c)
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            chunk = text[i:end]
            out.append(re.sub(r"[^\n]", " ", chunk))
            line += chunk.count("\n")
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2 : open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            chunk = text[i:end]
            strings.append((line, chunk[len(delimiter) + 3 : -(len(delimiter) + 2)]))
            out.append(STRING_MARK + re.sub(r"[^\n]", " ", chunk[1:]))
            line += chunk.count("\n")
            i = end
        elif c == '"' or (c == "'" and not (i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_"))):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            if c == '"':
                strings.append((line, text[i + 1 : j - 1]))
            out.append(STRING_MARK + " " * (j - i - 1))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out), strings


def call_arguments(code, open_index):
    """The text between the bracket at open_index and its partner."""
    pairs = {"(": ")", "{": "}"}
    depth, closing = 0, pairs[code[open_index]]
    for j in range(open_index, len(code)):
        if code[j] == code[open_index]:
            depth += 1
        elif code[j] == closing:
            depth -= 1
            if depth == 0:
                return code[open_index + 1 : j]
    return code[open_index + 1 :]


def findings(text):
    code, strings = strip_code(text)
    found = []

    def line_of(index):
        return code.count("\n", 0, index) + 1

    for m in HEX_NUMBER.finditer(code):
        found.append((line_of(m.start()), "hex colour " + m.group(0)))
    for m in GLOBAL_COLOUR.finditer(code):
        found.append((line_of(m.start()), "global colour " + re.sub(r"\s+", "", m.group(0))))
    for m in COLOUR_CALL.finditer(code):
        arguments = call_arguments(code, m.start(1))
        # An index (colours[1]) is no colour literal.
        while True:
            bare = re.sub(r"\[[^\[\]]*\]", "", arguments)
            if bare == arguments:
                break
            arguments = bare
        # A function declared with a default argument is no colour.
        if PARAMETER.search(arguments):
            continue
        if NUMBER.search(arguments) or arguments.strip().startswith(STRING_MARK):
            name = re.sub(r"\s+", " ", code[m.start() : m.start(1)]).strip().replace(" ::", "::").replace(":: ", "::")
            found.append((line_of(m.start()), f"colour from literals {name}(...)"))
    for line, body in strings:
        for m in HASH_COLOUR.finditer(body):
            found.append((line, f'colour text "{m.group(0)}"'))
    return sorted(set(found))


def is_theme_file(path):
    return path.name in ("theme.h", "theme.cpp") or path.name.startswith("theme_")


def check(folder):
    problems = 0
    for path in sorted(folder.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file() or is_theme_file(path):
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for line, what in findings("\n".join(lines)):
            problems += 1
            print(f"{path}:{line}: {what}: {lines[line - 1].strip()}")
    if problems:
        print(f"{problems} colour literal(s) in {folder}: name them in the theme (ui/theme.h, ui/theme_*.h).")
        return 1
    print(f"No colour literal in {folder} outside the theme files.")
    return 0


# Each sample is one line of C++ and whether the check must report it.
SAMPLES = [
    ("constexpr QRgb kInk = 0xFF0B0B0D;", True),
    ("p.fillRect(r, 0x0B0B0D);", True),
    ("Ico(name, 16, 0xfff7f7f8u).paint(p, at);", True),
    ("return QColor(255, 0, 0);", True),
    ("return QColor{12, 12, 13, 200};", True),
    ("auto c = QColor::fromRgbF(0, 0, 0, dark ? 0.63f : 0.12f);", True),
    ("auto c = QColor::fromHsv(200, 40, 90);", True),
    ("const QRgb v = qRgba(1, 2, 3, 4);", True),
    ("color.setRgb(10, 20, 30);", True),
    ('QColor named("tomato");', True),
    ("const QColor shade(12, 12, 13);", True),
    ("QColor blend(QColor a, double t = 0.5);", False),
    ('label->setStyleSheet("color: #a1a1aa");', True),
    ('auto c = QColor::fromString("#fff");', True),
    ("painter.fillRect(r, Qt::white);", True),
    ("image.fill(Qt :: transparent);", True),
    ("auto c = QColorConstants::Svg::red;", True),
    ("QColor c = QColor::fromRgbF(float(mix(a.redF(), b.redF())), g, b2, a2);", False),
    ("QColor c = QColor::fromRgba(theme::P.text);", False),
    ("QColor none = QColor();", False),
    ("fill_.animateTo(theme::tag::hoverFill, theme::tag::fillMs);", False),
    ("// the old fill was 0xFFF7F7F8 and Qt::white", False),
    ("/* QColor(1, 2, 3) */ int x = 0;", False),
    ('const char* text = "Track #12";', False),
    ("constexpr quint32 kMask = 0xFFFF;", False),
    ("constexpr quint64 kBig = 0x123456789A;", False),
    ("painter.setPen(Qt::NoPen);", False),
    ("layout->setAlignment(Qt::AlignCenter);", False),
    ("const QColor c = color(1);", False),
    ("int n = 1'000'000;", False),
    ("return QColor::fromRgba(kSwatches[std::size_t(2)]);", False),
]


def self_test():
    failures = 0
    for sample, expected in SAMPLES:
        got = bool(findings(sample))
        if got != expected:
            failures += 1
            print(("missed: " if expected else "false report: ") + sample)
    # Line numbers survive comments and strings spanning lines.
    multi = '/* one\ntwo */\nconst char* s = "a\\"b";\nauto c = Qt::black;\n'
    if [line for line, _ in findings(multi)] != [4]:
        failures += 1
        print("wrong line for a finding after a block comment: " + repr(findings(multi)))
    if failures:
        print(f"{failures} of {len(SAMPLES) + 1} samples failed.")
        return 1
    print(f"All {len(SAMPLES) + 1} samples pass.")
    return 0


def main():
    if sys.argv[1:2] == ["--self-test"]:
        return self_test()
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "app/ui").resolve()
    return check(folder)


if __name__ == "__main__":
    sys.exit(main())
