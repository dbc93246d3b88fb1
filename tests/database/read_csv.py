# Reads a CSV file with python3's own csv module and prints each record on one line, its
# fields as hex of their UTF-8 bytes, so that the C++ test compares them exactly.
import csv
import sys

with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    for record in csv.reader(f, strict=True):
        print(" ".join(field.encode("utf-8").hex() or "-" for field in record))
