#!/usr/bin/env python3
"""Every relative link and image of README.md and docs/*.md names a file that is there, and every
page of docs/ is reached from README.md. Argument: the project folder."""
import glob
import os
import re
import sys

project = sys.argv[1]
pages = [os.path.join(project, "README.md")] + sorted(glob.glob(os.path.join(project, "docs", "*.md")))
link = re.compile(r'\]\(([^)#\s]+)(?:#[^)]*)?\)|src="([^"]+)"')
broken = []
reached = set()
for page in pages:
    with open(page, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            for match in link.finditer(line):
                target = match.group(1) or match.group(2)
                if "://" in target:
                    continue
                path = os.path.normpath(os.path.join(os.path.dirname(page), target))
                if page.endswith("README.md"):
                    reached.add(path)
                if not os.path.exists(path):
                    broken.append(f"{os.path.relpath(page, project)}:{number}: {target}: no such file")
for page in pages[1:]:
    if os.path.normpath(page) not in reached:
        broken.append(f"{os.path.relpath(page, project)}: not linked from README.md")
print("\n".join(broken) if broken else f"{len(pages)} pages, every link holds")
sys.exit(1 if broken else 0)
