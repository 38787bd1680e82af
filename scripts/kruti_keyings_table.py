#!/usr/bin/python3
"""Writes the keyings of the Kruti Dev letters as C++, for the practice drills.

  kruti_keyings_table.py TABLE OUTPUT

A letter or cluster can be keyed in several ways that the font draws and a
reader reads alike: प्र is "iz", "ç" (Alt + 0231) or "Ij", रू is ":" or "jw".
For every Unicode text of the encoding table (resources/fonts/kruti_dev_encoding.tsv,
read by the converter's own parser) this collects the Kruti Dev texts of up to
three table rows whose Unicode texts, one after the other, make it, and writes
each group of two or more as one initialiser: {U"keying", U"keying", ...},
the table's own rows first. Whether a whole word keyed so still reads the
same (the short i and the reph move) is left to the engine's reader.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from kruti_cpp_table import generate, literal  # noqa: E402

MAX_PARTS = 3


def keyings(by_unicode, text, parts):
    """Kruti Dev texts of up to `parts` rows whose Unicode texts make up text."""
    found = list(by_unicode.get(text, []))
    if parts > 1:
        for cut in range(1, len(text)):
            heads = by_unicode.get(text[:cut])
            if not heads:
                continue
            for tail in keyings(by_unicode, text[cut:], parts - 1):
                found.extend(head + tail for head in heads)
    return found


def keyings_lines(table):
    by_unicode = {}
    for kruti in sorted(table.to_unicode):
        by_unicode.setdefault(table.to_unicode[kruti], []).append(kruti)
    lines = []
    for text in sorted(by_unicode):
        group = list(dict.fromkeys(keyings(by_unicode, text, MAX_PARTS)))
        if len(group) > 1:
            lines.append("{%s}," % ", ".join(literal(k) for k in group))
    return lines


if __name__ == "__main__":
    sys.exit(generate(sys.argv[1:], __doc__, "kruti_keyings_table", keyings_lines))
