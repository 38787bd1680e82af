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
the glyph before them, as in the legacy font. Two marks that the source
places letter by letter (the rakar after a stem, the nukta) are moved to
where the source's own conjuncts and its ड़ draw them.

Usage: build_kruti_font.py --source Lohit-Devanagari.ttf --table kruti_dev_encoding.tsv
                           --output KeyloomKrutiDev.ttf [--family "Keyloom Kruti Dev"]
"""

import argparse
import os
import statistics
import sys

from fontTools import subset
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from unicode_to_krutidev import ConversionError, EncodingTable  # noqa: E402

# Devanagari features in the order an Indic shaper applies them.
FEATURE_ORDER = ["nukt", "akhn", "rphf", "blwf", "half", "vatu", "cjct", "pres", "abvs", "blws", "psts", "haln"]
SCRIPT_TAGS = ("dev2", "deva")
RA_VIRAMA = "\u0930\u094d"
FIXED_TIMESTAMP = 0x7C259DC0  # fixed head dates keep the build reproducible

# The rakar typed after a letter with a vertical stem ("z": ग्र = "xz") is drawn
# as the small slanted stroke that the source's own conjuncts (ग्र म्र ब्र ...)
# put at the foot of the stem. The below-base form a shaper picks for ्र on its
# own is the caret that belongs under the round-bottomed letters (ट्र = "Vª");
# after a stem it hangs to the right and runs into a following ु.
STEM_RAKAR = "z"
RAKAR_STROKE_GLYPH = "viramadeva_radeva_alt"  # the stroke on its own, as Lohit Devanagari names it
STEM_RAKAR_LETTERS = "\u0917\u092e\u092c\u0935\u0928\u092d\u092f\u092a"  # ग म ब व न भ य प

# The nukta ("+", typed after its letter) is one mark for every letter, where
# the source places its dot letter by letter; its own place would put the dot
# left of ग and under the far end of ड and ढ. It goes where the source draws
# the dot of ड़, the nukta letter Hindi writes most (बड़ा, पढ़ाई, सड़क), which
# also keeps it under the letter in क़ ख़ ग़ ज़ फ़.
NUKTA_KEY = "+"
NUKTA_PLACE_LETTER = "\u0921"  # ड


def read_single_code_points(path):
    """Kruti code point -> Unicode text, for the rows of one Kruti code point,
    as the converter's own parser reads the table."""
    mapping = {kruti: text for kruti, text in EncodingTable(path).to_unicode.items() if len(kruti) == 1}
    if not mapping:
        raise ConversionError("%s: no code points" % path)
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


def _contours(font, name):
    """The outline of a glyph (components resolved) as lists of points."""
    glyf = font["glyf"]
    coordinates, ends, _ = glyf[name].getCoordinates(glyf)
    points = [(int(x), int(y)) for x, y in coordinates]
    result = []
    start = 0
    for end in ends:
        result.append(points[start : end + 1])
        start = end + 1
    return result


def _outline_points(font, name):
    return [point for contour in _contours(font, name) for point in contour]


def _box_centre(points):
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    return (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2


def nukta_glyph(font, substituter):
    """The nukta dot as a mark of no width, where the source draws it in ड़.
    Returns (glyph, None), or (None, reason) when the source cannot give it."""
    mark = substituter.glyphs_for("\u093c")
    letter = substituter.glyphs_for(NUKTA_PLACE_LETTER)
    with_nukta = substituter.glyphs_for(NUKTA_PLACE_LETTER + "\u093c")
    if len(mark) != 1 or len(letter) != 1 or len(with_nukta) != 1:
        return None, "the source has no single glyph for the nukta letter"
    letter_points = set(_outline_points(font, letter[0]))
    added = [contour for contour in _contours(font, with_nukta[0]) if not set(contour) <= letter_points]
    mark_points = _outline_points(font, mark[0])
    if not added or not mark_points:
        return None, "no dot found in the source's nukta letter"

    def area(contour):
        xs = [x for x, _ in contour]
        ys = [y for _, y in contour]
        return (max(xs) - min(xs)) * (max(ys) - min(ys))

    dot_x, dot_y = _box_centre(min(added, key=area))
    mark_x, mark_y = _box_centre(mark_points)
    advance = font["hmtx"][with_nukta[0]][0]
    pen = TTGlyphPen(font.getGlyphSet())
    pen.addComponent(mark[0], (1, 0, 0, 1, round(dot_x - advance - mark_x), round(dot_y - mark_y)))
    glyph = pen.glyph()
    glyph.recalcBounds(font["glyf"])
    return glyph, None


def stem_rakar_glyph(font, substituter):
    """The source's rakar stroke, placed where its conjuncts draw it.

    Kruti Dev draws the rakar after the letter, so the stroke is a mark of no
    width that hangs left of the origin, under the end of the letter before
    it. Its offset is measured on the source's conjuncts with र: the lowest
    point of what a conjunct adds to its letter, left of the middle of the
    stroke, is where the stroke's own lowest point goes (taken relative to
    the conjunct's right edge, the median over several letters).
    Returns (glyph, None), or (None, reason) when the source cannot give it."""
    if RAKAR_STROKE_GLYPH not in font.getGlyphOrder():
        return None, "no glyph %s in the source font" % RAKAR_STROKE_GLYPH
    stroke = _outline_points(font, RAKAR_STROKE_GLYPH)
    stroke_low = min(stroke, key=lambda point: (point[1], point[0]))
    stroke_middle = (min(x for x, _ in stroke) + max(x for x, _ in stroke)) / 2
    hmtx = font["hmtx"]
    xs, ys = [], []
    for letter in STEM_RAKAR_LETTERS:
        base = substituter.glyphs_for(letter)
        conjunct = substituter.glyphs_for(letter + "\u094d\u0930")
        if len(base) != 1 or len(conjunct) != 1 or font["glyf"][conjunct[0]].isComposite():
            continue
        advance = hmtx[conjunct[0]][0]
        letter_points = set(_outline_points(font, base[0]))
        added = [
            (x - advance, y)
            for x, y in _outline_points(font, conjunct[0])
            if (x, y) not in letter_points and x - advance < stroke_middle
        ]
        if added:
            low = min(added, key=lambda point: (point[1], point[0]))
            xs.append(low[0])
            ys.append(low[1])
    if not xs:
        return None, "no conjunct with \u0930 to measure the stroke on"
    dx = statistics.median_low(xs) - stroke_low[0]
    dy = statistics.median_low(ys) - stroke_low[1]
    pen = TTGlyphPen(font.getGlyphSet())
    pen.addComponent(RAKAR_STROKE_GLYPH, (1, 0, 0, 1, dx, dy))
    glyph = pen.glyph()
    glyph.recalcBounds(font["glyf"])
    return glyph, None


# Marks drawn at a place of their own rather than where the source puts them.
PLACED_MARKS = {STEM_RAKAR: stem_rakar_glyph, NUKTA_KEY: nukta_glyph}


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
        placed_mark = PLACED_MARKS.get(kruti)
        if placed_mark is not None:
            glyph, reason = placed_mark(font, substituter)
            if glyph is not None:
                glyph_name = "kruti.uni%04X" % ord(kruti)
                new_glyphs.append((glyph_name, glyph, 0))
                cmap[ord(kruti)] = glyph_name
                continue
            print("build_kruti_font: U+%04X keeps the source's own form: %s" % (ord(kruti), reason), file=sys.stderr)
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
    except (ConversionError, RuntimeError, OSError, UnicodeDecodeError) as error:
        print("build_kruti_font: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
