#!/usr/bin/env python3
"""Compresses a manual page or a changelog the way Debian ships them: gzip at
the highest level, with no file name and no time stamp, so every build writes
the same bytes.

    compress-doc.py <input> <output.gz>"""

import gzip
import sys


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as file:
        data = file.read()
    with open(target, "wb") as raw, gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as out:
        out.write(data)


if __name__ == "__main__":
    main()
