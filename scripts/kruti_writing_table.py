#!/usr/bin/python3
"""Writes the Unicode -> Kruti Dev table of the engine's writer as C++.

  kruti_writing_table.py TABLE OUTPUT

TABLE is resources/fonts/kruti_dev_encoding.tsv, read by the converter's own
parser, so the engine writes the keys the converter writes. OUTPUT receives
one initialiser per Unicode text the converter writes ("yes" rows):
{U"unicode", U"kruti"}, sorted by the Unicode text.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from kruti_cpp_table import generate, literal  # noqa: E402


def writing_lines(table):
    return ["{%s, %s}," % (literal(uni), literal(table.to_kruti[uni])) for uni in sorted(table.to_kruti)]


if __name__ == "__main__":
    sys.exit(generate(sys.argv[1:], __doc__, "kruti_writing_table", writing_lines))
