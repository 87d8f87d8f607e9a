#!/usr/bin/env python3
"""Runs the ```console examples of README.md and docs/*.md and compares what they print with what
the pages say, so that the guide shows each command's output exactly as printed.

Each page's examples run in order in one fresh home folder (HOME=.../home/me, so ~/diary is
/home/me/diary in the text), with LANG=C.UTF-8 unless a command sets its own, TZ=UTC and
SOURCE_DATE_EPOCH at 2027-01-31 12:00 UTC unless a command sets its own. A line starting with
"$ " is a command (standard error goes with standard output, as in a terminal); the lines up to
the next command are its output. --watch and --serve (the command itself, not in a pipeline) are ended with Ctrl+C once their first
run has said how it went (--serve: once it printed its address).
What differs from run to run is compared as a pattern: the seconds a run took, the time of day,
the preview's port.
Arguments: MIRELTA PROJECT-FOLDER"""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

mirelta = os.path.realpath(sys.argv[1])
project = sys.argv[2]
pages = [os.path.join(project, "README.md")] + sorted(glob.glob(os.path.join(project, "docs", "*.md")))

VARYING = [
    (re.compile(r"\b\d+\.\d+ (s|秒)\b"), r"N \1"),
    (re.compile(r"\b\d\d:\d\d:\d\d\b"), "HH:MM:SS"),
    (re.compile(r"127\.0\.0\.1:\d+"), "127.0.0.1:PORT"),
]


def normal(line):
    for pattern, replacement in VARYING:
        line = pattern.sub(replacement, line)
    return line.rstrip()


def examples(page):
    """Yields (line number, command, expected output lines) for each command of the page's
    console blocks."""
    block = None
    with open(page, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            line = line.rstrip("\n")
            if block is None:
                if line.strip() == "```console":
                    block = []
                continue
            if line.strip() == "```":
                yield from block
                block = None
            elif line.startswith("$ "):
                block.append((number, line[2:], []))
            elif block:
                block[-1][2].append(line)


def run(command, home):
    env = dict(os.environ, HOME=home, LANG="C.UTF-8", TZ="UTC", SOURCE_DATE_EPOCH="1801396800",
               PATH=os.path.dirname(mirelta) + os.pathsep + os.environ.get("PATH", ""))
    env.pop("LC_ALL", None)
    env.pop("LC_MESSAGES", None)
    env.pop("LANGUAGE", None)
    if "--watch" in command or "--serve" in command:
        # Ended with Ctrl+C once the first run has said how it went (at most a minute).
        process = subprocess.Popen(["bash", "-c", "exec " + command], cwd=home, env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        lines = []
        deadline = time.monotonic() + 60
        said = rb"(mirelta:|http://)" if "--serve" in command else rb"(done|mirelta):"
        for raw in process.stdout:
            lines.append(raw)
            if re.match(said, raw) or time.monotonic() > deadline:
                break
        process.send_signal(signal.SIGINT)
        rest, _ = process.communicate(timeout=30)
        output = b"".join(lines) + rest
    else:
        output = subprocess.run(["bash", "-c", command], cwd=home, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=60).stdout
    text = output.decode("utf-8", "replace").replace(home, "/home/me")
    return text.splitlines()


failures = 0
count = 0
for page in pages:
    commands = list(examples(page))
    if not commands:
        continue
    work = tempfile.mkdtemp()
    home = os.path.join(work, "home", "me")
    os.makedirs(home)
    try:
        for number, command, expected in commands:
            count += 1
            got = run(command, home)
            if [normal(l) for l in got] != [normal(l) for l in expected]:
                failures += 1
                print(f"FAILED: {os.path.relpath(page, project)}:{number}: $ {command}")
                print("  the page says:\n" + "".join(f"    {l}\n" for l in expected), end="")
                print("  it printed:\n" + "".join(f"    {l}\n" for l in got), end="")
    finally:
        shutil.rmtree(work)
print(f"{count} commands of the guide run, {failures} printed otherwise")
sys.exit(1 if failures or count == 0 else 0)
