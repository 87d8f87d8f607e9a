#!/usr/bin/python3
"""Checks a folder's Atom feed against its index page with a real feed parser.

  feed_check.py FOLDER FEED URL TITLE AUTHOR UPDATED MONTH_PAGE

The index's days (in code page 932) must be the feed's entries, in order: title (the date and the
start of the day's text), permalink, id, midnight of the day, and the day's text without the
pages' own "*" permalinks, <end> marker and closing rule. Relative links in the content must come
out whole.
Prints each difference and exits 1 when there is one.
"""
import html
import re
import sys

import feedparser

folder, feed_name, url, title, author, updated, month_page = sys.argv[1:8]
problems = []


def expect(what, got, want):
    if got != want:
        problems.append(f"{what}: got {got!r}, want {want!r}")


def text_of(markup):
    """The visible text of HTML: tags left out, entities read, blanks and what XML cannot hold removed."""
    text = html.unescape(re.sub(r"<[^>]*>", "", markup))
    return re.sub(r"[\s\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]+", "", text)


def entry_body(block):
    """The day's lines as the feed should hold them."""
    # The block ends at the index's rule; the last one would go on into the month list.
    block = block.split("\r\n<hr>\r\n", 1)[0]
    lines = block.split("\r\n", 1)[1].split("\r\n") if "\r\n" in block else []
    lines = [re.sub(r'^<p><a href="[^"]*" name="[^"]*">\*</a>', "<p>", line) for line in lines
             if line.strip() != "<end>"]
    while lines and lines[-1].strip() in ("", "<hr>"):
        lines.pop()
    return "\r\n".join(lines)


def summary(body):
    """Its first 40 characters, tags left out and blanks collapsed; a character reference is one."""
    text = re.sub(r"\s+", " ", re.sub(r"<[^>]*>", "", body)).strip()
    text = re.sub(r"[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]", "", text)
    chars = re.findall(r"&[#A-Za-z0-9]+;|.", text, re.S)
    return "".join(chars[:40]) + ("…" if len(chars) > 40 else "")


with open(f"{folder}/index.html", "rb") as file:
    index = file.read().decode("cp932")
parts = re.split(r'<h4><a name="([^"]*)">', index)
days = [(parts[i], parts[i + 1]) for i in range(1, len(parts), 2)]

feed = feedparser.parse(f"{folder}/{feed_name}")
expect("bozo", feed.bozo, 0)
if feed.bozo:
    problems.append(f"parse problem: {feed.get('bozo_exception')}")
expect("feed title", feed.feed.get("title"), title)
expect("feed author", feed.feed.get("author"), author)
expect("feed updated", feed.feed.get("updated"), updated)
links = {link.rel: link.href for link in feed.feed.get("links", [])}
base = url.rstrip("/")
expect("self link", links.get("self"), f"{base}/{feed_name}")
expect("alternate link", links.get("alternate"), f"{base}/index.html")
expect("feed id", feed.feed.get("id"), f"{base}/{feed_name}")

expect("entries", [e.get("id", "").rsplit("#", 1)[-1] for e in feed.entries], [anchor for anchor, _ in days])
offset = updated[-6:]
for entry, (anchor, block) in zip(feed.entries, days):
    # The day stands on this run's month page, or on the previous month's when it is older.
    own = f"{anchor[0:4]}{anchor[5:7]}_1.html"
    page = f"{base}/{own if own < month_page else month_page}"
    heading = re.sub(r"<[^>]*>", "", block.split("\r\n", 1)[0])
    body = entry_body(block)
    start = summary(body)
    expect(f"{anchor} title", entry.get("title"), html.unescape(f"{heading} {start}" if start else heading))
    expect(f"{anchor} link", entry.get("link"), f"{page}#{anchor}")
    expect(f"{anchor} id", entry.get("id"), f"{page}#{anchor}")
    expect(f"{anchor} updated", entry.get("updated"), f"{anchor}T00:00:00{offset}")
    content = entry.get("content", [{}])[0]
    expect(f"{anchor} content type", content.get("type"), "text/html")
    value = content.get("value", "")
    expect(f"{anchor} content text", text_of(value), text_of(body))
    for furniture in ("<end>", ">*</a>"):
        if furniture in value:
            problems.append(f"{anchor} content keeps {furniture!r}")
    if re.search(r"<hr>\s*$", value):
        problems.append(f"{anchor} content ends in a rule")
    for link in re.findall(r'(?:href|src)="([^"]*)"', value):
        if not link.startswith(("http://", "https://")):
            problems.append(f"{anchor} content keeps a relative link {link!r}")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
