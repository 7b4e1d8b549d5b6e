#!/usr/bin/python3
"""Reads a compound file with two independent readers and prints what each found as JSON.

Output: {"olefile": {"streams": [[path, size, sha256], ...], "issues": [...]},
         "xlrd": {"size", "sha256", "log"}, "allocation": [problem, ...]}
olefile runs in its strict mode, so any structural defect it knows of is an issue; xlrd's
compound document reader looks up the stream named "Workbook" and logs what it finds odd.
"allocation" adds what both let pass: every sector of the file must have an entry in the
allocation table, and the table's own sectors and the DIFAT sectors must be marked as such.
"""
import hashlib
import io
import json
import struct
import sys

FATSECT = 0xFFFFFFFD
DIFSECT = 0xFFFFFFFC
ENDOFCHAIN = 0xFFFFFFFE


def allocation_problems(data):
    problems = []
    sector_size = 1 << struct.unpack_from("<H", data, 30)[0]
    fat_count, = struct.unpack_from("<I", data, 44)
    difat_start, difat_count = struct.unpack_from("<II", data, 68)
    per_sector = sector_size // 4

    def sector(n):
        return data[(n + 1) * sector_size:(n + 2) * sector_size]

    fat_sectors = list(struct.unpack_from("<109I", data, 76))
    difat_sectors = []
    next_difat = difat_start
    while next_difat != ENDOFCHAIN and len(difat_sectors) < difat_count:
        difat_sectors.append(next_difat)
        entries = struct.unpack("<%dI" % per_sector, sector(next_difat))
        fat_sectors.extend(entries[:-1])
        next_difat = entries[-1]
    if len(difat_sectors) != difat_count or next_difat != ENDOFCHAIN:
        problems.append("the DIFAT chain does not hold %d sectors" % difat_count)
    fat_sectors = fat_sectors[:fat_count]
    fat = []
    for s in fat_sectors:
        fat.extend(struct.unpack("<%dI" % per_sector, sector(s)))
    file_sectors = len(data) // sector_size - 1
    if len(fat) < file_sectors:
        problems.append("%d sectors but %d allocation entries" % (file_sectors, len(fat)))
    for s in fat_sectors:
        if s >= len(fat) or fat[s] != FATSECT:
            problems.append("FAT sector %d is not marked as one" % s)
    for s in difat_sectors:
        if s >= len(fat) or fat[s] != DIFSECT:
            problems.append("DIFAT sector %d is not marked as one" % s)
    return problems

import olefile
import xlrd.compdoc


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        data = f.read()
    out = {}

    issues = []
    try:
        ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)
        streams = []
        for entry in ole.listdir(streams=True, storages=False):
            content = ole.openstream(entry).read()
            streams.append(["/".join(entry), len(content), hashlib.sha256(content).hexdigest()])
        issues.extend(str(i) for i in getattr(ole, "parsing_issues", []))
        ole.close()
    except Exception as e:  # report, do not crash: the test shows the message
        streams = []
        issues.append("%s: %s" % (type(e).__name__, e))
    out["olefile"] = {"streams": streams, "issues": issues}

    log = io.StringIO()
    try:
        doc = xlrd.compdoc.CompDoc(data, logfile=log)
        content = doc.get_named_stream("Workbook")
        out["xlrd"] = {"size": len(content), "sha256": hashlib.sha256(content).hexdigest(),
                       "log": log.getvalue()}
    except Exception as e:
        out["xlrd"] = {"size": -1, "sha256": "", "log": log.getvalue() + "%s: %s" % (type(e).__name__, e)}

    out["allocation"] = allocation_problems(data)
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
