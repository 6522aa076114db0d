#!/usr/bin/python3
"""openpyxl's side of bench_workbook: loads and saves one workbook, prints
the median seconds of each and the peak resident memory as JSON.

  bench_workbook_openpyxl.py <file.xlsx> <repetitions>
"""
import json
import os
import resource
import statistics
import sys
import tempfile
import time

import openpyxl


def main(path, repetitions):
    loads, saves = [], []
    book = None
    for _ in range(repetitions):
        start = time.perf_counter()
        book = openpyxl.load_workbook(path)
        loads.append(time.perf_counter() - start)
    with tempfile.TemporaryDirectory() as folder:
        target = os.path.join(folder, "saved.xlsx")
        for _ in range(repetitions):
            start = time.perf_counter()
            book.save(target)
            saves.append(time.perf_counter() - start)
    peak_kib = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(json.dumps({"load": statistics.median(loads), "save": statistics.median(saves),
                      "peak_rss_mib": peak_kib / 1024.0, "version": openpyxl.__version__}))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
