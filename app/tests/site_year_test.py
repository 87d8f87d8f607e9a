#!/usr/bin/env python3
"""A year of a fresh --init folder, as its user lives it, with every link checked after every run.

  site_year_test.py MIRELTA

The folder is made on 2027-01-01 with a site address (so the feed is written too). Every day
gets its entry and a run (--batch); the 1st of each month is written into the old diary and run
before --new-month tidies the diary on the 2nd; the year ends the same way; --rebuild-all closes
the walk. After every command, every link of every page and of the feed must land on a page and
an anchor of the output folder, and each day must stand on its own month's page.
"""
import datetime
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import site_links  # noqa: E402

SITE = "https://example.org/diary/"
WEEKDAYS = "月火水木金土日"
failures = []


def noon(day):
    return str(int(datetime.datetime(day.year, day.month, day.day, 12, tzinfo=datetime.timezone.utc).timestamp()))


def run(mirelta, day, *arguments):
    env = dict(os.environ, TZ="UTC", SOURCE_DATE_EPOCH=noon(day))
    done = subprocess.run([mirelta, *arguments], env=env, capture_output=True, text=True)
    if done.returncode != 0:
        failures.append("%s %s: exit %d: %s" % (day, " ".join(arguments[:-1]), done.returncode, done.stderr.strip()))
    return done


def entry(day):
    return "<date>\n%04d%02d%02d%s\n<par>\n%d月%d日の日記。\n" % (day.year, day.month, day.day,
                                                               WEEKDAYS[day.weekday()], day.month, day.day)


def check_site(folder, when, written):
    for source, where, href, why in site_links.dead_links(folder, SITE):
        failures.append("%s: %s:%s: %s: %s" % (when, source, where, href, why))
    check_neighbours(folder, when)
    # Each day written so far stands on its own month's page.
    for day in written:
        name = os.path.join(folder, "%04d%02d_1.html" % (day.year, day.month))
        anchor = 'name="%04d-%02d-%02d"' % (day.year, day.month, day.day)
        html = open(name, encoding="utf-8").read() if os.path.exists(name) else ""
        if anchor not in html and 'id="%04d-%02d-%02d"' % (day.year, day.month, day.day) not in html:
            failures.append("%s: %s is not on %s" % (when, day, os.path.basename(name)))


def check_neighbours(folder, when):
    """Each month page links to the month pages just before and after it."""
    months = sorted(name for name in os.listdir(folder) if re.fullmatch(r"\d{6}_1\.html", name))
    for i, name in enumerate(months):
        html = open(os.path.join(folder, name), encoding="utf-8").read()
        for rel, other in (("prev", months[i - 1] if i > 0 else None), ("next", months[i + 1] if i + 1 < len(months) else None)):
            found = re.findall(r'<a href="([^"]*)" rel="%s"' % rel, html)
            if other and other not in found:
                failures.append("%s: %s has no %s link to %s (%s)" % (when, name, rel, other, found))
            if not other and found:
                failures.append("%s: %s has a %s link to %s, past the last month" % (when, name, rel, found))


def main():
    mirelta = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "diary")
        first = datetime.date(2027, 1, 1)
        run(mirelta, first, "--init", folder)
        settings = os.path.join(folder, "mirelta.toml")
        text = open(settings, encoding="utf-8").read()
        text = text.replace("# [site]\n", "[site]\n").replace('# url = "https://example.org/diary/"', 'url = "%s"' % SITE)
        open(settings, "w", encoding="utf-8").write(text)
        diary = os.path.join(folder, "mirelta.txt")
        written = [first]
        run(mirelta, first, "--batch", "-q", folder)
        check_site(folder, "%s batch" % first, written)

        day = first + datetime.timedelta(days=1)
        last = datetime.date(2028, 1, 3)
        while day <= last:
            if day.day == 2 and (day.year, day.month) != (first.year, first.month):
                # The diary still holds the 1st, written into the old month's diary: tidy it.
                done = run(mirelta, day, "--new-month", folder)
                if "archive/" not in done.stdout + done.stderr:
                    failures.append("%s --new-month: says nothing of the kept diary: %s" % (day, done.stdout))
                check_site(folder, "%s new-month" % day, written)
                # --new-month opened the new diary with today's date: the day is written there.
                text = open(diary, encoding="utf-8").read()
                marker = "%04d%02d%02d%s\n<par>\n" % (day.year, day.month, day.day, WEEKDAYS[day.weekday()])
                if marker in text:
                    text = text.replace(marker, marker + "%d月%d日の日記。" % (day.month, day.day), 1)
                    open(diary, "w", encoding="utf-8").write(text)
                else:
                    open(diary, "a", encoding="utf-8").write(entry(day))
            else:
                open(diary, "a", encoding="utf-8").write(entry(day))
            written.append(day)
            run(mirelta, day, "--batch", "-q", folder)
            check_site(folder, "%s batch" % day, written)
            if len(failures) > 20:
                break
            day += datetime.timedelta(days=1)

        run(mirelta, last, "--rebuild-all", folder)
        check_site(folder, "%s rebuild-all" % last, written)
        months = sorted(name for name in os.listdir(folder) if re.fullmatch(r"\d{6}_1\.html", name))
        if len(months) != 13:
            failures.append("after the year: %d month pages, not 13: %s" % (len(months), months))
        # The month diaries; archive/ also holds the hidden cache of what search and tags read.
        kept = sorted(name for name in os.listdir(os.path.join(folder, "archive"))
                      if re.fullmatch(r"\d{6}\.txt", name))
        if len(kept) != 12:
            failures.append("after the year: %d kept diaries, not 12: %s" % (len(kept), kept))

    for failure in failures[:30]:
        print("FAIL: " + failure)
    print("%s: a year of runs, every link checked" % ("FAIL" if failures else "ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
