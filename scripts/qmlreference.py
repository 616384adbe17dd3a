#!/usr/bin/env python3
"""Writes the type tables of docs/reference.md from the module's type description.

    scripts/qmlreference.py [--check] QMLTYPES [QMLTYPES...]

Reads the .qmltypes files the build generates for module Zarvel
(<build>/qml/Zarvel/*.qmltypes), takes every type the module exports, and
writes one section per type (its line from docs/reference-types.txt, the
version that added it, its base, its own properties, signals and methods)
between the markers of docs/reference.md. Everything outside the markers is
kept as written.

--check writes nothing: it fails when an exported type has no line in
docs/reference-types.txt, when that file describes a type the module does not
export, or when docs/reference.md is not what the script would write.
"""

import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
REFERENCE = ROOT / "docs" / "reference.md"
DESCRIPTIONS = ROOT / "docs" / "reference-types.txt"
BEGIN = "<!-- BEGIN GENERATED TYPES (scripts/qmlreference.py) -->"
END = "<!-- END GENERATED TYPES -->"
MODULE = "Zarvel"


# --- .qmltypes reader ------------------------------------------------------
# The file is QML syntax: objects "Name { ... }" holding "key: value" lines,
# values being strings, numbers, booleans or [lists]. Only what the tables
# need is read.

TOKEN = re.compile(r'\s*(?:(//[^\n]*)|("(?:[^"\\]|\\.)*")|([\[\]{}:;,])|([^\s\[\]{}:;,"]+))')


def tokens(text):
    pos = 0
    while pos < len(text):
        match = TOKEN.match(text, pos)
        if not match or match.end() == pos:
            break
        pos = match.end()
        comment, string, punct, word = match.groups()
        if comment:
            continue
        if string is not None:
            yield ("str", bytes(string[1:-1], "utf-8").decode("unicode_escape"))
        elif punct is not None:
            yield ("punct", punct)
        elif word is not None:
            yield ("word", word)


def parse_object(stream, name):
    obj = {"kind": name, "children": []}
    for kind, value in stream:
        if kind == "punct" and value == "}":
            return obj
        if kind == "punct" and value in ";,":
            continue
        if kind != "word":
            raise ValueError(f"unexpected {value!r} in {name}")
        k2, v2 = next(stream)
        if k2 == "punct" and v2 == "{":
            obj["children"].append(parse_object(stream, value))
        elif k2 == "punct" and v2 == ":":
            obj[value] = parse_value(stream)
        else:
            raise ValueError(f"unexpected {v2!r} after {value}")
    return obj


def parse_value(stream):
    kind, value = next(stream)
    if kind == "punct" and value == "[":
        items = []
        for k, v in stream:
            if k == "punct" and v == "]":
                return items
            if k == "punct" and v == ",":
                continue
            items.append(v)
        return items
    return value


def read_qmltypes(path):
    stream = tokens(pathlib.Path(path).read_text(encoding="utf-8"))
    for kind, value in stream:
        if kind == "word" and value == "Module":
            next(stream)  # "{"
            return parse_object(stream, "Module")["children"]
    return []


# --- tables ----------------------------------------------------------------

def exports_of(component):
    """(QML name, (major, minor)) of the component's first export in module Zarvel."""
    found = []
    for export in component.get("exports", []):
        match = re.fullmatch(MODULE + r"/(\w+) (\d+)\.(\d+)", export)
        if match:
            found.append((match.group(1), (int(match.group(2)), int(match.group(3)))))
    if not found:
        return None
    found.sort(key=lambda e: e[1])
    return found[0]


def revision_version(revision):
    """A meta-object revision (major << 8 | minor) as "1.1"; None for 0."""
    revision = int(revision or 0)
    if revision == 0:
        return None
    return f"{revision >> 8}.{revision & 0xFF}"


# C++ value types as QML names them.
QML_VALUE_TYPES = {
    "QString": "string", "qreal": "real", "double": "real", "float": "real", "QColor": "color",
    "QFont": "font", "QUrl": "url", "QVariant": "var", "QRectF": "rect", "QRect": "rect",
    "QPointF": "point", "QPoint": "point", "QSizeF": "size", "QDateTime": "date", "QStringList": "list<string>",
    "QVariantList": "list<var>", "QVariantMap": "var", "QQuickItem": "Item", "QObject": "QtObject",
    "uint": "int", "quint8": "int", "quint16": "int", "quint32": "int", "qint32": "int", "qlonglong": "int",
}


def type_name(member, qml_names):
    name = member.get("type", "void")
    name = qml_names.get(name, QML_VALUE_TYPES.get(name, name))
    if member.get("isList") == "true":
        return f"list<{name}>"
    return name


def describe_property(prop, qml_names):
    notes = []
    if prop.get("isReadonly") == "true":
        notes.append("read-only")
    added = revision_version(prop.get("revision"))
    if added:
        notes.append(f"since {added}")
    return f"`{prop['name']}`", f"`{type_name(prop, qml_names)}`", ", ".join(notes)


def signature(member, qml_names):
    params = [f"{type_name(p, qml_names)} {p.get('name', '')}".strip()
              for p in member["children"] if p["kind"] == "Parameter"]
    text = f"{member['name']}({', '.join(params)})"
    returned = member.get("type")
    if returned and returned != "void":
        text = f"{type_name(member, qml_names)} {text}"
    added = revision_version(member.get("revision"))
    return f"`{text}`" + (f" (since {added})" if added else "")


# Slots the classes declare for their own connections (reacting to a signal,
# re-evaluating a state) show in the type description like methods a QML
# author calls; the reference leaves them out.
INTERNAL_SLOT = re.compile(r"^(on[A-Z]\w*|update[A-Z]\w*|activate\w*|recalculate\w*|refresh\w*|resize\w*|handle\w*"
                           r"|reposition\w*|createContextProperty|interfaceDefinitionFailed|valueChanged|activeChanged"
                           r"|fileWatcherEvent|toggleSpeedAdjustment|resetPress|resetFocus|clickConfirmResponded)$")


def public_methods(methods):
    """The methods meant for QML; of overloads that only add trailing
    parameters, the longest stands for all."""
    methods = [m for m in methods if not INTERNAL_SLOT.match(m["name"])]

    def params(m):
        return [p.get("type") for p in m["children"] if p["kind"] == "Parameter"]

    kept = []
    seen = set()
    for m in methods:
        key = (m["name"], tuple(params(m)))
        if key in seen:  # an override met again in a base
            continue
        seen.add(key)
        longer = [o for o in methods if o is not m and o["name"] == m["name"]
                  and len(params(o)) > len(params(m)) and params(o)[:len(params(m))] == params(m)]
        if not longer:
            kept.append(m)
    return kept


def load_descriptions():
    descriptions = {}
    for number, line in enumerate(DESCRIPTIONS.read_text(encoding="utf-8").splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, sep, text = line.partition(":")
        if not sep or not text.strip():
            raise SystemExit(f"{DESCRIPTIONS}:{number}: want \"Type: what it is for\"")
        descriptions[name.strip()] = text.strip()
    return descriptions


def generate(qmltypes_files):
    components = []
    for path in qmltypes_files:
        components += [c for c in read_qmltypes(path) if c["kind"] == "Component"]
    by_cpp = {c["name"]: c for c in components}
    qml_names = {}
    for component in components:
        exported = exports_of(component)
        if exported:
            qml_names[component["name"]] = exported[0]
    exported = sorted(((exports_of(c), c) for c in components if exports_of(c)), key=lambda e: e[0][0].lower())
    return exported, by_cpp, qml_names


def render(exported, by_cpp, qml_names, descriptions):
    out = [BEGIN, ""]
    out.append("| type | since | what it is for |")
    out.append("|---|---|---|")
    for (name, version), component in exported:
        since = f"{version[0]}.{version[1]}"
        out.append(f"| [`{name}`](#{name.lower()}) | {since} | {descriptions.get(name, '')} |")
    out.append("")
    for (name, version), component in exported:
        out.append(f"### {name}")
        out.append("")
        out.append(descriptions.get(name, ""))
        out.append("")
        facts = [f"Module `Zarvel` {version[0]}.{version[1]}"]
        # Members of bases the module does not export by name are this type's
        # own as far as QML can tell; the first named base is where to read on.
        members = list(component["children"])
        base = component.get("prototype")
        while base in by_cpp and base not in qml_names:
            members += by_cpp[base]["children"]
            base = by_cpp[base].get("prototype")
        if base:
            named = qml_names.get(base, QML_VALUE_TYPES.get(base, base))
            link = f"[`{named}`](#{named.lower()})" if base in qml_names else f"`{named}`"
            facts.append(f"based on {link}")
        if component.get("isCreatable") == "false":
            facts.append("not creatable (handed out by the module)")
        attached = component.get("attachedType")
        if attached:
            facts.append("offers attached properties")
        out.append(", ".join(facts) + ".")
        out.append("")
        render_members(out, members, qml_names)
        if attached in by_cpp and attached != component["name"]:
            out.append(f"Attached as `{name}.<member>` to any item:")
            out.append("")
            render_members(out, by_cpp[attached]["children"], qml_names)
    out.append(END)
    return "\n".join(out)


def render_members(out, members, qml_names):
    component = {"children": members}
    if True:
        properties = [c for c in component["children"] if c["kind"] == "Property"]
        if properties:
            out.append("| property | type | notes |")
            out.append("|---|---|---|")
            for prop in properties:
                out.append("| " + " | ".join(describe_property(prop, qml_names)) + " |")
            out.append("")
        signals = [c for c in component["children"] if c["kind"] == "Signal"]
        if signals:
            out.append("Signals: " + ", ".join(signature(s, qml_names) for s in signals) + ".")
            out.append("")
        methods = public_methods([c for c in component["children"] if c["kind"] == "Method"])
        if methods:
            out.append("Methods: " + ", ".join(signature(m, qml_names) for m in methods) + ".")
            out.append("")
        enums = [c for c in component["children"] if c["kind"] == "Enum"]
        for enum in enums:
            values = enum.get("values", [])
            out.append(f"Enumeration `{enum['name']}`: " + ", ".join(f"`{v}`" for v in values) + ".")
            out.append("")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="fail instead of writing")
    parser.add_argument("qmltypes", nargs="+")
    args = parser.parse_args()

    exported, by_cpp, qml_names = generate(args.qmltypes)
    if not exported:
        raise SystemExit("no type of module Zarvel in " + ", ".join(args.qmltypes))
    descriptions = load_descriptions()
    names = {name for (name, _), _ in exported}
    problems = [f"{name}: exported by the module, not described in {DESCRIPTIONS.name}"
                for name in sorted(names - descriptions.keys())]
    problems += [f"{name}: described in {DESCRIPTIONS.name}, not exported by the module"
                 for name in sorted(descriptions.keys() - names)]

    text = REFERENCE.read_text(encoding="utf-8")
    if BEGIN not in text or END not in text:
        raise SystemExit(f"{REFERENCE}: the markers are missing")
    head, rest = text.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    new_text = head + render(exported, by_cpp, qml_names, descriptions) + tail

    if args.check:
        if new_text != text:
            problems.append(f"{REFERENCE.relative_to(ROOT)} is not up to date: run scripts/qmlreference.py")
        for problem in problems:
            print(problem, file=sys.stderr)
        print(f"{len(names)} exported types checked")
        return 1 if problems else 0
    for problem in problems:
        print(problem, file=sys.stderr)
    if new_text != text:
        REFERENCE.write_text(new_text, encoding="utf-8")
        print(f"wrote {REFERENCE.relative_to(ROOT)} ({len(names)} types)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
