#!/usr/bin/env python3
"""Checks that the code maps name every file of the tree once and nothing that is not there.

The maps are CODE-MAP.md (the whole tree) and platform/CODE-MAP.md (platform/). In a map,
a "## " heading whose first word ends in "/" names the folder of the entries under it,
relative to the map's own folder ("./" is that folder); an entry is a line "- `NAME` — what
it is", where NAME is a file ("key_code.h"), a header and source pair ("form.h/.cpp") or a
folder of data taken whole ("corpus/"). The files are those git tracks or would track (new
ones not ignored), or, outside a git checkout, those under the source directory. Run by ctest (code_map).
    check_code_map.py SOURCE_DIR
"""

import os
import re
import subprocess
import sys

MAPS = ("CODE-MAP.md", "platform/CODE-MAP.md")
HEADING = re.compile(r"^##\s+`?([^`\s]*/)`?")
ENTRY = re.compile(r"^- `([^`]+)`")


def tree_files(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"], capture_output=True,
                             check=True).stdout
        return {f for f in out.decode().split("\0") if f and os.path.exists(os.path.join(root, f))}
    except (OSError, subprocess.CalledProcessError):
        found = set()
        for folder, dirs, names in os.walk(root):
            dirs[:] = [d for d in dirs if d not in (".git", "build", "__pycache__")]
            for name in names:
                found.add(os.path.relpath(os.path.join(folder, name), root))
        return found


def map_entries(root, map_path, problems):
    """(path, is_folder, where) for every entry of one map."""
    base = os.path.dirname(map_path)
    folder = None
    entries = []
    with open(os.path.join(root, map_path), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            where = "%s:%d" % (map_path, number)
            heading = HEADING.match(line)
            if heading:
                name = heading.group(1)
                folder = os.path.normpath(os.path.join(base, "" if name == "./" else name))
                folder = "" if folder == "." else folder
                continue
            entry = ENTRY.match(line)
            if not entry:
                continue
            if folder is None:
                problems.append("%s: an entry before any folder heading" % where)
                continue
            name = entry.group(1)
            if name.endswith("/"):
                entries.append((os.path.join(folder, name.rstrip("/")), True, where))
                continue
            pair = re.fullmatch(r"(.+)\.h/\.cpp", name)
            for file in ([pair.group(1) + ".h", pair.group(1) + ".cpp"] if pair else [name]):
                entries.append((os.path.join(folder, file), False, where))
    return entries


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = []
    files = tree_files(root)
    listed = {}
    folders = []
    for map_path in MAPS:
        for path, is_folder, where in map_entries(root, map_path, problems):
            if is_folder:
                if not any(f.startswith(path + "/") for f in files):
                    problems.append("%s: %s/ is not in the tree" % (where, path))
                folders.append(path)
            elif path not in files:
                problems.append("%s: %s is not in the tree" % (where, path))
            elif path in listed:
                problems.append("%s: %s is listed already (%s)" % (where, path, listed[path]))
            else:
                listed[path] = where
    for f in sorted(files):
        if f not in listed and not any(f.startswith(d + "/") for d in folders):
            problems.append("%s is in no code map" % f)
    for p in problems:
        print("FAILED: " + p)
    if not problems:
        print("code maps: all %d files of the tree listed, nothing listed that is not there" % len(files))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
