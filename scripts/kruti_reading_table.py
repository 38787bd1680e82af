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

from unicode_to_krutidev import ConversionError, EncodingTable  # noqa: E402


def literal(text):
    return 'U"' + "".join("\\U%08X" % ord(ch) for ch in text) + '"'


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source, output = argv
    try:
        table = EncodingTable(source)
    except (ConversionError, OSError, UnicodeDecodeError) as error:
        print("kruti_reading_table: %s" % error, file=sys.stderr)
        return 1
    lines = ["// Generated from %s by scripts/kruti_reading_table.py; do not edit." % os.path.basename(source)]
    for kruti in sorted(table.to_unicode):
        lines.append("{%s, %s}," % (literal(kruti), literal(table.to_unicode[kruti])))
    with open(output + ".tmp", "w", encoding="utf-8", newline="\n") as handle:
        handle.write("\n".join(lines) + "\n")
    os.replace(output + ".tmp", output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
