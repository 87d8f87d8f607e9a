#!/usr/bin/env bash
# The folder that `mirelta --init` writes, as a reader sees it: after --init and --batch, headless
# Chromium shows each page 390 and 1000 CSS pixels wide, in the light and the dark scheme, and a
# script in the page measures it: the viewport is the width asked for, no text is smaller than
# 16 px, nothing scrolls sideways, every text has a contrast of at least 4.5:1 against what lies
# behind it, the scheme asked for is the one shown, and each paragraph permalink is a tap target of
# at least 24x24 px. The pages name no file that is not there.
# Without Chromium the test fails, naming the package to install.
# Usage: init_site_browser_test.sh MIRELTA [SHOTS]   (SHOTS: a folder for init-site-WIDTH-SCHEME.png)
set -uo pipefail
mirelta=$(realpath "$1")
shots=${2:+$(realpath "$2")}
source "$(dirname "$(realpath "$0")")/check_lib.sh"
need chromium chromium
need python3 python3

export SOURCE_DATE_EPOCH=1796000000 TZ=UTC

"$mirelta" --init "$work/site" >/dev/null
check "--init exits 0" test $? -eq 0
"$mirelta" --batch -C "$work/site" >/dev/null 2>"$work/batch.err"
check "--batch on the new folder exits 0" test $? -eq 0
cat "$work/batch.err"
pages=(index.html 202611_1.html)
for page in "${pages[@]}"; do
  check "--batch writes $page" test -s "$work/site/$page"
done

# chromium OUT ARGS...: a headless Chromium of its own profile; OUT receives standard output.
run_chromium() {
  local out=$1 profile status
  shift
  profile=$(mktemp -d "$work/profile.XXXXXX")
  timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync --hide-scrollbars \
    --user-data-dir="$profile" --virtual-time-budget=5000 "$@" >"$out" 2>"$work/chromium.err"
  status=$?
  rm -rf "$profile"
  if [ $status -ne 0 ]; then
    echo "FAILED: chromium $* (status $status)"
    tail -5 "$work/chromium.err"
    return 1
  fi
}

# The measured copies: each page with a script that posts its measures to the frame around it.
# A headless window is never narrower than 500 px, so a frame of the width makes the viewport.
mkdir "$work/measured"
cp "$work/site"/* "$work/measured/"
for page in "${pages[@]}"; do
  cat >>"$work/measured/$page" <<'SCRIPT'
<script>
addEventListener("load", () => {
  const rgba = (text) => {
    const parts = text.match(/[\d.]+/g).map(Number);
    return parts.length > 3 ? parts : parts.concat(1);
  };
  const luminance = (c) => {
    const linear = c.slice(0, 3).map((v) => (v /= 255) <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4));
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
  };
  const behind = (element) => {
    for (; element; element = element.parentElement) {
      const c = rgba(getComputedStyle(element).backgroundColor);
      if (c[3] > 0) return c;
    }
    return [255, 255, 255, 1];
  };
  const result = {
    width: innerWidth,
    scrollWidth: document.documentElement.scrollWidth,
    dark: matchMedia("(prefers-color-scheme: dark)").matches,
    background: luminance(behind(document.body)),
    lineHeight: parseFloat(getComputedStyle(document.body).lineHeight) / parseFloat(getComputedStyle(document.body).fontSize),
    minFont: Infinity, minContrast: Infinity, worst: "", texts: 0,
  };
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node; (node = walker.nextNode());) {
    const element = node.parentElement;
    if (!node.textContent.trim() || element.closest("script") || !element.getClientRects().length) continue;
    const style = getComputedStyle(element);
    const a = luminance(rgba(style.color)), b = luminance(behind(element));
    const contrast = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
    result.texts++;
    result.minFont = Math.min(result.minFont, parseFloat(style.fontSize));
    if (contrast < result.minContrast) {
      result.minContrast = contrast;
      result.worst = element.tagName + ": " + node.textContent.trim().slice(0, 20);
    }
  }
  // The paragraphs' "*" permalinks: the smallest side of their tap targets.
  result.targets = 0;
  result.minTarget = 0;
  for (const link of document.querySelectorAll("a.permalink")) {
    const box = link.getBoundingClientRect();
    const side = Math.min(box.width, box.height);
    result.minTarget = result.targets++ ? Math.min(result.minTarget, side) : side;
  }
  parent.postMessage(JSON.stringify(result), "*");
});
</script>
SCRIPT
done

# frame PAGE WIDTH: a page that shows PAGE in a frame WIDTH px wide and keeps what it posts.
frame() {
  cat >"$work/measured/frame-$2-$1" <<FRAME
<!DOCTYPE html>
<html><body style="margin:0">
<iframe src="$1" style="display:block;border:0;width:$2px;height:800px"></iframe>
<pre id="measures"></pre>
<script>addEventListener("message", (e) => { document.getElementById("measures").textContent = e.data; });</script>
</body></html>
FRAME
}

for page in "${pages[@]}"; do
  for width in 390 1000; do
    frame "$page" "$width"
    for scheme in light dark; do
      flags=(--window-size="$width",800)
      [ "$scheme" = dark ] && flags+=(--force-dark-mode)
      check "chromium shows $page at $width px, $scheme" run_chromium "$work/$page-$width-$scheme.dom" \
        "${flags[@]}" --dump-dom "file://$work/measured/frame-$width-$page"
    done
  done
done

# The screenshots of the index, for the guide (docs/daily-use.md) (the page itself, not the measured copy).
if [ -n "$shots" ]; then
  for width in 390 1000; do
    cat >"$work/site/frame-$width.html" <<FRAME
<!DOCTYPE html>
<html><body style="margin:0"><iframe src="index.html" style="display:block;border:0;width:${width}px;height:800px"></iframe></body></html>
FRAME
    for scheme in light dark; do
      flags=(--window-size="$width",800)
      [ "$scheme" = dark ] && flags+=(--force-dark-mode)
      check "a screenshot at $width px, $scheme" run_chromium /dev/null "${flags[@]}" \
        --screenshot="$shots/init-site-$width-$scheme.png" "file://$work/site/frame-$width.html"
    done
    rm "$work/site/frame-$width.html"
  done
fi

check "the pages read well and name no missing file" python3 - "$work" "${pages[@]}" <<'PYTHON'
import html.parser, json, os, re, sys

work, pages = sys.argv[1], sys.argv[2:]
site = os.path.join(work, "site")
problems = []

for page in pages:
    for width in (390, 1000):
        for scheme in ("light", "dark"):
            where = f"{page} at {width} px, {scheme}"
            with open(os.path.join(work, f"{page}-{width}-{scheme}.dom"), encoding="utf-8") as f:
                found = re.search(r'<pre id="measures">([^<]*)</pre>', f.read())
            if not found or not found[1]:
                problems.append(f"{where}: the page posted no measures")
                continue
            m = json.loads(found[1].replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">"))
            print(f"{where}: viewport {m['width']}, scroll width {m['scrollWidth']}, smallest text "
                  f"{m['minFont']} px, lowest contrast {m['minContrast']:.2f}:1 ({m['worst']}), "
                  f"line height {m['lineHeight']:.2f}, {m['texts']} texts")
            if m["width"] != width:
                problems.append(f"{where}: the viewport is {m['width']} px wide")
            if m["texts"] == 0:
                problems.append(f"{where}: no text shown")
            if m["minFont"] < 16:
                problems.append(f"{where}: text of {m['minFont']} px")
            if m["scrollWidth"] > m["width"]:
                problems.append(f"{where}: scrolls sideways ({m['scrollWidth']} px)")
            if m["minContrast"] < 4.5:
                problems.append(f"{where}: contrast {m['minContrast']:.2f}:1 for {m['worst']}")
            if m["targets"] == 0:
                problems.append(f"{where}: no permalink")
            elif m["minTarget"] < 24:
                problems.append(f"{where}: a permalink of {m['minTarget']:.1f} px, less than 24 px to tap")
            if m["lineHeight"] < 1.7:
                problems.append(f"{where}: line height {m['lineHeight']:.2f}, too tight for Japanese")
            if m["dark"] != (scheme == "dark") or (m["background"] < 0.2) != (scheme == "dark"):
                problems.append(f"{where}: shows the other scheme (background luminance {m['background']:.2f})")


class Page(html.parser.HTMLParser):
    def __init__(self, text):
        super().__init__()
        self.refs, self.metas, self.h1, self.title, self._in = [], [], [], "", None
        self.lang = None
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "html":
            self.lang = attrs.get("lang")
        if tag in ("a", "link") and attrs.get("href"):
            self.refs.append(attrs["href"])
        if tag in ("img", "script") and attrs.get("src"):
            self.refs.append(attrs["src"])
        if tag == "meta":
            self.metas.append(attrs)
        if tag in ("h1", "title"):
            self._in = tag
            if tag == "h1":
                self.h1.append("")

    def handle_endtag(self, tag):
        if tag == self._in:
            self._in = None

    def handle_data(self, data):
        if self._in == "h1":
            self.h1[-1] += data
        elif self._in == "title":
            self.title += data


for page in pages:
    with open(os.path.join(site, page), encoding="utf-8") as f:
        text = f.read()
    parsed = Page(text)
    if parsed.lang != "ja":
        problems.append(f"{page}: <html lang> is {parsed.lang!r}")
    if {"charset": "utf-8"} not in parsed.metas:
        problems.append(f"{page}: no <meta charset=\"utf-8\">")
    if {"name": "viewport", "content": "width=device-width, initial-scale=1"} not in parsed.metas:
        problems.append(f"{page}: no viewport")
    if [h.strip() for h in parsed.h1] != ["日記"]:
        problems.append(f"{page}: the site title is not the one <h1>: {parsed.h1!r}")
    if "style.css" not in parsed.refs:
        problems.append(f"{page}: no style.css")
    # No dead link: every file a page names is there.
    for ref in parsed.refs:
        if re.match(r"^[a-z]+:", ref):
            continue
        name = ref.split("#", 1)[0] or page
        if not os.path.isfile(os.path.join(site, name)):
            problems.append(f"{page}: {ref} names a file that is not there")
    # Where the marks are replaced: the month in the month page's title, the month list on the index.
    if "<!-- mirelta:" not in text:
        if page != "index.html" and "2026年11月" not in parsed.title:
            problems.append(f"{page}: the title {parsed.title!r} does not name the month")
        if page == "index.html" and 'href="202611_1.html">2026年11月</a>' not in text:
            problems.append(f"{page}: the month list does not name 2026年11月")

for problem in problems:
    print("FAILED:", problem)
sys.exit(1 if problems else 0)
PYTHON

finish
