#!/usr/bin/env python3
"""Writes data/IDAPI32.CFG, the engine configuration template Quillet reads.

Each line is 03 00, then a container (00, name, 01 00) or a variable
(01, name, 04, value); 02 00 closes a container. Strings are 00 text 00.
"""
import pathlib
import sys

TREE = [
    ("DRIVERS", [
        ("PARADOX", [
            ("INIT", [("VERSION", "4.0"), ("TYPE", "FILE"), ("NET DIR", "@NetDirector"),
                      ("LANGDRIVER", "ascii"), ("LEVEL", "4"), ("BLOCK SIZE", "2048"),
                      ("FILL FACTOR", "95"), ("STRICTINTEGRTY", "TRUE")]),
            ("TABLE CREATE", [("LEVEL", "7"), ("BLOCK SIZE", "4096")]),
        ]),
    ]),
    ("SYSTEM", [
        ("INIT", [("AUTO ODBC", "FALSE"), ("DATA REPOSITORY", ""), ("DEFAULT DRIVER", "PARADOX"),
                  ("LANGDRIVER", "ascii"), ("LOCAL SHARE", "FALSE"), ("LOW MEMORY USAGE LIMIT", "32"),
                  ("MAXBUFSIZE", "2048"), ("MAXFILEHANDLES", "48"), ("MINBUFSIZE", "128"),
                  ("SHAREDMEMSIZE", "2048"), ("SQLQRYMODE", ""), ("VERSION", "4.0")]),
    ]),
    ("DATABASES", [
        ("DBDEMOS", [
            ("DB INFO", [("TYPE", "STANDARD"), ("PATH", "@DataBaseDirec")]),
            ("DB OPEN", [("DEFAULT DRIVER", "PARADOX"), ("ENABLE BCD", "FALSE")]),
        ]),
    ]),
]


def s(text):
    return b"\x00" + text.encode("ascii") + b"\x00"


def emit(items, out):
    for name, body in items:
        out += b"\x03\x00"
        if isinstance(body, list):
            out += b"\x00" + s(name) + b"\x01\x00"
            emit(body, out)
            out += b"\x02\x00"
        else:
            out += b"\x01" + s(name) + b"\x04" + s(body)


def main():
    out = bytearray()
    emit(TREE, out)
    target = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                          pathlib.Path(__file__).resolve().parents[2] / "data" / "IDAPI32.CFG")
    target.write_bytes(bytes(out))


if __name__ == "__main__":
    main()
