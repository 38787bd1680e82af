#!/usr/bin/python3
"""Converts Unicode Devanagari to the Kruti Dev legacy encoding and back.

Keyloom stores Hindi exercises in Kruti Dev (the text a typist produces on the
Remington layout). Every mapping comes from resources/fonts/kruti_dev_encoding.tsv,
the table the font builder reads too; this script adds the reordering that
separates Unicode's logical order from Kruti Dev's visual order (the short i
matra before its cluster, the reph after its syllable) and the few places where
a syllable, not a single row, decides the keys (a letter and its vowel sign
with a key of their own, a word-final halant, reph with anusvara).

  unicode_to_krutidev.py [FILE...]                 Unicode -> Kruti Dev, to stdout
  unicode_to_krutidev.py --alt-glyphs [FILE...]    the same, with the Alt-code glyphs the
                                                   table marks "alt" (the built-in lessons,
                                                   which drill them) in place of the keys
  unicode_to_krutidev.py --reverse [FILE...]       Kruti Dev -> Unicode, to stdout, read as
                                                   the engine reads it
  unicode_to_krutidev.py --exercises OUT FILE...   exercise sources (title line, then
                                                   the body): body converted, title kept
  unicode_to_krutidev.py --check FILE...           exercise sources: the body converted
                                                   to Kruti Dev and back must come back
                                                   unchanged

Text with a character the table cannot express is refused (exit status 1),
never written half converted.
"""

import argparse
import os
import sys
import unicodedata

DEFAULT_TABLE = os.path.join(
    os.path.dirname(os.path.abspath(__file__)), os.pardir, "resources", "fonts", "kruti_dev_encoding.tsv"
)

VIRAMA = "\u094d"
NUKTA = "\u093c"
RA = "\u0930"
I_MATRA = "\u093f"
ANUSVARA = "\u0902"
REPH = RA + VIRAMA
PASS_THROUGH = " \t\r\n"

DOTTED_CIRCLE = "\u25cc"

# Placeholders used while reading Kruti Dev, before the visual order is undone.
_PENDING_I = "\ue001"
_PENDING_REPH = "\ue002"


def is_consonant(ch):
    return "\u0915" <= ch <= "\u0939" or "\u0958" <= ch <= "\u095f"


def is_dependent_sign(ch):
    """Vowel signs (without the virama) and the nasal and visarga signs."""
    return ("\u093e" <= ch <= "\u094c") or ch in "\u0901\u0902\u0903\u0962\u0963"


def is_nasal_or_visarga(ch):
    return ch in "\u0901\u0902\u0903"


class ConversionError(Exception):
    pass


def _code_points(field):
    return "".join(chr(int(part[2:], 16)) for part in field.split())


CONVERT_VALUES = ("yes", "alt", "no")


class EncodingTable:
    """The rows of kruti_dev_encoding.tsv, indexed for greedy longest matching.

    to_kruti holds the "yes" rows, and with alt_glyphs the "alt" rows in their
    place; to_unicode holds every row."""

    def __init__(self, path, alt_glyphs=False):
        self.to_kruti = {}
        self.to_unicode = {}
        written = {"yes": {}, "alt": {}}
        header = None
        with open(path, encoding="utf-8") as handle:
            for number, line in enumerate(handle, 1):
                line = line.rstrip("\n")
                if not line or line.startswith("#"):
                    continue
                fields = line.split("\t")
                if header is None:
                    header = fields
                    continue
                row = dict(zip(header, fields))
                try:
                    kruti = _code_points(row["kruti"])
                    uni = _code_points(row["unicode"])
                    convert = row["convert"]
                except (KeyError, ValueError) as error:
                    raise ConversionError("%s:%d: malformed row (%s)" % (path, number, error))
                if convert not in CONVERT_VALUES:
                    raise ConversionError("%s:%d: convert is %r, not one of %s" % (path, number, convert, CONVERT_VALUES))
                if convert in written:
                    if uni in written[convert]:
                        raise ConversionError("%s:%d: second '%s' row for the same Unicode text" % (path, number, convert))
                    written[convert][uni] = kruti
                if kruti in self.to_unicode and self.to_unicode[kruti] != uni:
                    raise ConversionError("%s:%d: Kruti Dev text listed twice" % (path, number))
                self.to_unicode[kruti] = uni
        if header is None:
            raise ConversionError("%s: no rows" % path)
        self.to_kruti = dict(written["yes"])
        if alt_glyphs:
            self.to_kruti.update(written["alt"])
        self.longest_unicode = max(len(k) for k in self.to_kruti)
        self.longest_kruti = max(len(k) for k in self.to_unicode)


def _greedy_to_kruti(table, text, where):
    """Maps Unicode text (already in visual order) piece by piece, longest row first.

    A half form is never taken in front of र: consonant + virama + र is the rakar
    conjunct, written as the full letter followed by the rakar sign."""
    out = []
    i = 0
    while i < len(text):
        if text[i] in PASS_THROUGH:
            out.append(text[i])
            i += 1
            continue
        for length in range(min(table.longest_unicode, len(text) - i), 0, -1):
            piece = text[i : i + length]
            if piece not in table.to_kruti:
                continue
            if piece.endswith(VIRAMA) and text[i + length : i + length + 1] == RA:
                continue
            out.append(table.to_kruti[piece])
            i += length
            break
        else:
            ch = text[i]
            raise ConversionError(
                "no Kruti Dev form for U+%04X %s (%s) at %s"
                % (ord(ch), ch, unicodedata.name(ch, "unnamed"), where(i))
            )
    return "".join(out)


def unicode_to_kruti(table, text, origin="<text>"):
    text = unicodedata.normalize("NFC", text)

    def where_at(offset):
        line = text.count("\n", 0, offset) + 1
        column = offset - (text.rfind("\n", 0, offset) + 1) + 1
        return "%s:%d:%d" % (origin, line, column)

    out = []
    i = 0
    n = len(text)
    while i < n:
        if not is_consonant(text[i]):
            # Independent vowels, punctuation, digits, signs: no reordering.
            start = i
            while i < n and not is_consonant(text[i]):
                i += 1
            out.append(_greedy_to_kruti(table, text[start:i], lambda k, s=start: where_at(s + k)))
            continue

        # One syllable: consonant cluster, vowel signs, then nasal signs.
        start = i
        i += 1
        if i < n and text[i] == NUKTA:
            i += 1
        while i + 1 < n and text[i] == VIRAMA and is_consonant(text[i + 1]):
            i += 2
            if i < n and text[i] == NUKTA:
                i += 1
        if i < n and text[i] == VIRAMA:
            i += 1
        cluster = text[start:i]
        signs_start = i
        while i < n and is_dependent_sign(text[i]) and not is_nasal_or_visarga(text[i]):
            i += 1
        vowels = text[signs_start:i]
        nasal_start = i
        while i < n and is_nasal_or_visarga(text[i]):
            i += 1
        nasals = text[nasal_start:i]

        has_reph = cluster.startswith(REPH) and len(cluster) > 2
        if has_reph and cluster in table.to_kruti and not vowels and not nasals:
            out.append(table.to_kruti[cluster])  # a reph conjunct with a code point of its own
            continue
        if has_reph:
            cluster = cluster[2:]
            cluster_offset = start + 2
        else:
            cluster_offset = start
        short_i = I_MATRA in vowels
        vowels = vowels.replace(I_MATRA, "")

        # A word-final halant is the full letter followed by the halant key:
        # the half form would draw a stub that joins nothing (विद्वान् = fo}ku~).
        final_halant = cluster.endswith(VIRAMA)
        if final_halant:
            cluster = cluster[:-1]

        piece = []
        if short_i:
            piece.append(table.to_kruti[I_MATRA])
        if vowels and (cluster + vowels[0]) in table.to_kruti:
            # A letter and its vowel sign with a key of their own: रु and रू are
            # # and :, as र with the matra hung beneath it is not how they are
            # written (and हृ is â among the Alt-code glyphs).
            piece.append(table.to_kruti[cluster + vowels[0]])
            vowels = vowels[1:]
            signs_start += 1
        else:
            piece.append(_greedy_to_kruti(table, cluster, lambda k: where_at(cluster_offset + k)))
        if has_reph:
            piece.append(_greedy_to_kruti(table, vowels, lambda k: where_at(signs_start + k)))
            if nasals.startswith(ANUSVARA) and (REPH + ANUSVARA) in table.to_kruti:
                piece.append(table.to_kruti[REPH + ANUSVARA])
                nasals = nasals[1:]
                nasal_start += 1
            else:
                piece.append(table.to_kruti[REPH])
            piece.append(_greedy_to_kruti(table, nasals, lambda k: where_at(nasal_start + k)))
        else:
            piece.append(_greedy_to_kruti(table, vowels + nasals, lambda k: where_at(signs_start + k)))
        if final_halant:
            piece.append(table.to_kruti[VIRAMA])  # after a reph too, which belongs to the letter
        out.append("".join(piece))
    return "".join(out)


def _cluster_end(chars, start):
    """Index after the consonant cluster that begins at start (logical order)."""
    i = start
    if i >= len(chars) or not is_consonant(chars[i]):
        return None
    i += 1
    if i < len(chars) and chars[i] == NUKTA:
        i += 1
    while i + 1 < len(chars) and chars[i] == VIRAMA and is_consonant(chars[i + 1]):
        i += 2
        if i < len(chars) and chars[i] == NUKTA:
            i += 1
    return i


def _cluster_start(chars, last):
    """Index of the first letter of the cluster whose last letter (or nukta) is at last."""
    i = last
    if chars[i] == NUKTA:
        i -= 1
    if i < 0 or not is_consonant(chars[i]):
        return None
    while i >= 2:
        j = i - 1
        if chars[j] != VIRAMA:
            break
        k = j - 1
        if chars[k] == NUKTA:
            k -= 1
        if k < 0 or not is_consonant(chars[k]):
            break
        i = k
    return i


def _find(chars, item, start):
    """Index of the first item at or after start, -1 when there is none."""
    try:
        return chars.index(item, start)
    except ValueError:
        return -1


def _is_reph_glyph(uni):
    """The reph ("Z"), or the reph with a sign ("\u00b1", with the anusvara)."""
    return uni.startswith(REPH) and (len(uni) == 2 or is_dependent_sign(uni[2]))


def kruti_to_unicode(table, text, origin="<text>"):
    """Reads Kruti Dev as the engine's reader (engine/text/kruti_dev_reading.cpp)
    does, which a test of the engine checks over the table, the shipped passages
    and random keys: the short i matra goes behind its cluster, the reph in front
    of its cluster (also when typed after the nasal sign, which looks the same),
    and a sign with no letter to stand on reads as the dotted circle and the sign.
    Unlike the engine, which reads whatever a student types, a character the
    table does not list is refused."""
    pieces = []
    i = 0
    n = len(text)
    while i < n:
        if text[i] in PASS_THROUGH:
            pieces.append(text[i])
            i += 1
            continue
        for length in range(min(table.longest_kruti, n - i), 0, -1):
            piece = text[i : i + length]
            if piece in table.to_unicode:
                uni = table.to_unicode[piece]
                if uni == I_MATRA:
                    uni = _PENDING_I
                elif _is_reph_glyph(uni):
                    uni = _PENDING_REPH + uni[2:]
                pieces.append(uni)
                i += length
                break
        else:
            ch = text[i]
            raise ConversionError("no Unicode form for Kruti Dev U+%04X %s at %s offset %d" % (ord(ch), ch, origin, i))
    chars = list("".join(pieces))

    # The short i matra is typed before its cluster: it goes after it.
    at = _find(chars, _PENDING_I, 0)
    while at >= 0:
        del chars[at]
        end = _cluster_end(chars, at)
        if end is None:
            chars[at:at] = [DOTTED_CIRCLE, I_MATRA]
            at += 2
        else:
            chars.insert(end, I_MATRA)
        at = _find(chars, _PENDING_I, at)

    # The reph is typed after its syllable: it goes before the cluster.
    at = _find(chars, _PENDING_REPH, 0)
    while at >= 0:
        del chars[at]
        last = at
        while last > 0 and is_dependent_sign(chars[last - 1]):
            last -= 1
        first = _cluster_start(chars, last - 1) if last > 0 else None
        if first is None:
            chars[at:at] = [DOTTED_CIRCLE, RA, VIRAMA]
            at += 3
        else:
            chars[first:first] = [RA, VIRAMA]
            at += 2
        at = _find(chars, _PENDING_REPH, at)
    return "".join(chars)


def read_exercise(path):
    with open(path, encoding="utf-8") as handle:
        text = handle.read()
    title, _, body = text.partition("\n")
    return title.strip(), body.strip()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--table", default=DEFAULT_TABLE, help="encoding table (default: %(default)s)")
    parser.add_argument(
        "--alt-glyphs", action="store_true", help='write the "alt" Alt-code glyphs in place of the keys'
    )
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--reverse", action="store_true", help="convert Kruti Dev to Unicode")
    mode.add_argument("--exercises", metavar="OUT_DIR", help="convert exercise sources into OUT_DIR")
    mode.add_argument("--check", action="store_true", help="round-trip check of exercise sources")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args(argv)

    try:
        table = EncodingTable(args.table, alt_glyphs=args.alt_glyphs)
        if args.exercises is not None or args.check:
            if not args.files:
                parser.error("exercise sources expected")
            failures = 0
            if args.exercises is not None:
                os.makedirs(args.exercises, exist_ok=True)
            for path in args.files:
                title, body = read_exercise(path)
                if not title or not body:
                    raise ConversionError("%s: title line or body missing" % path)
                kruti = unicode_to_kruti(table, body, path)
                if args.exercises is not None:
                    target = os.path.join(args.exercises, os.path.basename(path))
                    with open(target + ".tmp", "w", encoding="utf-8", newline="\n") as handle:
                        handle.write(title + "\n\n" + kruti + "\n")
                    os.replace(target + ".tmp", target)
                    continue
                back = kruti_to_unicode(table, kruti, path)
                expected = unicodedata.normalize("NFC", body)
                if back == expected:
                    print("ok %s (%d words)" % (os.path.basename(path), len(body.split())))
                    continue
                failures += 1
                at = next(k for k in range(min(len(back), len(expected)) + 1) if back[k : k + 1] != expected[k : k + 1])
                print(
                    "MISMATCH %s at offset %d: expected %r, got %r"
                    % (path, at, expected[max(0, at - 10) : at + 10], back[max(0, at - 10) : at + 10])
                )
            return 1 if failures else 0

        sources = args.files or ["-"]
        for path in sources:
            if path == "-":
                text = sys.stdin.read()
            else:
                with open(path, encoding="utf-8") as handle:
                    text = handle.read()
            if args.reverse:
                sys.stdout.write(kruti_to_unicode(table, text, path))
            else:
                sys.stdout.write(unicode_to_kruti(table, text, path))
        return 0
    except (ConversionError, OSError, UnicodeDecodeError) as error:
        print("unicode_to_krutidev: %s" % error, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
