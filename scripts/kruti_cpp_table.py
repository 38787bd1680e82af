"""What the generators of C++ tables from the Kruti Dev encoding table share:
reading the table through the converter's own parser, writing C++ string
literals, and replacing the output file whole."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from unicode_to_krutidev import ConversionError, EncodingTable  # noqa: E402


def literal(text):
    return 'U"' + "".join("\\U%08X" % ord(ch) for ch in text) + '"'


def generate(argv, usage, script, make_lines):
    """Runs a generator: argv is TABLE OUTPUT; make_lines(table) gives the
    initialiser lines written after a header naming script."""
    if len(argv) != 2:
        print(usage.strip(), file=sys.stderr)
        return 2
    source, output = argv
    try:
        table = EncodingTable(source)
    except (ConversionError, OSError, UnicodeDecodeError) as error:
        print("%s: %s" % (script, error), file=sys.stderr)
        return 1
    lines = ["// Generated from %s by scripts/%s.py; do not edit." % (os.path.basename(source), script)]
    lines.extend(make_lines(table))
    with open(output + ".tmp", "w", encoding="utf-8", newline="\n") as handle:
        handle.write("\n".join(lines) + "\n")
    os.replace(output + ".tmp", output)
    return 0
