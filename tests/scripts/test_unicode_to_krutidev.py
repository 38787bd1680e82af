"""Unicode <-> Kruti Dev conversion against forms fixed by the encoding table."""

import glob
import os
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir)
sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(ROOT, "scripts"))

import unicode_to_krutidev as converter  # noqa: E402

TABLE = converter.EncodingTable(converter.DEFAULT_TABLE)

# Unicode, Kruti Dev. The first group is spelled out in the table's own notes.
FORMS = [
    ("कि", "fd"),
    ("स्थिति", "fLFkfr"),
    ("क्षि", "f{k"),
    ("कार्य", "dk;Z"),
    ("धर्म", "/keZ"),
    ("पूर्ण", "iw.kZ"),
    ("कीर्ति", "dhfrZ"),
    ("ई", "bZ"),
    ("ऐ", ",s"),
    ("आओ औषधि ऑफिस", "vkvks vkS\"kf/k v‚fQl"),
    ("ज़", "t+"),
    ("ख़", "[+k"),
    ("द्", "n~"),
    ("क्य", "D;"),
    # Reph with anusvara, and ी with anusvara, are written with the plain keys a typist presses.
    ("वर्षों", "o\"kksZa"),
    ("ईंट", "bZaV"),
    ("नहीं", "ugha"),
    # Rakar: z after the full letter, ª after round-bottomed letters, keys of their own for श्र.
    ("प्रति क्रम श्रम राष्ट्र भ्रम ग्राम ह्रास", "izfr dze Je jk\"Vª Hkze xzke gzkl"),
    ("निर्मित कार्रवाई", "fufeZr dkjZokbZ"),
    ("उद्देश्य विद्यालय व्यक्ति", "mÌs'; fo|ky; O;fDr"),
    ("पढ़ाई, गाँव।", "i<+kbZ] xk¡oA"),
    ("डॉक्टर", "M‚DVj"),
    # रु and रू have keys of their own; a rakar before ु stays a rakar.
    ("रूप", ":i"),
    ("पुरुष", "iq#\"k"),
    ("शुरुआत", "'kq#vkr"),
    ("प्रारूप रुपये गुरु", "izk:i #i;s xq#"),
    ("ध्रुव ग्रुप", "/kzqo xzqi"),
    # A word-final halant is the full letter and the halant key, after a reph too.
    ("विद्वान्", "fo}ku~"),
    ("श्रीमान् पश्चात्, सम्राट्।", "Jheku~ i'pkr~] lezkV~A"),
    ("अर्क्", "vdZ~"),
    # The Unicode quotes.
    ("‘नमस्ते’ “धन्यवाद”", "^ueLrs* Þ/kU;oknß"),
]


# Unicode, the keys a passage holds, the Alt-code glyphs a lesson holds.
KEYS_AND_GLYPHS = [
    ("प्रति क्रम द्रव फ्रांस", "izfr dze nzo Qzkal", "çfr Øe æo Ýkal"),
    ("भक्त उत्तर पक्का अन्न", "HkDr mRrj iDdk vUu", "Hkä mÙkj iôk vé"),
    ("हृदय कृषि दृश्य", "g`n; d`f\"k n`';", "ân; d`f\"k n`';"),
    # Where no keys draw the letter, both write the glyph.
    ("चिह्न पट्टी मुफ्त ट्रक", "fpà iÍh eq¶r Vªd", "fpà iÍh eq¶r Vªd"),
]


class ConverterTest(unittest.TestCase):
    def test_keys_or_alt_code_glyphs(self):
        glyph_table = converter.EncodingTable(converter.DEFAULT_TABLE, alt_glyphs=True)
        for unicode_text, keys, glyphs in KEYS_AND_GLYPHS:
            with self.subTest(unicode_text):
                self.assertEqual(converter.unicode_to_kruti(TABLE, unicode_text), keys)
                self.assertEqual(converter.unicode_to_kruti(glyph_table, unicode_text), glyphs)
                self.assertEqual(converter.kruti_to_unicode(TABLE, keys), unicode_text)
                self.assertEqual(converter.kruti_to_unicode(TABLE, glyphs), unicode_text)

    def test_forms(self):
        for unicode_text, kruti in FORMS:
            with self.subTest(unicode_text):
                self.assertEqual(converter.unicode_to_kruti(TABLE, unicode_text), kruti)
                self.assertEqual(converter.kruti_to_unicode(TABLE, kruti), unicode_text)

    def test_alternative_forms_are_read(self):
        # Forms the table marks as read-only alternatives.
        self.assertEqual(converter.kruti_to_unicode(TABLE, "/keZ Dk èk"), "धर्म क ध")
        self.assertEqual(converter.kruti_to_unicode(TABLE, "o\"kks± ugÈ b±V"), "वर्षों नहीं ईंट")

    def test_forms_written_before_still_read(self):
        # Exercise files made by earlier builds spell these with the matra and the half form.
        self.assertEqual(converter.kruti_to_unicode(TABLE, "jwi iqjq\"k 'kqjqvkr fo}kU"), "रूप पुरुष शुरुआत विद्वान्")
        # and these with the Alt-code glyphs the converter wrote into passages before.
        self.assertEqual(converter.kruti_to_unicode(TABLE, "çfr Øe æo Ýkal mís'; iêh ºzkl"), "प्रति क्रम द्रव फ्रांस उद्देश्य पट्टी ह्रास")

    def test_windows_1252_quotes_read_as_half_forms(self):
        # Bytes 0x91 to 0x94 draw ष् and श् in Kruti Dev 010; they are read, never written.
        for kruti, unicode_text, written in (
            ("d‘V", "कष्ट", "d\"V"),
            ("d’V", "कष्ट", "d\"V"),
            ("“kkjhfjd", "शारीरिक", "'kkjhfjd"),
            ("”kCn", "शब्द", "'kCn"),
            ("fo‘k;", "विषय", "fo\"k;"),
        ):
            with self.subTest(kruti):
                self.assertEqual(converter.kruti_to_unicode(TABLE, kruti), unicode_text)
                self.assertEqual(converter.unicode_to_kruti(TABLE, unicode_text), written)

    def test_read_as_the_engine_reads(self):
        # The reph typed after the anusvara looks the same; a sign with no letter
        # to stand on reads on the dotted circle.
        for kruti, unicode_text in (
            ("dk;ksaZ", "कार्यों"),
            ("df", "क\u25cc\u093f"),
            ("Zd", "\u25cc\u0930\u094dक"),
        ):
            with self.subTest(kruti):
                self.assertEqual(converter.kruti_to_unicode(TABLE, kruti), unicode_text)

    def test_unknown_characters_are_refused(self):
        for text in ("ॐ", "தமிழ்", "a"):
            with self.subTest(text), self.assertRaises(converter.ConversionError):
                converter.unicode_to_kruti(TABLE, text)
        with self.assertRaises(converter.ConversionError):
            converter.kruti_to_unicode(TABLE, "\u00a9")

    def test_malformed_convert_column_is_refused(self):
        header = "kruti\tunicode\tkind\tconvert\n"
        for rows in (
            "U+0069\tU+092A\tletter\tmaybe\n",
            "U+00E7\tU+092A U+094D U+0930\tconjunct\talt\nU+00C1\tU+092A U+094D U+0930\tconjunct\talt\n",
        ):
            with self.subTest(rows), tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "table.tsv")
                with open(path, "w", encoding="utf-8") as handle:
                    handle.write(header + rows)
                with self.assertRaises(converter.ConversionError):
                    converter.EncodingTable(path)

    def test_every_hindi_passage_comes_back_in_keys(self):
        # A passage holds an Alt-code glyph only where no keys draw the letter.
        alt_glyphs = set(converter.EncodingTable(converter.DEFAULT_TABLE, alt_glyphs=True).to_kruti.values())
        alt_glyphs -= set(TABLE.to_kruti.values())
        self.assertIn("\u00e7", alt_glyphs)
        sources = sorted(glob.glob(os.path.join(ROOT, "resources", "exercises", "hindi", "*.txt")))
        self.assertGreaterEqual(len(sources), 12)
        for path in sources:
            with self.subTest(os.path.basename(path)):
                _, body = converter.read_exercise(path)
                kruti = converter.unicode_to_kruti(TABLE, body, path)
                self.assertFalse(any("\u0900" <= c <= "\u097f" for c in kruti))
                self.assertEqual([g for g in alt_glyphs if g in kruti], [])
                self.assertEqual(converter.kruti_to_unicode(TABLE, kruti, path), body)


if __name__ == "__main__":
    unittest.main()
