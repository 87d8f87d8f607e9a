#!/usr/bin/env python3
"""The days and month pages of a folder's diaries that hold each query, by a plain scan.

   search_scan.py FOLDER QUERY...

Reads archive/*.txt and mirelta.txt (UTF-8), takes each day's text from its <date> marker to the
next, leaves the HTML tags out, decodes references and folds widths (full-width ASCII and
half-width katakana, by NFKC on those characters only), and prints for each query, tab-separated:
the query, the days holding every blank-separated word of it, and the months (pages) holding one
such day."""
import glob
import html
import os
import re
import sys
import unicodedata


def fold(text):
    return "".join(
        unicodedata.normalize("NFKC", c) if 0xFF01 <= ord(c) <= 0xFF5E or 0xFF61 <= ord(c) <= 0xFF9F else
        " " if c in "\u3000\u00a0" else c for c in text)


def days_of(path):
    with open(path, encoding="utf-8") as diary:
        lines = diary.read().replace("\r\n", "\n").split("\n")
    day, date = [], None
    for i, line in enumerate(lines):
        if line == "<date>":
            if date:
                yield date, day
            date, day = lines[i + 1] if i + 1 < len(lines) else "", []
        elif date is not None and line not in ("<par>",) and line != date:
            day.append(line)
    if date:
        yield date, day


def main():
    folder, queries = sys.argv[1], sys.argv[2:]
    days = []
    for path in sorted(glob.glob(os.path.join(folder, "archive", "*.txt"))) + [os.path.join(folder, "mirelta.txt")]:
        for date, lines in days_of(path):
            text = fold(html.unescape(re.sub(r"<[^>]*>", "", "\n".join(lines))))
            days.append((date[:6], text))
    for query in queries:
        words = fold(query).split()
        found = [month for month, text in days if all(w in text for w in words)]
        print(f"{query}\t{len(found)}\t{len(set(found))}")


main()
