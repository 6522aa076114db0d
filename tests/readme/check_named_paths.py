#!/usr/bin/env python3
"""Every path of the tree that the README, ARCHITECTURE.md and docs/ name in
backticks exists: a file or folder, a glob (`app/ocr/ocrconfirmeddialog_*.cpp`)
or a brace list (`app/capture/{view,selection}`) matching at least one.

A path of the tree is a backticked word that starts with one of the tree's
top-level folders; commands, placeholders (`libs/<name>/`), home paths and
system paths are left alone.
Usage: check_named_paths.py <source tree>
"""
import glob
import os
import re
import sys

TOP = ("app", "libs", "tests", "scripts", "docs", "resources", "cmake", "third_party", "auxiliary", ".ci")


def expand_braces(word):
    match = re.search(r"\{([^{}]*)\}", word)
    if not match:
        return [word]
    head, tail = word[: match.start()], word[match.end():]
    return [w for part in match.group(1).split(",") for w in expand_braces(head + part + tail)]


def named_paths(text):
    for word in re.findall(r"`([^`\s]+)`", text):
        word = word.rstrip(".,:;")
        if word.split("/", 1)[0] in TOP and "/" in word and "<" not in word:
            yield word


def main():
    root = sys.argv[1]
    documents = ["README.md", "ARCHITECTURE.md"] + sorted(
        os.path.join("docs", name) for name in os.listdir(os.path.join(root, "docs")) if name.endswith(".md"))
    missing = []
    for document in documents:
        with open(os.path.join(root, document), encoding="utf-8") as handle:
            lines = handle.read().splitlines()
        for number, line in enumerate(lines, 1):
            for word in named_paths(line):
                for path in expand_braces(word):
                    if not glob.glob(os.path.join(root, path)):
                        missing.append(f"{document}:{number}: `{word}` names {path}, which is not in the tree")
    for line in missing:
        print(line)
    print(f"{len(missing)} named paths missing")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
