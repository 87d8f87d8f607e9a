#!/usr/bin/env python3
"""Checks that every link the pages of an output folder hold lands on a file and an anchor there.

  site_links.py FOLDER [SITE_URL]

Reads every *.html of FOLDER (in UTF-8 or, failing that, code page 932) and, when present, the
feed atom.xml; a link that names a page of the folder (relative, or absolute under SITE_URL) must
name a file that exists and, with a fragment, an id or a name on that page. Links to other sites
are not followed. Prints each dead link and exits 1 when there is one.
"""
import html.parser
import os
import sys
import urllib.parse
import xml.etree.ElementTree as ElementTree


class _Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.anchors = set()
        self.links = []  # (tag, href, line)

    def handle_starttag(self, tag, attrs):
        values = dict(attrs)
        for key in ("id", "name"):
            if values.get(key) and (key == "id" or tag in ("a", "map")):
                self.anchors.add(values[key])
        if tag in ("a", "link", "area") and values.get("href") is not None:
            self.links.append((tag, values["href"], self.getpos()[0]))


def _read_text(path):
    data = open(path, "rb").read()
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp932", errors="replace")


def _parse(path):
    page = _Page()
    page.feed(_read_text(path))
    page.close()
    return page


def _feed_links(path):
    """The hrefs of the feed's link elements, with where they stand."""
    ns = "{http://www.w3.org/2005/Atom}"
    root = ElementTree.parse(path).getroot()
    links = [("feed", link.get("href"), "feed") for link in root.findall(ns + "link")]
    for number, entry in enumerate(root.findall(ns + "entry"), 1):
        links += [("entry", link.get("href"), "entry %d" % number) for link in entry.findall(ns + "link")]
    return links


def dead_links(folder, site_url=None):
    """Every dead link of the folder's pages and feed, as (file, where, href, why)."""
    pages = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".html") and not name.startswith("."):
            pages[name] = _parse(os.path.join(folder, name))
    sources = [(name, tag, href, line) for name, page in pages.items() for tag, href, line in page.links]
    if os.path.exists(os.path.join(folder, "atom.xml")):
        sources += [("atom.xml", tag, href, where) for tag, href, where in _feed_links(os.path.join(folder, "atom.xml"))]

    dead = []
    for source, _tag, href, where in sources:
        if href is None:
            dead.append((source, where, href, "a link without href"))
            continue
        if site_url and href.startswith(site_url):
            href_local = href[len(site_url):] or "index.html"
        else:
            href_local = href
        parts = urllib.parse.urlsplit(href_local)
        if parts.scheme or parts.netloc:
            if source == "atom.xml" and site_url and href.startswith(site_url.rstrip("/")):
                continue  # the site itself
            if source == "atom.xml":
                dead.append((source, where, href, "names no page under the site's address"))
            continue  # another site
        target = urllib.parse.unquote(parts.path) or source
        if target.endswith("/"):
            target += "index.html"
        if "/" in target:
            continue  # another folder of the site (none is written)
        path = os.path.join(folder, target)
        if not os.path.isfile(path):
            dead.append((source, where, href, "no file " + target))
            continue
        if parts.fragment:
            fragment = urllib.parse.unquote(parts.fragment)
            if target not in pages:
                continue
            if fragment not in pages[target].anchors:
                dead.append((source, where, href, "no anchor %r on %s" % (fragment, target)))
    return dead


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    dead = dead_links(sys.argv[1], sys.argv[2] if len(sys.argv) == 3 else None)
    for source, where, href, why in dead:
        print("%s:%s: %s: %s" % (source, where, href, why))
    return 1 if dead else 0


if __name__ == "__main__":
    sys.exit(main())
