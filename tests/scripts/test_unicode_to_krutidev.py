"""Unicode <-> Kruti Dev conversion against forms fixed by the encoding table."""

import glob
import os
import sys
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
    # Rakar: own code points, ª after round-bottomed letters, z after the full letter.
    ("प्रति क्रम श्रम राष्ट्र भ्रम ग्राम", "çfr Øe Je jk\"Vª Hkze xzke"),
    ("निर्मित कार्रवाई", "fufeZr dkjZokbZ"),
    ("उद्देश्य विद्यालय व्यक्ति", "mís'; fo|ky; O;fä"),
    ("पढ़ाई, गाँव।", "i<+kbZ] xk¡oA"),
    ("डॉक्टर", "M‚DVj"),
    # रु and रू have keys of their own; a rakar before ु stays a rakar.
    ("रूप", ":i"),
    ("पुरुष", "iq#\"k"),
    ("शुरुआत", "'kq#vkr"),
    ("प्रारूप रुपये गुरु", "çk:i #i;s xq#"),
    ("ध्रुव ग्रुप", "/kzqo xzqi"),
    # A word-final halant is the full letter and the halant key, after a reph too.
    ("विद्वान्", "fo}ku~"),
    ("श्रीमान् पश्चात्, सम्राट्।", "Jheku~ i'pkr~] lezkV~A"),
    ("अर्क्", "vdZ~"),
    # The Unicode quotes.
    ("‘नमस्ते’ “धन्यवाद”", "^ueLrs* Þ/kU;oknß"),
]


class ConverterTest(unittest.TestCase):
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

    def test_unknown_characters_are_refused(self):
        for text in ("ॐ", "தமிழ்", "a"):
            with self.subTest(text), self.assertRaises(converter.ConversionError):
                converter.unicode_to_kruti(TABLE, text)
        with self.assertRaises(converter.ConversionError):
            converter.kruti_to_unicode(TABLE, "\u00a9")

    def test_every_hindi_passage_comes_back(self):
        sources = sorted(glob.glob(os.path.join(ROOT, "resources", "exercises", "hindi", "*.txt")))
        self.assertGreaterEqual(len(sources), 12)
        for path in sources:
            with self.subTest(os.path.basename(path)):
                _, body = converter.read_exercise(path)
                kruti = converter.unicode_to_kruti(TABLE, body, path)
                self.assertFalse(any("\u0900" <= c <= "\u097f" for c in kruti))
                self.assertEqual(converter.kruti_to_unicode(TABLE, kruti, path), body)


if __name__ == "__main__":
    unittest.main()
