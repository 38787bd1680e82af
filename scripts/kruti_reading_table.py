#!/usr/bin/python3
"""Writes the Kruti Dev -> Unicode table of the engine's reader as C++.

  kruti_reading_table.py TABLE OUTPUT

TABLE is resources/fonts/kruti_dev_encoding.tsv, read by the converter's own
parser, so the engine reads Kruti Dev exactly as the converter's --reverse
does. OUTPUT receives one initialiser per Kruti Dev text the font shows:
{U"kruti", U"unicode"}, sorted by the Kruti Dev text.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from kruti_cpp_table import generate, literal  # noqa: E402


def reading_lines(table):
    return ["{%s, %s}," % (literal(kruti), literal(table.to_unicode[kruti])) for kruti in sorted(table.to_unicode)]


if __name__ == "__main__":
    sys.exit(generate(sys.argv[1:], __doc__, "kruti_reading_table", reading_lines))
