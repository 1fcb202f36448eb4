#!/usr/bin/env python3
"""Fails when the folders of a source folder include each other in a cycle.

    include_cycles.py app              the libraries: folders of app/
    include_cycles.py app/pages pages  the page folders of app/pages/

Every `#include "<prefix>/area/..."` line of a file in <folder>/<area>/ is an
edge from its area to the included one (includes are written from app/, so
the page folders are reached through "pages/"). A cycle between areas (two
folders that include each other, or a longer loop) is printed with one include
line per edge.
"""
import pathlib
import re
import sys


def include_pattern(prefix: str):
    lead = re.escape(prefix + "/") if prefix else ""
    return re.compile(r'^\s*#\s*include\s+"' + lead + r'([^"/]+)/[^"]+"', re.M)


def area_edges(app: pathlib.Path, prefix: str):
    include = include_pattern(prefix)
    areas = {p.name for p in app.iterdir() if p.is_dir()}
    edges = {}  # (from, to) -> an example "file: include" line
    for path in sorted(app.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        source_area = path.relative_to(app).parts[0]
        if source_area not in areas:
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in include.finditer(text):
            target = match.group(1)
            if target in areas and target != source_area:
                edges.setdefault((source_area, target), f"{path.relative_to(app.parent)}: {match.group(0).strip()}")
    return areas, edges


def find_cycles(areas, edges):
    graph = {a: sorted(b for (x, b) in edges if x == a) for a in areas}
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in graph[node]:
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                components.append(sorted(component))

    for area in sorted(areas):
        if area not in index:
            visit(area)
    return components


def main():
    app = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "app").resolve()
    prefix = sys.argv[2] if len(sys.argv) > 2 else ""
    areas, edges = area_edges(app, prefix)
    cycles = find_cycles(areas, edges)
    parts = app.parts
    # Named from app/ on, as the includes are.
    where = "/".join(parts[len(parts) - 1 - parts[::-1].index("app"):] if "app" in parts else parts[-1:]) + "/"
    for component in cycles:
        print(f"Folders of {where} that include each other: " + ", ".join(component))
        for (a, b), example in sorted(edges.items()):
            if a in component and b in component:
                print(f"  {a} -> {b}   ({example})")
    if cycles:
        return 1
    print(f"No include cycle between the folders of {where}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
