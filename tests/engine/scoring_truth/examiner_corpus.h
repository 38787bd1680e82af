/*
 * Holds a fixed table of typing cases: each row pairs a passage with what was typed and with the
 * full and half mistakes that must come out of marking it. Nothing here runs the engine; a test
 * that includes the table feeds each row's two texts and language to the evaluation and compares
 * the two counts. The rows share no state and stand in no required order, so one can be added or
 * taken out without touching the rest. They go from single slips in English, Kruti Dev and Unicode
 * to slips side by side, and then to transcripts that stop early.
 */
#pragma once

// Transcripts marked by hand from the examiner's classes, the counts written
// before the engine was run on them: a full mistake for an omitted,
// substituted, added or repeated word; a half mistake for spacing,
// capitalisation, punctuation and transposed words; spelling as the scoring
// policy grades it (one letter wrong, missing, extra or two letters swapped:
// a half). Words after the last typed word are not charged.
struct ExaminerCase
{
    // Tells a reader which row failed, so it should stay distinct: many rows share one passage and
    // differ by a single word, and no two labels are the same at present. The rows fill the struct
    // by position, so the order of these fields is part of the table's format. Moving a field
    // would shift the meaning of the rows, and swapping the two counts would still compile.
    const char *name;
    // The whole passage, even where the typist stopped early, since the untyped tail is part of
    // what such a row checks. Some passages repeat a phrase on purpose: "Reserve Bank of India"
    // stands near the start and again before "Act, 1934". Cutting the passage down to the typed
    // part would leave that row with nothing to confuse, and it would pass without testing
    // anything.
    const char *reference;
    // The transcript exactly as typed, slips included, so a misspelling here is the test itself
    // and must not be corrected. For "The Reserve Bank of" the expected charge is 0 full and 0
    // half: the words belong to the opening of the passage. Laid on the later "the Reserve Bank
    // of", they would turn the words in between into omissions.
    const char *typed;
    // Number of full mistakes, counted per word. In "doubled word and a later omission" the second
    // "and" is one and the missing "far" is another, which gives 2. A replaced word is one
    // mistake, not an omission plus an addition: "speed" for "care" gives 1. In the last row
    // "zebra far" stands for "far more" and is also expected as 1 full, with no half for the
    // changed order.
    int full;
    // Number of half mistakes, not their weight: two of them are written 2, not 1. The row with
    // the quick brown fox has 4, for "the", "quikc", "jumpsover" and "dgo". A transposed pair
    // counts once, not once per word, so "more far" for "far more" gives 1. A misspelling inside
    // the pair adds its own half, so "mroe far" gives 2.
    int half;
    // Left out in the English rows, where the default applies. It does not tell Kruti Dev from
    // Unicode, as both carry true. A new Hindi row that forgets it still compiles and is then
    // taken for English. That matters most for Kruti Dev, whose text is largely plain Latin
    // characters: the comma ending "fy," is a letter of the word, so losing it is a spelling slip,
    // not missing punctuation.
    bool hindi = false; // a Hindi passage (Kruti Dev or Unicode)
};

// The array takes its length from its rows, so loop over it by range and add no closing empty row.
// Being inline, it can be included by several sources of one program and remains a single object.
// Long texts are split into adjacent literals that the compiler joins with nothing between them,
// so each piece needs its own space at the seam. Work out the counts of a new row by hand from the
// marking rules, never by copying what the engine returns, or the row only confirms the engine's
// present behaviour. Where two slips touch, count both: "fy xqykc" for "fy," is 1 half for the
// lost letter and 1 full for the added word.
inline const ExaminerCase kExaminerCorpus[] = {
    // English
    {"comma missing", "The monsoon brought heavy rainfall, and the rivers rose quickly.",
     "The monsoon brought heavy rainfall and the rivers rose quickly.", 0, 1},
    {"comma changed", "The monsoon brought heavy rainfall, and the rivers rose quickly.",
     "The monsoon brought heavy rainfall; and the rivers rose quickly.", 0, 1},
    {"full stop missing", "The hearing was adjourned. The court will sit again tomorrow.",
     "The hearing was adjourned The court will sit again tomorrow.", 0, 1},
    {"swapped words", "The new rules give far more power to the states.",
     "The new rules give more far power to the states.", 0, 1},
    {"swap before the last word", "The committee will meet again next week.",
     "The committee will meet again week next.", 0, 1},
    {"doubled word", "The report was described as complete by the officer.",
     "The report was described described as complete by the officer.", 1, 0},
    {"doubled first word", "Every candidate must carry an admit card.",
     "Every Every candidate must carry an admit card.", 1, 0},
    {"second-to-last omitted", "The vehicle moved at a steady pace.", "The vehicle moved at a pace.", 1, 0},
    {"first word omitted", "Every candidate must carry an admit card.", "candidate must carry an admit card.",
     1, 0},
    {"middle word omitted", "Public servants must act with honesty and care in every case.",
     "Public servants must act with honesty care in every case.", 1, 0},
    {"two words omitted", "Every candidate must carry an admit card.", "Every candidate carry admit card.", 2,
     0},
    {"word substituted", "Public servants must act with honesty and care in every case.",
     "Public servants must act with honesty and speed in every case.", 1, 0},
    {"word added, stopped early",
     "Candidates may not enter the hall with a mobile phone. The invigilator will collect all such devices.",
     "Candidates may not enter the hall with a new mobile phone.", 1, 0},
    {"word added at the end", "The committee will meet again next week.",
     "The committee will meet again next week. again", 1, 0},
    {"stopped early, no mistake", "The committee will meet again next week.", "The committee will meet", 0,
     0},
    {"hyphen typed as space", "They built an all-weather road to the village.",
     "They built an all weather road to the village.", 0, 1},
    {"capital slip", "The monsoon brought heavy rainfall, and the rivers rose quickly.",
     "The monsoon brought heavy rainfall, and The rivers rose quickly.", 0, 1},
    {"space missing", "The monsoon brought heavy rainfall, and the rivers rose quickly.",
     "The monsoon brought heavy rainfall, and therivers rose quickly.", 0, 1},
    {"space inside a word", "The monsoon brought heavy rainfall, and the rivers rose quickly.",
     "The monsoon brought heavy rainfall, and the riv ers rose quickly.", 0, 1},
    {"letter dropped", "Every candidate must carry an admit card.",
     "Every candidte must carry an admit card.", 0, 1},
    {"omission and capital slip", "Public servants must act with honesty and care in every case.",
     "Public servants must act with Honesty and care every case.", 1, 1},
    {"doubled word and a later omission", "The quick brown fox jumps over the lazy dog and runs far away",
     "the quikc brown fox jumpsover the lazy dgo and and runs away", 2, 4},
    // Hindi in Kruti Dev: , ; ' " ? . ) : are letters here.
    {"kruti word omitted", "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA",
     "Hkkjr dk lafo/kku fo'o lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA", 1, 0, true},
    {"kruti letter , dropped at the start",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls d gSA", 0, 1, true},
    {"kruti letter , dropped at the end", "lHkh ds fy, ;g fu;e ,d leku gSA", "lHkh ds fy ;g fu;e ,d leku gSA",
     0, 1, true},
    {"kruti letter ' dropped", "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA",
     "Hkkjr dk lafo/kku foo ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA", 0, 1, true},
    {"kruti swapped words", "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ,d ls gSA", 0, 1, true},
    {"kruti doubled word", "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa esa ls ,d gSA", 1, 0, true},
    {"kruti second-to-last omitted", "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls gSA", 1, 0, true},
    {"kruti word substituted", "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA",
     "Hkkjr dk lafo/kku fo'o ds dqN foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA", 1, 0, true},
    {"kruti space missing", "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esals ,d gSA", 0, 1, true},
    // Hindi in Unicode
    {"unicode word omitted", "भारत का संविधान विश्व के सबसे विस्तृत लिखित संविधानों में से एक है।",
     "भारत का संविधान विश्व सबसे विस्तृत लिखित संविधानों में से एक है।", 1, 0, true},
    {"unicode danda missing", "भारत का संविधान विश्व के सबसे विस्तृत लिखित संविधानों में से एक है। यह एक अच्छा संविधान है।",
     "भारत का संविधान विश्व के सबसे विस्तृत लिखित संविधानों में से एक है यह एक अच्छा संविधान है।", 0, 1, true},
    // Kruti Dev letters at a word's edge beside a second slip: two mistakes.
    {"kruti letter dropped beside an added word", "lHkh ds fy, ;g fu;e ,d leku gSA",
     "lHkh ds fy xqykc ;g fu;e ,d leku gSA", 1, 1, true},
    {"kruti letter dropped, next word omitted",
     "igys fdlh çek.ki= ;k isa'ku ds fy, yksxksa dks ljdkjh dk;kZy;ksa ds vusd pôj yxkus iM+rs Fks]",
     "igys fdlh çek.ki= k ds fy, yksxksa dks ljdkjh dk;kZy;ksa ds vusd pôj yxkus iM+rs Fks]", 1, 1, true},
    {"kruti second-to-last word substituted", "iwjs ns'k esa mRlkg ds lkFk", "iwjs ns'k esa mRlkg xqykc lkFk",
     1, 0, true},
    {"kruti swap before the last word", "fn;k x;kA bl O;oLFkk ds varxZr", "fn;k x;kA bl ds O;oLFkk varxZr", 0,
     1, true},
    {"kruti swap beside a twin word", "'kklu vkSj ukxfjdksa ds chp ds laca/kksa dks iwjh rjg cny fn;k gSA",
     "'kklu vkSj ukxfjdksa ds ds chp laca/kksa dks iwjh rjg cny fn;k gSA", 0, 1, true},
    {"kruti swap before the danda", "dks bls vaxhdkj fd;k x;kA nks eghus ckn",
     "dks bls vaxhdkj x;k fd;kA nks eghus ckn", 0, 1, true},
    {"swap before a full stop mid-passage", "The committee will meet again next week. Then it ends.",
     "The committee will meet again week next. Then it ends.", 0, 1},
    {"kruti swapped words, letter dropped", "lHkh ds fy, ;g fu;e ,d leku gSA",
     "lHkh ds ;g fy fu;e ,d leku gSA", 0, 2, true},
    // Stopped before the end, one mistake shortly before the stop.
    {"split word, stopped there", "The monsoon brought heavy rainfall, and the rivers rose quickly.",
     "The monsoon brought heavy rainfall, and the riv ers", 0, 1},
    {"kruti word added, stopped early",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA lafo/kku lHkk us yxHkx",
     "Hkkjr dk lafo/kku fo'o ds lcls u;k foLr`r fyf[kr", 1, 0, true},
    {"unicode word added, stopped early",
     "भारत का संविधान विश्व के सबसे विस्तृत लिखित संविधानों में से एक है। यह एक अच्छा संविधान है।",
     "भारत का संविधान विश्व के सबसे नया विस्तृत लिखित", 1, 0, true},
    {"unicode danda missing, stopped early",
     "भारत का संविधान विश्व के सबसे विस्तृत लिखित संविधानों में से एक है। यह एक अच्छा संविधान है।",
     "भारत का संविधान विश्व के सबसे विस्तृत लिखित संविधानों में से एक है यह एक", 0, 1, true},
    // Stopped where the last typed words stand again later in the passage.
    {"stopped, last words stand again later",
     "The Reserve Bank of India was established on the first of April, 1935, under the Reserve Bank of India "
     "Act, 1934, and was nationalised in 1949.",
     "The Reserve Bank of", 0, 0},
    {"stopped, last word misspelt, it stands again later",
     "The Reserve Bank of India was established on the first of April, 1935, under the Reserve Bank of India "
     "Act, 1934, and was nationalised in 1949.",
     "The Reserve Bank of Indai", 0, 1},
    {"stopped near the end, last words stand again before it",
     "It is measured by the confidence it builds in the fairness of the administration.",
     "It is measured by the confidence it builds in the fairness", 0, 0},
    {"doubled word, stopped, next words stand again later",
     "The system provides accurate positioning over India and the neighbouring region. In recent years the "
     "region has seen new satellites over the neighbouring region. In recent times",
     "The system provides accurate positioning over India and the neighbouring neighbouring region. In "
     "recent",
     1, 0},
    {"kruti stopped, last words stand again later",
     "Hkkjr dh vkRek xk¡oksa esa clrh gS] ;g dFku vkt Hkh mruk gh lR; gS ftruk Lora=rk ds le; FkkA ns'k dh "
     "vf/kdka'k tula[;k vc Hkh xk¡oksa esa jgrh gS",
     "Hkkjr dh vkRek xk¡oksa esa", 0, 0, true},
    {"kruti word omitted, stopped, last words stand again later",
     "Hkkjr dh vkRek xk¡oksa esa clrh gS] ;g dFku vkt Hkh mruk gh lR; gS ftruk Lora=rk ds le; FkkA ns'k dh "
     "vf/kdka'k tula[;k vc Hkh xk¡oksa esa jgrh gS",
     "Hkkjr dh xk¡oksa esa", 1, 0, true},
    // A swap with a misspelt word: one transposition and the word's own slip.
    {"swapped words, letters swapped", "The new rules give far more power to the states.",
     "The new rules give mroe far power to the states.", 0, 2},
    {"swapped words, letter dropped", "The new rules give far more power to the states.",
     "The new rules give more fr power to the states.", 0, 2},
    {"swapped words, letter changed, last pair", "The committee will meet again next week.",
     "The committee will meet again waek next.", 0, 2},
    {"kruti swapped words, first word misspelt", "lHkh ds fy, ;g fu;e ,d leku gSA",
     "lHkh ds ;x fy, fu;e ,d leku gSA", 0, 2, true},
    {"swapped words, one replaced", "The new rules give far more power to the states.",
     "The new rules give zebra far power to the states.", 1, 0},
};
