#!/usr/bin/env python3
"""Turns the message tables under app/l10n/messages into C++ table classes.

Input (one folder):
  schema.json      key -> {argument name: "text" | "integer"}, in declaration order
  <lang>.json      key -> text, for every full table (de en es fr ja ko ru zh)
  zh-Hant.json     key -> text, only where traditional Chinese differs from zh

A text refers to an argument as {name}; "{{" and "}}" stand for literal braces.
Every text must use exactly the arguments that the schema gives its key.

Output (one folder):
  app_localizations_accessors.inc   the pure virtual accessors of AppLocalizations
  app_localizations_<lang>.h/.cpp   one table class per language

Any fault in the input is reported (all of them, one a line) and the exit code
is 1, so the build stops before a table with a missing or wrong text exists.
"""

import argparse
import json
import keyword
import re
import sys
from collections import OrderedDict
from pathlib import Path

FULL_LANGUAGES = ["de", "en", "es", "fr", "ja", "ko", "ru", "zh"]
OVERRIDE_LANGUAGE = "zh-Hant"
OVERRIDE_BASE = "zh"
ARGUMENT_KINDS = {"text": "const QString&", "integer": "qint64"}

IDENTIFIER = re.compile(r"^[a-z][A-Za-z0-9]*$")
# C++ keywords and names that must not become accessor or parameter names.
RESERVED = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char",
    "class", "const", "constexpr", "continue", "decltype", "default", "delete", "do",
    "double", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
    "noexcept", "not", "nullptr", "operator", "or", "private", "protected", "public",
    "register", "return", "short", "signed", "sizeof", "static", "struct", "switch",
    "template", "this", "throw", "true", "try", "typedef", "typeid", "typename", "union",
    "unsigned", "using", "virtual", "void", "volatile", "while", "xor",
    # members of AppLocalizations itself
    "of", "localeName", "isSupported",
}


class InputError(Exception):
    pass


def class_suffix(language):
    """de -> De, zh-Hant -> ZhHant."""
    return "".join(part[:1].upper() + part[1:].lower() for part in re.split(r"[-_]", language))


def file_stem(language):
    """de -> de, zh-Hant -> zh_hant."""
    return language.replace("-", "_").lower()


def load_json(path, problems):
    try:
        with open(path, encoding="utf-8") as handle:
            value = json.load(handle, object_pairs_hook=OrderedDict)
    except FileNotFoundError:
        problems.append(f"{path.name}: file is missing")
        return None
    except (OSError, ValueError) as error:
        problems.append(f"{path.name}: cannot read: {error}")
        return None
    if not isinstance(value, dict):
        problems.append(f"{path.name}: must hold one JSON object")
        return None
    return value


def parse_text(text):
    """Splits a text into pieces: ("lit", string) and ("arg", name)."""
    pieces = []
    literal = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "{":
            if text.startswith("{{", i):
                literal.append("{")
                i += 2
                continue
            end = text.find("}", i)
            if end < 0:
                raise InputError("unclosed \"{\"")
            name = text[i + 1:end]
            if not IDENTIFIER.match(name):
                raise InputError(f"bad argument reference \"{{{name}}}\" (write \"{{{{\" for a brace)")
            if literal:
                pieces.append(("lit", "".join(literal)))
                literal = []
            pieces.append(("arg", name))
            i = end + 1
        elif c == "}":
            if text.startswith("}}", i):
                literal.append("}")
                i += 2
                continue
            raise InputError("lone \"}\" (write \"}}\" for a brace)")
        else:
            literal.append(c)
            i += 1
    if literal:
        pieces.append(("lit", "".join(literal)))
    return pieces


def read_schema(folder, problems):
    raw = load_json(folder / "schema.json", problems)
    if raw is None:
        return None
    schema = OrderedDict()
    for key, arguments in raw.items():
        where = f"schema.json: key \"{key}\""
        if not IDENTIFIER.match(key) or key in RESERVED or keyword.iskeyword(key):
            problems.append(f"{where}: not a usable lowerCamelCase name")
            continue
        if not isinstance(arguments, dict):
            problems.append(f"{where}: arguments must be an object of name -> kind")
            continue
        checked = OrderedDict()
        for name, kind in arguments.items():
            if not IDENTIFIER.match(name) or name in RESERVED:
                problems.append(f"{where}: argument \"{name}\" is not a usable name")
            elif kind not in ARGUMENT_KINDS:
                problems.append(f"{where}: argument \"{name}\" has kind \"{kind}\" (text or integer)")
            else:
                checked[name] = kind
        schema[key] = checked
    return schema


def read_table(folder, language, schema, full, problems):
    raw = load_json(folder / f"{language}.json", problems)
    if raw is None:
        return None
    fname = f"{language}.json"
    table = OrderedDict()
    for key, text in raw.items():
        if key not in schema:
            problems.append(f"{fname}: unknown key \"{key}\"")
            continue
        if not isinstance(text, str):
            problems.append(f"{fname}: \"{key}\" must be a text")
            continue
        try:
            pieces = parse_text(text)
        except InputError as error:
            problems.append(f"{fname}: \"{key}\": {error}")
            continue
        used = {value for kind, value in pieces if kind == "arg"}
        expected = set(schema[key])
        if used != expected:
            problems.append(
                f"{fname}: \"{key}\" uses arguments {sorted(used)} but the schema gives {sorted(expected)}")
            continue
        table[key] = pieces
    if full:
        for key in schema:
            if key not in raw:
                problems.append(f"{fname}: missing key \"{key}\"")
    return table


def cpp_literal(text):
    out = []
    for c in text:
        if c == "\\":
            out.append("\\\\")
        elif c == "\"":
            out.append("\\\"")
        elif c == "\n":
            out.append("\\n")
        elif c == "\t":
            out.append("\\t")
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            out.append(f"\\x{ord(c):02x}\"\"")
        else:
            out.append(c)
    return "\"" + "".join(out) + "\""


def parameter_list(arguments):
    return ", ".join(f"{ARGUMENT_KINDS[kind]} {name}" for name, kind in arguments.items())


GENERATED_NOTE = "// Generated by tools/l10n/gen_l10n.py from app/l10n/messages. Do not edit.\n"


def write(path, content):
    path.parent.mkdir(parents=True, exist_ok=True)
    old = path.read_text(encoding="utf-8") if path.exists() else None
    if old != content:
        path.write_text(content, encoding="utf-8")


def accessors_inc(schema):
    lines = [GENERATED_NOTE]
    for key, arguments in schema.items():
        lines.append(f"    virtual QString {key}({parameter_list(arguments)}) const = 0;\n")
    return "".join(lines)


def table_header(language, table, schema):
    name = "AppLocalizations" + class_suffix(language)
    if language == OVERRIDE_LANGUAGE:
        base = "AppLocalizations" + class_suffix(OVERRIDE_BASE)
        include = f"app_localizations_{file_stem(OVERRIDE_BASE)}.h"
    else:
        base = "AppLocalizations"
        include = "l10n/app_localizations.h"
    lines = [GENERATED_NOTE, "#pragma once\n\n", f"#include \"{include}\"\n\n"]
    lines.append(f"class {name} : public {base} {{\npublic:\n")
    lines.append("    QString localeName() const override;\n")
    for key, arguments in schema.items():
        if key in table:
            lines.append(f"    QString {key}({parameter_list(arguments)}) const override;\n")
    lines.append("};\n")
    return "".join(lines)


def table_source(language, table, schema):
    name = "AppLocalizations" + class_suffix(language)
    locale_name = language.replace("-", "_")
    lines = [GENERATED_NOTE, f"#include \"app_localizations_{file_stem(language)}.h\"\n\n"]
    lines.append(f"QString {name}::localeName() const\n{{\n    return QStringLiteral(\"{locale_name}\");\n}}\n")
    for key, arguments in schema.items():
        if key not in table:
            continue
        lines.append(f"\nQString {name}::{key}({parameter_list(arguments)}) const\n{{\n")
        lines.append(f"    return {join_expression(table[key], arguments)};\n}}\n")
    return "".join(lines)


def join_expression(pieces, arguments):
    # Plain concatenation: an argument is inserted once and never searched for
    # markers, so a name such as "%1" or "{name}" stays what it is.
    parts = []
    for kind, value in pieces:
        if kind == "lit":
            parts.append(f"QStringLiteral({cpp_literal(value)})")
        elif arguments[value] == "integer":
            parts.append(f"QString::number({value})")
        else:
            parts.append(value)
    return " + ".join(parts) if parts else "QString()"


def generate(messages, out):
    problems = []
    schema = read_schema(messages, problems)
    if schema is None:
        return problems
    tables = OrderedDict()
    for language in FULL_LANGUAGES:
        tables[language] = read_table(messages, language, schema, True, problems)
    tables[OVERRIDE_LANGUAGE] = read_table(messages, OVERRIDE_LANGUAGE, schema, False, problems)
    known = set(FULL_LANGUAGES) | {OVERRIDE_LANGUAGE, "schema"}
    for path in sorted(messages.glob("*.json")):
        if path.stem not in known:
            problems.append(f"{path.name}: not a table of a supported language")
    if problems:
        return problems
    write(out / "app_localizations_accessors.inc", accessors_inc(schema))
    for language, table in tables.items():
        stem = file_stem(language)
        write(out / f"app_localizations_{stem}.h", table_header(language, table, schema))
        write(out / f"app_localizations_{stem}.cpp", table_source(language, table, schema))
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--messages", required=True, type=Path, help="folder with schema.json and the tables")
    parser.add_argument("--out", required=True, type=Path, help="folder for the generated C++ files")
    args = parser.parse_args()
    problems = generate(args.messages, args.out)
    for problem in problems:
        print(f"gen_l10n: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
