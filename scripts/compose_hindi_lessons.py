#!/usr/bin/python3
"""Composes the Unicode sources of the 19 Hindi learning lessons.

  compose_hindi_lessons.py [--check]

The lessons go row by row through the Remington (Kruti Dev) layout. Each one
is written from real, common Hindi words whose Kruti Dev keystrokes use only
the keys taught so far, and it brings in exactly the lesson's new keys. The
word lists below are the source; this script picks the repetitions and the
order (deterministically) so that every lesson has its planned number of
words, distinct words and characters, and writes
resources/lessons/hindi/exercise_NN.txt. The build converts those files to
Kruti Dev (scripts/make_hindi_lessons.py); the lesson check in the tests
verifies the converted lessons.

With --check nothing is written: the script only reports how each lesson
meets its plan.
"""

import argparse
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import unicode_to_krutidev as converter  # noqa: E402

OUT_DIR = os.path.join(HERE, os.pardir, "resources", "lessons", "hindi")

# (new keys, words, all words, distinct words, characters, kind, vocabulary)
# Characters above U+007F are Alt-code characters, written as escapes.
PLAN = {
    1: ("dgjkl;'", 200, 46, 848, "free", """
        कर रस सर हर कार सार राह हार यार शक शहर रास साया काया राय हाय काश सास साहस सारा हारा
        कारक सरस कसर यश सरकार हरा कहा रहा सहा सका कहर सहारा शाह शायर कायर सहायक सरासर कहकहा
        साकार शाक कहार करार यह कह रह सह सक कराह सराय"""),
    2: ("afhsSDFHJKL:\"", 197, 62, 1005, "free", """
        क्या हिस्सा भाषा श्री यज्ञ रूस साथ भी है हैं की के से सी ये को कि थी था थे यहीं यही रही
        रहे कही कहीं सही हीरा शेर किसे किसी किया किये सारी सारे भारी भाषी शेष केसर कैसा कैसे
        कैसी रूसी श्रेय सहसा साथी हाथ हाथी रथ सारथी कथा भरा भरी भरे सभी सभा शोभा रोक रोका होश
        होकर शोर शोक सोया रोया हो सो सौ भोर किशोर शरीर हीरे सिर हंस हिंसा संसार सिंह शंका संशय
        सांस रिक्शा किस्सा"""),
    3: ("qwertyuiop[x", 199, 169, 818, "free", """
        में तुम तू मन तन जल कल पल नल मत वन वह वे न ना ने पर मैं मेरा तेरा नया गया लो लें ले
        जो तो जा जी पी खा चाय पानी मामा नाना चाचा काम नाम गाना खाना माता पिता रात साल लाल गाल
        चाल जाल माल ताल नाग मोर चोर जोर गोल मोल खेल मेल तेल जेल रेल मेला कुल मूल भूल पुल पूजा
        पूरा पूरी सूप मूली सूत सुख मुख चुप मगर नगर सागर चमक गरम नरम कलम कमल कमरा कमर मकान
        काजल चावल जंगल मंगल पहला पहले महल पास पाप माप ताप नाप जाप हाल जाना मिल मिला मिली मिले
        सीख चीख जीत गीत रीत नीम नीला पीला गीला तीन हिमालय मेहनत मानव सावन पवन जीवन वतन लगन
        मगन गगन नमन कलह शाम मोम कोमल सरल तरल नकल सवाल हवा सेवा मेवा केवल नकली तितली कविता
        नमक चीनी रानी नानी लिखना लिखा पुराना गाय गायक नायक मालिक चिकना खीर खून खेत मेज तीर
        नींव जगह तरह सुनना सुना सुनी सीना कोना सोना चोटी खोज मौसम नौका लोग योग रोग भोग जाग
        जागना मांग रंग संग तंग नंगा चंगा गंगा पंख पंखा लगता लगा लगी जलना पलक पलंग मुकुट रोचक
        नीचे ऊंचा लेख सेना सात"""),
    4: ("QERTYUIOP{Nm", 200, 120, 920, "free", """
        मुख्य फल तुम्हें सत्य लज्जा उल्लू उन्हें प्यार व्यस्त सच्चा क्षमा कुछ उस फूल फिर सफल उन उसे
        उनके उमंग उपाय उत्साह छत छाता पूछ पूछा कच्चा नित्य तुम्हारा जन्म कन्या मान्य प्याला
        प्यास व्यापार व्याकुल रक्षा शिक्षा परीक्षा पक्षी लक्ष्य सज्जन कल्पना सम्मान चम्मच
        जिन्हें छह छाया छिपा छल मूंछ पूंछ फेरी सफर काफी माफ साफ उसका उनका उतना उपहार उछल
        उलटा छोटी इच्छा फसल फूलना फल का उसकी उसके उनकी उपवन उपयोग उत्तम उत्सव सत्संग सत्यम
        कुत्सित पत्नी रत्न यत्न प्रयत्न सम्मत उल्लास पल्लव कुल्हाड़ी मल्लाह मन्नत जन्मा
        कम्प नम्र उम्मीद संपन्न चिन्ह फिसल फौज फैल फैलाव गुफा सफेद फेंक फेरा फेरे उफान
        उजाला उठना उपज उम्र उचित उत्पन्न उस्ताद फिरकी छलनी छपना छपाई छाल छिलका छींक छुपा
        छूना छेद छोर छोड़ कक्षा पक्ष कक्ष रक्षक तक्षक क्षति क्षेम वक्ष लक्षण अक्षर
        सच्चाई यज्ञ मच्छर बच्चा उच्च उच्चारण लच्छा गुच्छा म्यान न्याय न्यायी प्यारा
        प्यारी व्यय व्यवहार व्यक्ति ज्योति ज्योतिष"""),
    5: ("zcvbn,./", 200, 121, 915, "free", """
        ग्राम अब इस दूध गुण एक आज आप आम आग आना इन इसे इतना एकता ऐसा ओर बस बात बहुत बाद बीच बोल
        बहन दो दस दिन देश देव धन धूप ध्यान मध्य कारण पुराण रण ग्रह भ्रम व्रत इधर उधर किधर जिधर
        अधिक आधा बाधा राधा सदा सदन पद मदद अपना अपने आदमी आकाश आवाज आसमान अमर अगर असर इनाम बचपन
        बादल बिजली बगीचा बंदर दादा दादी दीदी दूर दूसरा देखना दवा दुकान दुनिया दोस्त धागा धीरे
        धुन धनुष अंधेरा अंदर सुबह जब तब सब कब आसान अवसर अनाज आदत और एवं इलाज बालक बेटा बेटी
        बाग बाजार बालिका अंग अंत अंश आंख आंसू इसका इसकी इनका दया दर दल दाम दाल दीप दुख देना
        दिया दिल दिशा धान धारा धोना धोबी पढ़ बन बना बनी बने बार बाल बाहर बिना बूंद बोली
        वाणी गणना बाण प्राणी ब्रज ध्रुव एकाएक एकदम अधूरा"""),
    6: ("ZXCVBM<>?", 200, 100, 873, "free", """
        कर्म योग्य शब्द टमाटर ठीक डर ढोल झील घर कोई नई गई भाई धर्म मार्ग गर्म पर्व दर्द वर्षा
        वर्ष अर्थ कार्य पूर्ण दर्शन गर्व सूर्य ईश्वर दवाई मिठाई भाग्य डिब्बा सब्जी टोपी टीका
        ठंडा पाठ आठ साठ डाल डाक डंडा ढक ढेर ढाल झंडा झूठ झरना समझ बोझ घास घी घाव घंटा घूमना
        टूटा टूट छोटा मोटा बेटा खोटा लोटा पेट चोट नोट वोट बटन बाट हाट ठोस पीठ मीठा गांठ
        कठिन डाली डोर डंक ढूंढ झटका झुक झोला झाड़ घटना घेर घोषणा कोष्ठ मार्च आर्य कर्ता
        पर्वत सर्प सर्द गर्दन चर्चा वर्ण ईख ईमान उबटन खर्च मुर्गा बर्तन कुर्सी गर्मी
        सर्दी दर्जी डाकिया ठग घमंड टहनी टिकट नाटक पटना घाट घटा ठहर डूब डूबना"""),
    7: ("=W", 200, 100, 1025, "free", """
        पत्र डाॅक्टर मित्र चित्र छात्र यात्रा मात्र रात्रि क्षेत्र तंत्र मंत्र पात्र सत्र नेत्र
        शास्त्र काॅलेज बाॅल हाॅल काॅपी टाॅफी मित्रता चित्रकार यात्री पवित्र सर्वत्र अन्यत्र
        एकत्र नेत्रहीन
        @review"""),
    8: ("`", 200, 85, 1083, "free", """
        गृह मृत्यु पृथ्वी वृक्ष सृष्टि स्मृति अमृत घृणा मृग नृत्य पृष्ठ तृप्ति वृषभ गृहिणी
        मृदु सृजन पृथक गृहस्थ नृप तृण
        @review"""),
    9: ("", 189, 79, 1085, "free", """
        @review"""),
    10: ("", 200, 50, 863, "block4", """
        @review"""),
    11: ("", 200, 50, 935, "block4", """
        @review"""),
    12: ("#|}", 200, 50, 1087, "block4", """
        गुरु विद्या द्वार रुपया रुकना करुणा विद्यालय उद्योग द्वारा विद्वान द्वीप रुचि
        @review"""),
    13: ("+", 1030, 102, 6119, "groups15", """
        ज़रूर ज़मीन ज़िंदगी ज़्यादा फ़िल्म फ़ायदा बड़ा पड़ा लड़का लड़की सड़क पढ़ना पढ़ाई बढ़ना
        चढ़ना पेड़ घड़ी थोड़ा जोड़ तोड़ दौड़ भीड़ मोड़ छोड़ कड़ी खड़ा बड़ी पड़ी लड़ाई सड़कें
        पढ़ाना बढ़ई चढ़ाई पेड़ों घड़ियां जोड़ना तोड़ना दौड़ना भीड़भाड़ मोड़ना छोड़ना कड़वा
        खड़ी ज़रा ज़हर ज़ोर ज़ुकाम फ़र्क फ़ौज फ़ैसला फ़र्श बाज़ार आज़ाद आवाज़ सज़ा मज़ा
        कमज़ोर तेज़ रोज़ हज़ार सफ़ेद साफ़ माफ़ लिफ़ाफ़ा दफ़ा हफ़्ता गाड़ी साड़ी झाड़ू पहाड़ कपड़ा
        चिड़िया हड़ताल लड़ना बिगड़ना पकड़ना जकड़ना अकड़ना उखाड़ना उजाड़ना गढ़ना मढ़ना कढ़ाई
        दाढ़ी बूढ़ा गूढ़ रूढ़ि गढ़ पड़ बड़ लड़ जड़ पढ़ बढ़ चढ़ फ़ोन
        फ़ीस राज़ ज़िद फ़सल नज़र मेंढ़क सीढ़ी बढ़िया पढ़ा बढ़ा चढ़ा पढ़ी बढ़ी
        चढ़ी पढ़े बढ़े चढ़े पड़े बड़े लड़के सड़कों थोड़ी थोड़े जोड़ी तोड़ी दौड़ी"""),
    14: ("_\u00d8", 690, 69, 3509, "groups10", """
        ऋषि क्रम ऋतु ऋण चक्र क्रिया विक्रम सक्रिय क्रोध पराक्रम आक्रमण क्रांति क्रमशः
        निष्क्रिय क्रय विक्रय क्रमांक ऋग्वेद ऋषिका अक्रम
        @review"""),
    15: ("!%@~", 100, 20, 589, "block5", """
        वाह! अरे! शाबाश! अतः दुःख पुनः स्वतः सद्गुण उद्घाटन पद्म और/या तथा/या दुःखी हाय!
        छद्म नमः अंततः
        @review"""),
    16: ("&)-", 43, 11, 261, "passes", """
        शुद्ध धीरे-धीरे समाप्त. युद्ध बुद्धि सिद्ध श्रद्धा वृद्ध घर-घर है. था. साथ-साथ
        सिद्धि शुद्धता बार-बार कभी-कभी"""),
    17: ("\u00a1\u00e3\u00e7", 200, 28, 1080, "free", """
        प्रेम हँसी ब्रह्म प्रकाश प्रति प्रथम प्रिय प्रभु प्रजा प्रदेश प्रयास प्रमाण प्रबंध
        प्रसाद प्रवेश प्रकार प्रणाम प्रगति प्राचीन प्रेरणा चाँद गाँव आँख पाँच साँप काँच बाँस
        आँगन कहाँ यहाँ वहाँ जहाँ हूँ ब्राह्मण ब्रह्मा माँ हाँ"""),
    18: ("\u00c5", 200, 25, 1087, "free", """
        ऊपर ऊँचा ऊर्जा ऊन ऊँट ऊब ऊंचाई ऊसर ऊष्मा प्रेम हँसी प्रकाश प्रति प्रथम प्रिय प्रभु
        प्रजा प्रदेश प्रयास चाँद गाँव आँख पाँच साँप क्रम ब्राह्मण प्रमाण प्रवेश प्रकार
        प्रणाम प्रगति प्राचीन"""),
    19: ("\u00aa\u00b6\u00cc\u00cd\u00ce\u00cf\u00d9\u00dd\u00e0\u00e1\u00e2\u00e4\u00e6",
         170, 166, 897, "free", """
        राष्ट्र दफ्तर गद्दा पट्टी चिट्ठी अड्डा पत्ता फ्रांस चिह्न बाह्य हृदय भक्त द्रव ट्रेन
        ड्रामा राष्ट्रीय ट्रक मुफ्त हफ्ता रद्द मुद्दा खट्टा मिट्टी छुट्टी इकट्ठा हड्डी लड्डू
        उत्तर सत्ता कुत्ता चित्त फ्रिज अफ्रीका सह्य हृदयों शक्ति रक्त वक्त व्यक्ति मुक्ति
        युक्त चंद्र समुद्र इंद्र निद्रा मुद्रा भद्र उपद्रव दरिद्र केंद्र पत्तियां
        @review"""),
}

# Review words for the mixed lessons: common words of the keys of lessons 1 to 6.
REVIEW = """
    समाचार सरकार विकास परिवार समाज सहायता अध्यापक विचार व्यवहार जानकारी परिणाम संबंध
    अवसर अनुभव अधिकार कारण विशेष आवश्यक सामान्य महत्व योजना व्यवस्था संगठन सम्मान
    विषय भारत भारतीय नागरिक स्वतंत्र सेवक किसान मजदूर शहर गांव खेती पानी बिजली सड़क
    दुनिया समय जीवन लोग बच्चे महिला पुरुष सेना पुलिस अदालत कानून नियम सूचना संदेश
    भाषा हिंदी अंग्रेजी पुस्तक अखबार लेखक कवि कविता कहानी गीत संगीत कला खेल टीम मैच
    घर परिवार माता पिता भाई बहन दादा दादी नाना नानी बेटा बेटी मित्र पड़ोसी अतिथि
    सुबह शाम रात दिन महीना साल आज कल अभी तभी जब तब सब कुछ कोई किसी अपना अपनी अपने
    बहुत थोड़ा अधिक कम बड़ा छोटा नया पुराना अच्छा बुरा सुंदर साफ गंदा ठंडा गरम मीठा
    आना जाना खाना पीना सोना उठना बैठना चलना दौड़ना लिखना पढ़ना सुनना बोलना देखना
    सोचना समझना करना होना रहना मिलना देना लेना रखना भेजना बनाना सीखना सिखाना
    पहाड़ नदी झील समुद्र जंगल पेड़ फूल फल पत्ता घास बादल वर्षा धूप हवा आकाश तारा चांद
    राजा रानी महल किला मंदिर मस्जिद बाजार दुकान मकान कमरा दरवाजा खिड़की छत दीवार
    सरल कठिन आसान मुश्किल सही गलत सच झूठ प्रश्न उत्तर परीक्षा अंक परिणाम सफलता
    उपाय आदर्श आधार आवास आयोग इतिहास उद्देश्य उपयोग एकता औषधि कर्मचारी कार्यालय
    केंद्र गणित चुनाव जनता जिला डाक तालाब दस्तावेज धन नगर निर्णय निर्माण नीति
    पत्रिका प्रदेश बजट बैंक मंत्री मतदान मूल्य यात्री रक्षा राज्य लाभ वाहन
    विभाग विद्यालय शिक्षक शिक्षा संसद संविधान सचिव सदस्य समिति सुरक्षा स्वास्थ्य
    हिसाब अनुसार आदेश आवेदन उम्मीदवार कक्षा कार्यक्रम गतिविधि चिकित्सा जनसंख्या
    तकनीक दायित्व निरीक्षण परियोजना प्रशासन भर्ती मासिक योगदान रोजगार वार्षिक
    व्यापारी संस्था सहयोग सामाजिक सार्वजनिक सुविधा स्थापना हस्ताक्षर अभियान
"""


class PlanError(Exception):
    pass


def taught_keys(number):
    keys = set()
    for n in range(1, number + 1):
        keys |= set(PLAN[n][0])
    return keys


def kruti_words(table, number):
    """The lesson's candidate words that use only keys taught so far, in list order."""
    vocabulary = PLAN[number][5].split()
    if "@review" in vocabulary:
        at = vocabulary.index("@review")
        review = REVIEW.split()
        # Each review lesson starts at another place in the pool, so that they differ.
        turn = (number * 61) % len(review)
        vocabulary = vocabulary[:at] + review[turn:] + review[:turn] + vocabulary[at + 1 :]
    allowed = taught_keys(number)
    seen = set()
    words, skipped = [], []
    for word in vocabulary:
        keys = converter.unicode_to_kruti(table, word, "lesson %d" % number)
        if not set(keys) <= allowed:
            skipped.append(word)
            continue
        if keys in seen:
            continue
        seen.add(keys)
        words.append((word, len(keys), set(keys)))
    return words, skipped


def forced_words(number, words):
    forced = []
    for key in PLAN[number][0]:
        if any(key in w[2] for w in forced):
            continue
        for w in words:
            if key in w[2]:
                forced.append(w)
                break
        else:
            raise PlanError("lesson %d: no word brings the new key %r" % (number, key))
    return forced


def exact_subset(items, count, total):
    """count items (by index) whose lengths add up to total, earliest items preferred."""
    reach = {(0, 0): None}
    for index, (_, length, _) in enumerate(items):
        for (c, s), _ in list(reach.items()):
            key = (c + 1, s + length)
            if c < count and s + length <= total and key not in reach:
                reach[key] = ((c, s), index)
        if (count, total) in reach:
            break
    if (count, total) not in reach:
        return None
    chosen, key = [], (count, total)
    while reach[key] is not None:
        key, index = reach[key]
        chosen.append(items[index])
    return chosen[::-1]


def choose_words(number, words, distinct, length_total=None):
    forced = forced_words(number, words)
    rest = [w for w in words if w not in forced]
    if length_total is None:
        chosen = forced + rest[: distinct - len(forced)]
    else:
        extra = exact_subset(rest, distinct - len(forced), length_total - sum(w[1] for w in forced))
        if extra is None:
            raise PlanError("lesson %d: no %d words add up to %d characters" % (number, distinct, length_total))
        chosen = forced + extra
    if len(chosen) != distinct:
        raise PlanError("lesson %d: %d usable words, %d wanted" % (number, len(chosen), distinct))
    return chosen


def spread_without_neighbours(tokens, rng):
    rng.shuffle(tokens)
    for _ in range(len(tokens) * 4):
        clash = next((i for i in range(1, len(tokens)) if tokens[i] == tokens[i - 1]), None)
        if clash is None:
            break
        j = rng.randrange(len(tokens))
        tokens[clash], tokens[j] = tokens[j], tokens[clash]
    return tokens


def compose_free(number, words):
    total_words, distinct, chars = PLAN[number][1:4]
    chosen = choose_words(number, words, distinct)
    target = chars - (total_words - 1)
    # Start from an even spread, then move single occurrences between words of
    # different lengths until the characters add up.
    counts = [total_words // distinct + (1 if i < total_words % distinct else 0) for i in range(distinct)]
    lengths = [w[1] for w in chosen]
    for _ in range(10 * total_words):
        gap = target - sum(c * l for c, l in zip(counts, lengths))
        if gap == 0:
            break
        moves = [
            (abs(gap - (lengths[b] - lengths[a])), -counts[a] + counts[b], a, b)
            for a in range(distinct)
            for b in range(distinct)
            if counts[a] > 1 and 0 < (lengths[b] - lengths[a]) * (1 if gap > 0 else -1) <= abs(gap)
        ]
        if not moves:
            break
        _, _, a, b = min(moves)
        counts[a] -= 1
        counts[b] += 1
    if sum(c * l for c, l in zip(counts, lengths)) != target:
        raise PlanError("lesson %d: repetitions cannot reach %d characters" % (number, chars))
    tokens = [w[0] for w, c in zip(chosen, counts) for _ in range(c)]
    return " ".join(spread_without_neighbours(tokens, random.Random(number)))


def compose_blocks(number, words, repeats, group_size):
    total_words, distinct, chars = PLAN[number][1:4]
    if total_words != distinct * repeats or (chars - total_words + 1) % repeats:
        raise PlanError("lesson %d: %d blocks cannot give the planned counts" % (number, repeats))
    chosen = choose_words(number, words, distinct, (chars - total_words + 1) // repeats)
    names = [w[0] for w in chosen]
    random.Random(number).shuffle(names)
    groups = [names[i : i + group_size] for i in range(0, len(names), group_size)]
    if group_size == distinct:
        return " ".join(names * repeats)
    return " ".join(" ".join(group * repeats) for group in groups)


def compose_groups(number, words, sizes):
    """Groups of words, each typed about ten times in a row."""
    total_words, distinct, chars = PLAN[number][1:4]
    best = None
    for reps in _reps_near_ten(sizes, total_words):
        best = reps
        break
    if best is None:
        raise PlanError("lesson %d: no repetitions give %d words" % (number, total_words))
    reps = best
    target = chars - (total_words - 1)
    chosen = choose_words(number, words, distinct)
    forced = forced_words(number, words)
    spare = [w for w in words if w not in chosen]
    rng = random.Random(number)
    slots = list(chosen)
    owners = [g for g, size in enumerate(sizes) for _ in range(size)]

    def weight():
        return sum(reps[owners[i]] * slots[i][1] for i in range(len(slots)))

    for _ in range(200000):
        gap = weight() - target
        if gap == 0:
            break
        i = rng.randrange(len(slots))
        if rng.random() < 0.5 and spare:
            k = rng.randrange(len(spare))
            if slots[i] in forced:
                continue
            delta = reps[owners[i]] * (spare[k][1] - slots[i][1])
            if abs(gap + delta) < abs(gap) or (abs(gap + delta) == abs(gap) and rng.random() < 0.3):
                slots[i], spare[k] = spare[k], slots[i]
        else:
            j = rng.randrange(len(slots))
            delta = (reps[owners[i]] - reps[owners[j]]) * (slots[j][1] - slots[i][1])
            if abs(gap + delta) <= abs(gap):
                slots[i], slots[j] = slots[j], slots[i]
    if weight() != target:
        raise PlanError("lesson %d: groups cannot reach %d characters" % (number, chars))
    out, at = [], 0
    for g, size in enumerate(sizes):
        group = [w[0] for w in slots[at : at + size]]
        at += size
        out.extend(group * reps[g])
    return " ".join(out)


def _reps_near_ten(sizes, total_words):
    import itertools

    options = sorted(itertools.product(range(8, 14), repeat=len(sizes)), key=lambda r: sum(abs(x - 10) for x in r))
    for reps in options:
        if sum(s * r for s, r in zip(sizes, reps)) == total_words:
            yield reps


def compose_passes(number, words):
    """About four passes over the words; one double space; a blank at the end."""
    total_words, distinct, chars = PLAN[number][1:4]
    spaces = (total_words - 1) + 2
    forced = forced_words(number, words)
    rest = [w for w in words if w not in forced]
    import itertools

    for extra in itertools.combinations(rest, distinct - len(forced)):
        chosen = list(forced) + list(extra)
        for last in chosen:
            order = [w for w in chosen if w is not last] + [last]
            tokens = ([w[0] for w in order] * 4)[:total_words]
            lengths = {w[0]: w[1] for w in chosen}
            if sum(lengths[t] for t in tokens) + spaces == chars:
                middle = len(tokens) // 2
                return " ".join(tokens[:middle]) + "  " + " ".join(tokens[middle:]) + " "
    raise PlanError("lesson %d: no choice of passes gives %d characters" % (number, chars))


def compose(table, number):
    words, skipped = kruti_words(table, number)
    kind = PLAN[number][4]
    if kind == "free":
        text = compose_free(number, words)
    elif kind == "block4":
        text = compose_blocks(number, words, 4, PLAN[number][2])
    elif kind == "block5":
        text = compose_blocks(number, words, 5, PLAN[number][2])
    elif kind == "groups10":
        text = compose_blocks(number, words, 10, 10)
    elif kind == "groups15":
        text = compose_groups(number, words, [15, 15, 15, 15, 15, 14, 13])
    else:
        text = compose_passes(number, words)
    return text, skipped


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="report only, write nothing")
    parser.add_argument("--verbose", action="store_true", help="list the words a lesson cannot use")
    args = parser.parse_args(argv)
    # The lessons drill the Alt codes: they are written with the Alt-code glyphs.
    table = converter.EncodingTable(converter.DEFAULT_TABLE, alt_glyphs=True)
    failures = 0
    for number in sorted(PLAN):
        try:
            text, skipped = compose(table, number)
        except (PlanError, converter.ConversionError) as error:
            print("lesson %2d: %s" % (number, error))
            failures += 1
            continue
        keys = converter.unicode_to_kruti(table, text)
        print(
            "lesson %2d: %4d characters, %4d words, %3d distinct"
            % (number, len(keys), len(keys.split()), len(set(keys.split())))
        )
        if args.verbose and skipped:
            print("   cannot use yet: " + " ".join(skipped))
        if not args.check:
            os.makedirs(OUT_DIR, exist_ok=True)
            with open(os.path.join(OUT_DIR, "exercise_%02d.txt" % number), "w", encoding="utf-8", newline="\n") as f:
                f.write(text + "\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
