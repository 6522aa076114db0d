#!/usr/bin/env python3
"""Checks the run paths of every program and shared library in the build tree
and in a tree installed from it. The loader reads an empty element of a run
path as the working folder, and a relative one from there: each element must
be absolute or start at the binary's own folder ($ORIGIN).

    check_run_paths.py --readelf <readelf> [--cmake <cmake>] <build folder>

With --cmake the build is also installed into a temporary folder, which is
checked the same way."""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

ELF_MAGIC = b"\x7fELF"
# e_type at offset 16: 2 a program, 3 a shared object (or a PIE program).
LINKED_TYPES = (2, 3)


def linked_elf_files(root):
    for folder, folders, files in os.walk(root):
        folders[:] = [name for name in folders if name != "CMakeFiles"]
        for name in files:
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as file:
                head = file.read(18)
            if len(head) == 18 and head[:4] == ELF_MAGIC and int.from_bytes(head[16:18], "little") in LINKED_TYPES:
                yield path


def run_paths(readelf, path):
    out = subprocess.run([readelf, "-d", path], capture_output=True, text=True, check=True).stdout
    return re.findall(r"\((?:RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[([^\]]*)\]", out)


def bad_elements(run_path):
    bad = []
    for element in run_path.split(":"):
        if element == "":
            bad.append("an empty element")
        elif not (element.startswith("/") or element.startswith("$ORIGIN") or element.startswith("${ORIGIN}")):
            bad.append(f"the relative element {element!r}")
    return bad


def check_tree(readelf, root):
    files = list(linked_elf_files(root))
    faults = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for path, paths in zip(files, pool.map(lambda path: run_paths(readelf, path), files)):
            for run_path in paths:
                found = sorted(set(bad_elements(run_path)))
                if found:
                    faults.append(f"{os.path.relpath(path, root)}: run path [{run_path}] has {', '.join(found)}")
    return len(files), faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--readelf", required=True)
    parser.add_argument("--cmake")
    parser.add_argument("build")
    arguments = parser.parse_args()

    checked, faults = check_tree(arguments.readelf, arguments.build)
    print(f"build tree: {checked} programs and libraries")
    if arguments.cmake:
        with tempfile.TemporaryDirectory(prefix="zorbel-install-") as prefix:
            subprocess.run([arguments.cmake, "--install", arguments.build, "--prefix", prefix],
                           check=True, stdout=subprocess.DEVNULL)
            installed, install_faults = check_tree(arguments.readelf, prefix)
            print(f"installed tree: {installed} programs and libraries")
            if installed == 0:
                install_faults.append("the installed tree holds no program")
            faults += [f"installed {fault}" for fault in install_faults]
    if checked == 0:
        faults.append("the build tree holds no program")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


sys.exit(main())
