#!/usr/bin/python3
"""Prints the entry titles of feeds as Debian's feedparser reads them, for
comparing the program's feed reader with an independent one.

For each file given (or each file below a folder given): a line
"F<TAB>path relative to the folder<TAB>how it read the encoding" ("declared",
or "guessed" when feedparser could not read the bytes as they said, and so
its reading is no reference), then one line per entry
"E<TAB>link<TAB>title". A title feedparser says is HTML is shown as a reader
shows it: tags removed, references decoded. White space runs become one
space; tabs and line breaks never reach the output.
"""
import html
import os
import re
import sys

import feedparser

_TAGS = re.compile(r"<[^>]*>")
_SPACE = re.compile(r"[ \t\r\n]+")


def shown(text, kind):
    if kind in ("text/html", "application/xhtml+xml"):
        text = html.unescape(_TAGS.sub("", text))
    return _SPACE.sub(" ", text).strip()


def read(path):
    with open(path, "rb") as feed:
        parsed = feedparser.parse(feed.read(), sanitize_html=False, resolve_relative_uris=False)
    problem = type(parsed.get("bozo_exception")).__name__
    guessed = problem in ("CharacterEncodingOverride", "CharacterEncodingUnknown")
    entries = []
    for entry in parsed.entries:
        detail = entry.get("title_detail") or {}
        title = shown(entry.get("title", ""), detail.get("type", "text/plain"))
        link = _SPACE.sub(" ", entry.get("link", "")).strip()
        entries.append((link, title))
    return ("guessed" if guessed else "declared"), entries


def main(arguments):
    for root in arguments:
        files = [root]
        if os.path.isdir(root):
            files = sorted(
                os.path.join(folder, name) for folder, _, names in os.walk(root) for name in names
            )
        for path in files:
            relative = os.path.relpath(path, root) if os.path.isdir(root) else path
            try:
                how, entries = read(path)
            except Exception:  # a feed it cannot read at all
                how, entries = "guessed", []
            print("F\t" + relative + "\t" + how)
            for link, title in entries:
                print("E\t" + link.replace("\t", " ") + "\t" + title.replace("\t", " "))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
