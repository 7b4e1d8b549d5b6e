#!/usr/bin/python3
"""Reads an .xls workbook with xlrd and prints what it holds as JSON, for the writer's tests.

Output: {"sheets": [{"name", "nrows", "ncols", "frozen_rows", "colwidths",
                     "cells": [[[kind, value, format, bold], ...], ...]}],
         "problems": [text, ...]}
kind is one of empty, text, number, date, bool, error, blank. Dates are given as
"YYYY-MM-DD" or "YYYY-MM-DD hh:mm:ss" when xlrd can place them, else as the day number.
"problems" lists what is wrong in the record stream beyond what xlrd itself refuses:
records over the size limit, SST counts that do not match the cells and strings, and
EXTSST entries that do not point at their strings.
"""
import json
import struct
import sys

import xlrd
import xlrd.compdoc

KINDS = {
    xlrd.XL_CELL_EMPTY: "empty",
    xlrd.XL_CELL_TEXT: "text",
    xlrd.XL_CELL_NUMBER: "number",
    xlrd.XL_CELL_DATE: "date",
    xlrd.XL_CELL_BOOLEAN: "bool",
    xlrd.XL_CELL_ERROR: "error",
    xlrd.XL_CELL_BLANK: "blank",
}


def cell_value(book, cell):
    if cell.ctype == xlrd.XL_CELL_DATE:
        try:
            t = xlrd.xldate_as_tuple(cell.value, book.datemode)
        except xlrd.xldate.XLDateError:
            return cell.value
        text = "%04d-%02d-%02d" % t[:3]
        if t[3:] != (0, 0, 0):
            text += " %02d:%02d:%02d" % t[3:]
        return text
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return bool(cell.value)
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return xlrd.error_text_from_code.get(cell.value, "?%d" % cell.value)
    return cell.value


def records(stream):
    pos = 0
    while pos + 4 <= len(stream):
        rid, size = struct.unpack_from("<HH", stream, pos)
        yield pos, rid, stream[pos + 4:pos + 4 + size]
        if rid == 0 and size == 0:  # zero padding after the last substream
            return
        pos += 4 + size


def stream_problems(path, book):
    """Checks record sizes, the SST counts and the EXTSST index against what xlrd read."""
    with open(path, "rb") as f:
        doc = xlrd.compdoc.CompDoc(f.read(), logfile=open("/dev/null", "w"))
    stream = doc.get_named_stream("Workbook")
    problems = []
    starts = {}
    extsst = None
    sst_counts = None
    label_cells = 0
    for pos, rid, data in records(stream):
        if len(data) > 8224:
            problems.append("record 0x%04X at %d holds %d bytes" % (rid, pos, len(data)))
        starts[pos] = rid
        if rid == 0x00FF:
            extsst = data
        elif rid == 0x00FC:
            sst_counts = struct.unpack_from("<II", data, 0)
        elif rid == 0x00FD:
            label_cells += 1
    strings = book._sharedstrings
    if sst_counts != (label_cells, len(strings)):
        problems.append("SST counts %s for %d cells and %d strings" % (sst_counts, label_cells, len(strings)))
    if extsst is None:
        problems.append("no EXTSST record")
        return problems
    per_bucket = struct.unpack_from("<H", extsst, 0)[0]
    buckets = (len(extsst) - 2) // 8
    expected = (len(strings) + per_bucket - 1) // per_bucket if strings else 0
    if per_bucket < 8 or buckets != expected:
        problems.append("EXTSST has %d buckets of %d for %d strings" % (buckets, per_bucket, len(strings)))
    for k in range(min(buckets, expected)):
        ib, cb = struct.unpack_from("<IH", extsst, 2 + 8 * k)
        text = strings[k * per_bucket]
        cch, flags = struct.unpack_from("<HB", stream, ib)
        units = len(text.encode("utf-16-le")) // 2
        if starts.get(ib - cb) not in (0x00FC, 0x003C) or cch != units or flags & 0xFE:
            problems.append("EXTSST bucket %d does not point at string %d" % (k, k * per_bucket))
    return problems


def main():
    path = sys.argv[1]
    # On demand, so that the shared strings are still there for the EXTSST check.
    book = xlrd.open_workbook(path, formatting_info=True, on_demand=True)
    out = {"sheets": [], "problems": stream_problems(path, book)}
    for index in range(book.nsheets):
        sheet = book.sheet_by_index(index)
        rows = []
        for r in range(sheet.nrows):
            row = []
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                xf = book.xf_list[cell.xf_index]
                fmt = book.format_map[xf.format_key].format_str
                bold = book.font_list[xf.font_index].weight >= 700
                row.append([KINDS[cell.ctype], cell_value(book, cell), fmt, bool(bold)])
            rows.append(row)
        widths = [sheet.colinfo_map[c].width if c in sheet.colinfo_map else None
                  for c in range(sheet.ncols)]
        out["sheets"].append({
            "name": sheet.name,
            "nrows": sheet.nrows,
            "ncols": sheet.ncols,
            "frozen_rows": sheet.horz_split_pos if sheet.panes_are_frozen else 0,
            "colwidths": widths,
            "cells": rows,
        })
    book.release_resources()
    json.dump(out, sys.stdout, ensure_ascii=True)


if __name__ == "__main__":
    main()
