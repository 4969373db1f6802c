#!/usr/bin/env python3
"""Checks that the fonts the browser build carries, cut to a few glyphs at build time, hold every
character the game can show: each text in the game's sources (string literals outside comments
and log lines) and in its assets (JSON strings and layout files), in both fonts. Also checks the
reader itself on small fixtures, so that a text it skipped cannot pass unseen.

usage: tests/web/font_test.py FONT...
Ends with the line "N passed, N failed"; the exit status is 0 only when nothing failed."""

import json
import os
import re
import sys

from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import Checks  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# The game's own folders: every text on the screen comes from one of them.
SOURCE_DIRS = ("engine", "rules", "progress", "fx", "services", "board", "flow", "ui", "app")
SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'",
                  "?": "?", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def decode_literal(body):
    """A C++ string literal's body (between the quotes) as text; escapes are UTF-8 bytes."""
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            out.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif e in "uU":
            n = 4 if e == "u" else 8
            out += chr(int(body[i + 2:i + 2 + n], 16)).encode("utf-8")
            i += 2 + n
        elif e in "01234567" and re.match(r"[0-7]{2,3}", body[i + 1:]):
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        else:
            out += SIMPLE_ESCAPES.get(e, e).encode("utf-8")
            i += 2
    return out.decode("utf-8")


def shown_literals(code):
    """The string literals of C++ code that may reach the screen: outside comments, and not
    handed to a log function (those go to the console)."""
    texts = []
    i = 0
    n = len(code)
    statement = 0  # where the current statement began
    while i < n:
        c = code[i]
        if code.startswith("//", i):
            i = code.find("\n", i)
            i = n if i < 0 else i
        elif code.startswith("/*", i):
            i = code.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif c == "'":
            if i > 0 and code[i - 1].isalnum():  # a digit separator: 1'000
                i += 1
                continue
            j = i + 1
            while j < n and code[j] != "'":
                j += 2 if code[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            j = i + 1
            while j < n and code[j] != '"':
                j += 2 if code[j] == "\\" else 1
            before = code[statement:i]
            if not re.search(r"\bLog\w*\s*\(", before):
                try:
                    texts.append(decode_literal(code[i + 1:j]))
                except UnicodeDecodeError:
                    pass  # bytes, not a text (a file signature)
            i = j + 1
        else:
            if c in ";{}":
                statement = i + 1
            i += 1
    return texts


def json_strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from json_strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from json_strings(v)


def game_texts():
    """(where, text) for every text of the game's sources and assets."""
    found = []
    for folder in SOURCE_DIRS:
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(base, name)
                    with open(path, encoding="utf-8") as f:
                        found += [(path, t) for t in shown_literals(f.read())]
    for base, _, files in os.walk(os.path.join(ROOT, "assets")):
        for name in sorted(files):
            path = os.path.join(base, name)
            if name.endswith(".json"):
                with open(path, encoding="utf-8") as f:
                    found += [(path, t) for t in json_strings(json.load(f))]
            elif name.endswith(".txt"):
                with open(path, encoding="utf-8") as f:
                    found.append((path, f.read()))
    return found


def missing_glyphs(texts, cmap):
    """{character: first place it is used} for characters with no glyph (line breaks and
    other control characters are layout, not glyphs)."""
    missing = {}
    for where, text in texts:
        for ch in text:
            if ord(ch) >= 0x20 and ord(ch) != 0x7F and ord(ch) not in cmap and ch not in missing:
                missing[ch] = where
    return missing


def check_reader(checks):
    # (code, the texts the reader must find)
    cases = [
        ('Label("Best: " + score);', ["Best: "]),
        ('// "in a comment"\nText("a");', ["a"]),
        ('/* "x" */ Text("b");', ["b"]),
        ('engine::Log("\u65e5\u5fd7"); Text("c");', ["c"]),
        ('engine::LogError("gone " + name); Text("d");', ["d"]),
        ('Text("say \\"hi\\"");', ['say "hi"']),
        ('Text("\\xC3\\x97 2");', ["\u00d7 2"]),
        ('Text("\\u2212");', ["\u2212"]),
        ("char q = '\"'; Text(\"e\");", ["e"]),
        ("int n = 1'000; Text(\"f\");", ["f"]),
        ('Text("line\\nbreak");', ["line\nbreak"]),
        ('Put("\\x89PNG"); Text("g");', ["g"]),
    ]
    for code, wanted in cases:
        got = shown_literals(code)
        checks.check(got == wanted, "the reader finds %r in %r" % (wanted, code), repr(got))
    ascii_cmap = set(range(0x20, 0x7F))
    missing = missing_glyphs([("fixture", "Score \u00d72\n"), ("fixture2", "ok")], ascii_cmap)
    checks.check(list(missing) == ["\u00d7"], "a sign outside the cut fonts is reported, a line "
                 "break is not", repr(missing))


def main(fonts):
    checks = Checks()
    check_reader(checks)
    texts = game_texts()
    checks.check(len(texts) > 100, "the game's texts are read (%d)" % len(texts))
    for font_path in fonts:
        cmap = TTFont(font_path)["cmap"].getBestCmap()
        missing = missing_glyphs(texts, cmap)
        checks.check(not missing, "%s has a glyph for every text the game shows"
                     % os.path.basename(font_path),
                     ", ".join("%r (U+%04X, %s)" % (ch, ord(ch), os.path.relpath(w, ROOT))
                               for ch, w in sorted(missing.items())))
    print("fonts: %d passed, %d failed" % (checks.passed, checks.failed), flush=True)
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1:]))
