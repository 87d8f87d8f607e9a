#!/usr/bin/env python3
"""The pages of a fresh --init folder pass the Nu Html Checker and an axe-based accessibility check.

  web_checkers_test.py MIRELTA TOOLS_FOLDER

The checkers (npm vnu-jar and pa11y) are installed into TOOLS_FOLDER once and kept there between
runs; pa11y drives Debian's Chromium, never a downloaded browser. The folder gets a few days of
runs and a month turn (the 1st written into the old diary, then --new-month); then every page is
checked, at a phone's width of 390 px. A missing tool, a tool that cannot run, or any error it
reports fails the test: nothing is skipped.
"""
import datetime
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

SITE = "https://example.org/diary/"
WEEKDAYS = "月火水木金土日"
CHROMIUM = "/usr/bin/chromium"
failures = []


def noon(day):
    return str(int(datetime.datetime(day.year, day.month, day.day, 12, tzinfo=datetime.timezone.utc).timestamp()))


def run(mirelta, day, *arguments):
    env = dict(os.environ, TZ="UTC", SOURCE_DATE_EPOCH=noon(day))
    done = subprocess.run([mirelta, *arguments], env=env, capture_output=True, text=True)
    if done.returncode != 0:
        failures.append("%s %s: exit %d: %s" % (day, " ".join(arguments[:-1]), done.returncode, done.stderr.strip()))
    return done


def entry(day, text):
    return "<date>\n%04d%02d%02d%s\n<par>\n%s\n" % (day.year, day.month, day.day, WEEKDAYS[day.weekday()], text)


def install_tools(tools):
    """npm installs the checkers into `tools` unless they are there; fails when they cannot be had."""
    vnu = os.path.join(tools, "node_modules", "vnu-jar", "build", "dist", "vnu.jar")
    pa11y = os.path.join(tools, "node_modules", ".bin", "pa11y")
    if not (os.path.exists(vnu) and os.path.exists(pa11y)):
        if not shutil.which("npm"):
            sys.exit("FAIL: npm is missing (scripts/setup.sh installs it)")
        os.makedirs(tools, exist_ok=True)
        env = dict(os.environ, PUPPETEER_SKIP_DOWNLOAD="1")
        done = subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--prefix", tools, "vnu-jar", "pa11y"],
                              env=env, capture_output=True, text=True)
        if done.returncode != 0 or not (os.path.exists(vnu) and os.path.exists(pa11y)):
            sys.exit("FAIL: npm could not install vnu-jar and pa11y: %s" % done.stderr.strip()[-2000:])
    for tool in ("java", CHROMIUM):
        if not shutil.which(tool):
            sys.exit("FAIL: %s is missing (scripts/setup.sh installs it)" % tool)
    return vnu, pa11y


def make_site(mirelta, work):
    """An --init folder with a site address, a few days of runs and a month turn."""
    folder = os.path.join(work, "diary")
    first = datetime.date(2027, 1, 27)
    run(mirelta, first, "--init", folder)
    settings = os.path.join(folder, "mirelta.toml")
    text = open(settings, encoding="utf-8").read()
    text = text.replace("# [site]\n", "[site]\n").replace('# url = "https://example.org/diary/"', 'url = "%s"' % SITE)
    open(settings, "w", encoding="utf-8").write(text)
    diary = os.path.join(folder, "mirelta.txt")
    run(mirelta, first, "--batch", "-q", folder)
    ordinary = [
        "[散歩][雨の日]雨。<a href=\"https://example.org/\">リンク</a>と<b>太字</b>。",
        "段落が二つ。\n<par>\n二つ目の段落 & 記号 &lt;",
        "<img src=\"photo.jpg\" alt=\"庭の写真\">",
    ]
    for offset, text in enumerate(ordinary, start=1):
        day = first + datetime.timedelta(days=offset)
        open(diary, "a", encoding="utf-8").write(entry(day, text))
        run(mirelta, day, "--batch", "-q", folder)
    # The 1st written into the old diary and run, then the month turn on the 2nd.
    second = datetime.date(2027, 2, 2)
    open(diary, "a", encoding="utf-8").write(entry(datetime.date(2027, 2, 1), "月の初日。"))
    run(mirelta, datetime.date(2027, 2, 1), "--batch", "-q", folder)
    run(mirelta, second, "--new-month", folder)
    # --new-month opened the new diary with today's date: the day's text goes there.
    text = open(diary, encoding="utf-8").read()
    marker = "%04d%02d%02d%s\n<par>\n" % (second.year, second.month, second.day, WEEKDAYS[second.weekday()])
    if marker not in text:
        failures.append("--new-month did not open the new diary with %s: %r" % (second, text))
    open(diary, "w", encoding="utf-8").write(text.replace(marker, marker + "新しい月。", 1))
    run(mirelta, second, "--batch", "-q", folder)
    return folder


def check_html(vnu, pages):
    done = subprocess.run(["java", "-jar", vnu, "--errors-only", "--format", "gnu", *pages],
                          capture_output=True, text=True)
    report = (done.stdout + done.stderr).strip()
    if done.returncode != 0 or report:
        failures.append("Nu Html Checker (exit %d):\n%s" % (done.returncode, report))


def check_access(pa11y, pages, work):
    config = os.path.join(work, "pa11y.json")
    json.dump({
        "chromeLaunchConfig": {"executablePath": CHROMIUM, "args": ["--no-sandbox", "--headless"]},
        "viewport": {"width": 390, "height": 844},
        "runners": ["axe"],
        "includeWarnings": True,
        # The tap-target size is a WCAG 2.2 rule, which the standard's tags leave out.
        "rules": ["target-size"],
    }, open(config, "w"))
    env = dict(os.environ, PUPPETEER_SKIP_DOWNLOAD="1", PUPPETEER_EXECUTABLE_PATH=CHROMIUM)
    for page in pages:
        done = subprocess.run([pa11y, "--config", config, "--reporter", "json", "file://" + page],
                              env=env, capture_output=True, text=True)
        try:
            issues = json.loads(done.stdout)
        except ValueError:
            failures.append("pa11y did not run on %s (exit %d): %s" % (os.path.basename(page), done.returncode,
                                                                       (done.stdout + done.stderr).strip()[-2000:]))
            continue
        # axe's moderate findings (headings out of order, navigation without a name) come as
        # warnings, and those needing review (a link told from its text by colour alone) too:
        # both count. Notices do not.
        for issue in issues:
            if issue.get("type") in ("error", "warning"):
                failures.append("pa11y %s: %s: %s (%s)" % (os.path.basename(page), issue.get("code"),
                                                           issue.get("message"), issue.get("selector")))
        if done.returncode not in (0, 2):
            failures.append("pa11y on %s: exit %d" % (os.path.basename(page), done.returncode))


def main():
    mirelta = os.path.abspath(sys.argv[1])
    vnu, pa11y = install_tools(os.path.abspath(sys.argv[2]))
    with tempfile.TemporaryDirectory() as work:
        folder = make_site(mirelta, work)
        pages = sorted(glob.glob(os.path.join(folder, "*.html")))
        names = [os.path.basename(p) for p in pages]
        if len([name for name in names if not name.startswith("tag-")]) != 3 or len(names) != 6:
            failures.append("expected index.html, two month pages and three tag pages, found %s" % names)
        check_html(vnu, pages)
        check_access(pa11y, pages, work)
        if failures:
            shutil.copytree(folder, os.path.join(os.path.dirname(sys.argv[2]), "web-checkers-failed"),
                            dirs_exist_ok=True)
    for failure in failures[:40]:
        print("FAIL: " + failure)
    print("%s: the pages of an --init folder, checked by the Nu Html Checker and pa11y (axe)"
          % ("FAIL" if failures else "ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
