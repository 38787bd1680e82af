#!/usr/bin/python3
"""Builds the Kruti Dev display font from a free Devanagari font.

The legacy Kruti Dev fonts cannot ship with the program, so the build makes a
font of its own: every code point of the Kruti Dev encoding table is sent to
the glyph the source font draws for the Devanagari text it stands for. Half
forms and conjuncts are found by applying the source font's own Devanagari
substitutions (GSUB ligatures: nukta, akhand, reph, below-base, half,
vattu, conjunct, pres/abvs/blws/psts); text that still needs several glyphs
becomes a composite glyph of them. The Kruti code points are Latin as far as
a shaper knows, so the result carries no OpenType layout tables: each code
point is drawn as its one glyph, with the source font's marks hanging over
the glyph before them, as in the legacy font.

Usage: build_kruti_font.py --source Lohit-Devanagari.ttf --table kruti_dev_encoding.tsv
                           --output KeyloomKrutiDev.ttf [--family "Keyloom Kruti Dev"]
"""

import argparse
import sys

from fontTools import subset
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

# Devanagari features in the order an Indic shaper applies them.
FEATURE_ORDER = ["nukt", "akhn", "rphf", "blwf", "half", "vatu", "cjct", "pres", "abvs", "blws", "psts", "haln"]
SCRIPT_TAGS = ("dev2", "deva")
RA_VIRAMA = "\u0930\u094d"
FIXED_TIMESTAMP = 0x7C259DC0  # fixed head dates keep the build reproducible


class EncodingTableError(Exception):
    pass


def parse_code_points(field, line_number):
    points = []
    for token in field.split(" "):
        if not token.startswith("U+"):
            raise EncodingTableError("line %d: bad code point %r" % (line_number, token))
        try:
            points.append(int(token[2:], 16))
        except ValueError:
            raise EncodingTableError("line %d: bad code point %r" % (line_number, token))
    return "".join(chr(p) for p in points)


def read_single_code_points(path):
    """Kruti code point -> Unicode text, for the rows of one Kruti code point."""
    mapping = {}
    header_seen = False
    with open(path, encoding="utf-8") as table:
        for number, raw in enumerate(table, 1):
            line = raw.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            columns = line.split("\t")
            if not header_seen:
                header_seen = True
                if columns[:2] != ["kruti", "unicode"]:
                    raise EncodingTableError("line %d: expected the column names" % number)
                continue
            if len(columns) < 4:
                raise EncodingTableError("line %d: too few columns" % number)
            kruti = parse_code_points(columns[0], number)
            unicode_text = parse_code_points(columns[1], number)
            if len(kruti) != 1:
                continue
            if kruti in mapping:
                raise EncodingTableError("line %d: code point U+%04X listed twice" % (number, ord(kruti)))
            mapping[kruti] = unicode_text
    if not mapping:
        raise EncodingTableError("%s: no code points" % path)
    return mapping


class DevanagariSubstituter:
    """Applies the source font's Devanagari GSUB substitutions to short texts."""

    def __init__(self, font):
        self.cmap = font.getBestCmap()
        self.lookups = []  # (feature tag, lookup)
        gsub = font["GSUB"].table
        script = None
        for record in gsub.ScriptList.ScriptRecord:
            if record.ScriptTag in SCRIPT_TAGS:
                script = record.Script
                break
        if script is None:
            raise RuntimeError("source font has no Devanagari GSUB script")
        by_tag = {}
        for index in script.DefaultLangSys.FeatureIndex:
            record = gsub.FeatureList.FeatureRecord[index]
            by_tag.setdefault(record.FeatureTag, []).extend(record.Feature.LookupListIndex)
        for tag in FEATURE_ORDER:
            for lookup_index in by_tag.get(tag, []):
                self.lookups.append((tag, gsub.LookupList.Lookup[lookup_index]))

    def glyphs_for(self, text):
        glyphs = []
        for ch in text:
            name = self.cmap.get(ord(ch))
            if name is None:
                raise KeyError("source font has no glyph for U+%04X" % ord(ch))
            glyphs.append(name)
        # A reph exists only at the start of a cluster; elsewhere ra + virama
        # keeps its half or explicit form.
        reph_allowed = text.startswith(RA_VIRAMA)
        for tag, lookup in self.lookups:
            if tag == "rphf":
                if reph_allowed:
                    glyphs = self._apply(lookup, glyphs, only_at=0)
                continue
            glyphs = self._apply(lookup, glyphs)
        return glyphs

    @staticmethod
    def _apply(lookup, glyphs, only_at=None):
        # Contextual lookups of the source only pick width variants of the
        # i-matra for the following letter; in isolated forms the plain
        # glyph is the right one, so only single and ligature steps apply.
        result = list(glyphs)
        position = 0
        while position < len(result):
            if only_at is not None and position != only_at:
                break
            changed = False
            for sub in lookup.SubTable:
                kind = lookup.LookupType
                if kind == 7:
                    kind = sub.ExtSubTable.LookupType
                    sub = sub.ExtSubTable
                if kind == 1 and result[position] in sub.mapping:
                    result[position] = sub.mapping[result[position]]
                    changed = True
                    break
                if kind == 4:
                    for ligature in sub.ligatures.get(result[position], []):
                        count = len(ligature.Component)
                        if result[position + 1 : position + 1 + count] == ligature.Component:
                            result[position : position + 1 + count] = [ligature.LigGlyph]
                            changed = True
                            break
                    if changed:
                        break
            position += 1
        return result


def composite_glyph(font, components):
    glyph_set = font.getGlyphSet()
    hmtx = font["hmtx"]
    pen = TTGlyphPen(glyph_set)
    x = 0
    for name in components:
        pen.addComponent(name, (1, 0, 0, 1, x, 0))
        x += hmtx[name][0]
    glyph = pen.glyph()
    glyph.recalcBounds(font["glyf"])
    return glyph, x


def set_names(font, family):
    name = font["name"]
    postscript = family.replace(" ", "") + "-Regular"
    source_family = name.getDebugName(1) or "the source font"
    for record in list(name.names):
        if record.nameID in (1, 3, 4, 6, 16, 17, 18, 21, 22):
            name.removeNames(nameID=record.nameID)
    values = {
        1: family,
        2: "Regular",
        3: "%s; build" % postscript,
        4: family,
        6: postscript,
        10: "Kruti Dev 010 keyboard encoding drawn with the glyphs of %s." % source_family,
    }
    for name_id, value in values.items():
        name.removeNames(nameID=name_id)
        name.setName(value, name_id, 3, 1, 0x409)
        name.setName(value, name_id, 1, 0, 0)


def build(source_path, table_path, output_path, family):
    mapping = read_single_code_points(table_path)
    font = TTFont(source_path, recalcTimestamp=False)
    substituter = DevanagariSubstituter(font)

    glyph_order = font.getGlyphOrder()
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    cmap = {}
    new_glyphs = []
    for kruti, text in sorted(mapping.items()):
        try:
            glyphs = substituter.glyphs_for(text)
        except KeyError as error:
            raise RuntimeError("U+%04X: %s" % (ord(kruti), error))
        if len(glyphs) == 1:
            cmap[ord(kruti)] = glyphs[0]
            continue
        glyph_name = "kruti.uni%04X" % ord(kruti)
        glyph, advance = composite_glyph(font, glyphs)
        new_glyphs.append((glyph_name, glyph, advance))
        cmap[ord(kruti)] = glyph_name
    cmap[0x20] = substituter.cmap[0x20]
    if 0xA0 in substituter.cmap:
        cmap[0xA0] = substituter.cmap[0xA0]

    for glyph_name, glyph, advance in new_glyphs:
        glyph_order.append(glyph_name)
        glyf.glyphs[glyph_name] = glyph
        hmtx.metrics[glyph_name] = (advance, getattr(glyph, "xMin", 0))
    font.setGlyphOrder(glyph_order)
    glyf.glyphOrder = glyph_order

    table = newTable("cmap")
    table.tableVersion = 0
    table.tables = []
    for platform, encoding in ((0, 3), (3, 1)):
        subtable = CmapSubtable.newSubtable(4)
        subtable.platformID = platform
        subtable.platEncID = encoding
        subtable.language = 0
        subtable.cmap = dict(cmap)
        table.tables.append(subtable)
    font["cmap"] = table

    # Kruti code points are Latin to every shaper: the Devanagari layout
    # tables would never run, and the mark classes of GDEF would make a
    # shaper zero the advance of spacing signs such as the short i matra.
    for tag in ("GSUB", "GPOS", "GDEF", "FFTM"):
        if tag in font:
            del font[tag]

    # Only what the character map reaches is kept: the source's other
    # glyphs would be dead weight in every copy of the program.
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.glyph_names = True
    options.notdef_outline = True
    options.recalc_timestamp = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(cmap))
    subsetter.subset(font)

    os2 = font["OS/2"]
    os2.recalcUnicodeRanges(font)
    os2.ulCodePageRange1 = 1  # Latin 1: the legacy text is Windows-1252 characters
    os2.ulCodePageRange2 = 0
    font["head"].created = FIXED_TIMESTAMP
    font["head"].modified = FIXED_TIMESTAMP
    set_names(font, family)
    font.save(output_path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--family", default="Keyloom Kruti Dev")
    args = parser.parse_args()
    try:
        build(args.source, args.table, args.output, args.family)
    except (EncodingTableError, RuntimeError, OSError) as error:
        print("build_kruti_font: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
