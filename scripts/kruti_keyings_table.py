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

from unicode_to_krutidev import ConversionError, EncodingTable  # noqa: E402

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
        print("kruti_keyings_table: %s" % error, file=sys.stderr)
        return 1
    by_unicode = {}
    for kruti in sorted(table.to_unicode):
        by_unicode.setdefault(table.to_unicode[kruti], []).append(kruti)
    lines = ["// Generated from %s by scripts/kruti_keyings_table.py; do not edit." % os.path.basename(source)]
    for text in sorted(by_unicode):
        group = list(dict.fromkeys(keyings(by_unicode, text, MAX_PARTS)))
        if len(group) > 1:
            lines.append("{%s}," % ", ".join(literal(k) for k in group))
    with open(output + ".tmp", "w", encoding="utf-8", newline="\n") as handle:
        handle.write("\n".join(lines) + "\n")
    os.replace(output + ".tmp", output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
