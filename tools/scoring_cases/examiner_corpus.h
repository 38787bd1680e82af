#pragma once

// The examiner corpus: slips, marks, words typed twice or left out and the
// stop, then the readings of the stop near the passage's end, then the words
// joined by hyphens.
#include "tools/scoring_cases/examiner_case.h"
#include "tools/scoring_cases/examiner_corpus_compounds.h"
#include "tools/scoring_cases/examiner_corpus_stop.h"

#include <iterator>
#include <vector>

inline const ExaminerCase kExaminerWordCorpus[] = {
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
    // A word beside itself, the second with the end mark: typed as it
    // stands it is no swap.
    {"word beside itself, typed as it stands", "it was so so.", "it was so so.", 0, 0},
    {"word beside itself, stopped after it", "It was so so. We went home.", "It was so so.", 0, 0},
    {"word beside itself, the words before it swapped", "it was so so.", "was it so so.", 0, 1},
    // A word three times in a row, the passage ending with it again: typed
    // flawlessly and stopped after the third, the stop is there; one copy
    // too many is still one word added.
    {"word thrice, stopped after it", "we go so so so up so", "we go so so so", 0, 0},
    {"word thrice, one copy too many", "we go so so so up so", "we go so so so so", 1, 0},
    {"doubled word", "The report was described as complete by the officer.",
     "The report was described described as complete by the officer.", 1, 0},
    {"doubled word, the next but one left out", "The report was described as complete by the officer.",
     "The report was described described as by the officer.", 2, 0},
    {"swap, one more word, stopped", "The committee will meet again next week at the office.",
     "The committee will meet again week next at", 0, 1},
    // Two words swapped at the stop, the passage going on with another
    // word: the swap ends the typing on its own words, a half.
    {"swap at the stop, the passage going on with another word", "The rules spoke of fair play for all.",
     "The rules spoke of fair for play", 0, 1},
    {"swap reading as the opening words, stopped",
     "The rules of the game changed after years and the rules spoke of fair play for all.",
     "The rules of the game changed after years and the rules of spoke fair", 0, 1},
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
    // सब लोग अलग अलग। and वह धीरे धीरे, आगे बढ़ता गया, typed as they stand.
    {"kruti word beside itself, typed as it stands", "lc yksx vyx vyxA", "lc yksx vyx vyxA", 0, 0, true},
    {"kruti word beside itself before a comma, typed as it stands", "og /khjs /khjs] vkxs c<+rk x;k",
     "og /khjs /khjs] vkxs c<+rk x;k", 0, 0, true},
    {"kruti word beside itself, stopped after it", "og /khjs /khjs] vkxs c<+rk x;k", "og /khjs /khjs]", 0, 0,
     true},
    {"kruti word beside itself, the words before it swapped", "lc yksx vyx vyxA", "yksx lc vyx vyxA", 0, 1,
     true},
    // सब लोग अलग अलग अलग पास अलग and वह धीरे धीरे धीरे आगे धीरे, stopped
    // after the third.
    {"kruti word thrice, stopped after it", "lc yksx vyx vyx vyx ikl vyx", "lc yksx vyx vyx vyx", 0, 0, true},
    {"kruti word thrice, stopped after it, the passage ending with it", "og /khjs /khjs /khjs vkxs /khjs",
     "og /khjs /khjs /khjs", 0, 0, true},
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
    // A word added before "far", typed right, and "more" left out: two
    // mistakes around a word typed right (once read as a swap with a word
    // replaced, one mistake).
    {"swapped words, one replaced", "The new rules give far more power to the states.",
     "The new rules give zebra far power to the states.", 2, 0},
    // Hindi is judged by the letters it reads as: a slip of one Devanagari
    // letter is a half mistake however many keys the letter takes in Kruti
    // Dev, and the same letters typed in other keys are no mistake.
    {"kruti sha typed sa", "ljdkj us f'k{kk ds fy, ubZ ;kstuk cukbZ gSA",
     "ljdkj us fl{kk ds fy, ubZ ;kstuk cukbZ gSA", 0, 1, true},
    {"kruti ssa typed sha", "bl fo'ks\"k ;kstuk dk ykHk lcdks feysxkA",
     "bl fo'ks'k ;kstuk dk ykHk lcdks feysxkA", 0, 1, true},
    {"kruti dha typed da", "lafo/kku lHkk us gj fo/kku ij fopkj fd;kA",
     "lafo/kku lHkk us gj fonku ij fopkj fd;kA", 0, 1, true},
    {"kruti kha typed ka", "Hkkjr dk lafo/kku lcls foLr`r fyf[kr lafo/kku gSA",
     "Hkkjr dk lafo/kku lcls foLr`r fyfdr lafo/kku gSA", 0, 1, true},
    {"kruti gha typed ga", "xk¡o esa gj ?kj rd fctyh igq¡p xbZ gSA", "xk¡o esa gj xj rd fctyh igq¡p xbZ gSA",
     0, 1, true},
    {"kruti sha without its second key", "mlds g`n; esa ns'k ds fy, çse FkkA",
     "mlds g`n; esa ns' ds fy, çse FkkA", 0, 1, true},
    {"kruti long i for short i", "ljdkj dh igyh çkFkfedrk lcdks dke nsuk gSA",
     "ljdkj dh igyh çkFkehdrk lcdks dke nsuk gSA", 0, 1, true},
    {"kruti candrabindu left out", "xk¡o esa gj ?kj rd fctyh igq¡p xbZ gSA",
     "xk¡o esa gj ?kj rd fctyh igqp xbZ gSA", 0, 1, true},
    {"kruti anusvara for candrabindu", "ljdkj dh ubZ ;kstuk,¡ lcds fy, gSaA",
     "ljdkj dh ubZ ;kstuk,a lcds fy, gSaA", 0, 1, true},
    {"kruti half pha typed full", "xk¡o ds cPpksa dks eq¶r f'k{kk nh tkrh gSA",
     "xk¡o ds cPpksa dks eqQr f'k{kk nh tkrh gSA", 0, 1, true},
    {"kruti half cha typed full", ";g ,d vPNk volj gSA", ";g ,d vpNk volj gSA", 0, 1, true},
    {"kruti half sha left out", "Hkkjr fo'o dk lcls cM+k yksdra= gSA", "Hkkjr foo dk lcls cM+k yksdra= gSA",
     0, 1, true},
    {"kruti two letters wrong", "ljdkj us f'k{kk ds fy, ubZ ;kstuk cukbZ gSA",
     "ljdkj us lh{kk ds fy, ubZ ;kstuk cukbZ gSA", 1, 0, true},
    {"kruti pra in two keys", "lHkk us blds çR;sd vuqPNsn ij fopkj fd;kA",
     "lHkk us blds izR;sd vuqPNsn ij fopkj fd;kA", 0, 0, true},
    {"kruti kra in two keys", "bl Øe esa lcls igys uke fy[kk x;kA", "bl dze esa lcls igys uke fy[kk x;kA", 0,
     0, true},
    {"kruti roo as ra and its matra", "fdlku dk :i cny x;k gSA", "fdlku dk jwi cny x;k gSA", 0, 0, true},
    {"kruti roo in one key against ra and matra", "fdlku dk jwi cny x;k gSA", "fdlku dk :i cny x;k gSA", 0, 0,
     true},
    {"kruti ru as ra and its matra", "gj iq#\"k vkSj efgyk dks er nsus dk vf/kdkj gSA",
     "gj iqjq\"k vkSj efgyk dks er nsus dk vf/kdkj gSA", 0, 0, true},
    {"kruti hri in one key", "mlds g`n; esa ns'k ds fy, çse FkkA", "mlds ân; esa ns'k ds fy, çse FkkA", 0, 0,
     true},
    {"kruti pra in two keys and a letter left out", "lHkk us blds çR;sd vuqPNsn ij fopkj fd;kA",
     "lHkk us blds izR;sd vuqPNsn ij fopj fd;kA", 0, 1, true},
    {"unicode half letter typed full", "गाँव के बच्चों को मुफ्त शिक्षा दी जाती है।",
     "गाँव के बच्चों को मुफत शिक्षा दी जाती है।", 0, 1, true},
    // A word typed twice just before the stop, where that word stands again
    // a few words on: one word added, not the words up to its copy left out.
    {"doubled word at the stop, its copy three words on",
     "Heads of offices will report the progress of the work to the Department every fortnight.",
     "Heads of offices will report the the", 1, 0},
    {"doubled word, its copy three words on, typing on",
     "Heads of offices will report the progress of the work to the Department every fortnight.",
     "Heads of offices will report the the progress of the work to the Department every fortnight.", 1, 0},
    {"doubled capital word at the stop, a lower-case copy later",
     "The rains came early this year. The farmers sowed the seeds and the fields turned green.",
     "The rains came early this year. The The", 1, 0},
    {"doubled word and its comma at the stop",
     "The policy repo rate, the rate at which the Bank lends to commercial banks, was raised.",
     "The policy repo rate, rate,", 1, 0},
    {"doubled word at the stop, a longer word begins with it",
     "The policy repo rate, the rate at which the Bank lends to commercial banks, was raised.",
     "The policy repo rate, the rate at which the Bank Bank", 1, 0},
    {"doubled second word, stopped",
     "Over the last two decades, the way in which citizens deal with the Government has changed.",
     "Over the the", 1, 0},
    {"kruti doubled word at the stop", "ljdkj us bl ;kstuk ds fy, /ku fn;k vkSj ;kstuk ds dke dh leh{kk dh",
     "ljdkj us bl ;kstuk ds ds", 1, 0, true},
    {"kruti doubled word at the stop, its copy further on",
     "ljdkj us bl ;kstuk ds fy, /ku fn;k vkSj ;kstuk ds dke dh leh{kk dh", "ljdkj us bl ;kstuk ;kstuk", 1, 0,
     true},
    {"unicode doubled word at the stop", "सरकार ने इस योजना के लिए धन दिया और योजना के काम की समीक्षा की",
     "सरकार ने इस योजना के के", 1, 0, true},
    // One wrong Kruti Dev key is a half mistake, however many letters it
    // reads as; one wrong letter is a half, however many keys it takes.
    {"kruti one key: vkSj typed skSj", "ljdkj vkSj turk nksuksa dks feydj dke djuk gksxk",
     "ljdkj skSj turk nksuksa dks feydj dke djuk gksxk", 0, 1, true},
    {"kruti one key: ij typed fj", "bl fo\"k; ij dy ,d cSBd gksxh", "bl fo\"k; fj dy ,d cSBd gksxh", 0, 1,
     true},
    {"kruti one key under the reph: dkjZokbZ typed dklZokbZ", "iqfyl us bl ekeys esa rqjar dkjZokbZ dh",
     "iqfyl us bl ekeys esa rqjar dklZokbZ dh", 0, 1, true},
    {"kruti one key: loZekU; typed lkZekU;", ";g ,d loZekU; fl)kar gS", ";g ,d lkZekU; fl)kar gS", 0, 1,
     true},
    {"kruti reph left out: dkjZokbZ typed dkjokbZ", "iqfyl us bl ekeys esa rqjar dkjZokbZ dh",
     "iqfyl us bl ekeys esa rqjar dkjokbZ dh", 0, 1, true},
    {"kruti two keys, two letters: ij typed fy", "bl fo\"k; ij dy ,d cSBd gksxh",
     "bl fo\"k; fy dy ,d cSBd gksxh", 1, 0, true},
    {"unicode one letter under the reph", "पुलिस ने इस मामले में तुरंत कार्रवाई की",
     "पुलिस ने इस मामले में तुरंत कार्सवाई की", 0, 1, true},
    {"kruti matra slip, the last word", "ge ?kj tk jgs gS", "ge ?kj tk jgs gs", 0, 1, true},
    // Two slips with words typed right between them: each charged as alone.
    {"word left out, a word typed twice two words on",
     "more than in the fifty years before. A farmer who once travelled to the district headquarters",
     "more than in the years before. A farmer farmer who once travelled to the district headquarters", 2, 0},
    {"word left out, the next but one typed twice",
     "The report shall be submitted by 31 March 2025. Owners who fail to do so will pay a fine.",
     "The report shall be submitted by 31 2025. Owners Owners who fail to do so will pay a fine.", 2, 0},
    {"word left out, a word typed twice two words on, stopped",
     "more than in the fifty years before. A farmer who once travelled to the district headquarters",
     "more than in the years before. A farmer farmer who once", 2, 0},
    {"word left out, an extra word two words on",
     "Public servants must act with honesty and care in every case.",
     "Public servants must act honesty and zebra care in every case.", 2, 0},
    {"word typed twice, a word left out three words on",
     "Applications for caste certificates, income certificates, pensions and scholarships are filed online.",
     "Applications for for caste certificates, certificates, pensions and scholarships are filed online.", 2,
     0},
    {"words swapped, a slip three words on",
     "The new rules give far more power to the states and the people.",
     "The new rules give more far power to the sttes and the people.", 0, 2},
    {"words swapped, an extra word two words on",
     "The new rules give far more power to the states and the people.",
     "The new rules give more far power to zebra the states and the people.", 1, 1},
    {"kruti word left out, a word typed twice four words on",
     "rc Hkkjr ,d laizHkq yksdrkaf=d x.kjkT; cu x;kA blh dkj.k ;g fnu izfro\"kZ x.kra= fnol ds :i esa",
     "rc Hkkjr ,d laizHkq yksdrkaf=d x.kjkT; x;kA blh dkj.k ;g fnu fnu izfro\"kZ x.kra= fnol ds :i esa", 2, 0,
     true},
    {"kruti words swapped, an extra word two words on", "lHkh ds fy, ;g fu;e ,d leku gS vkSj lcdks ekuuk gSA",
     "lHkh ds ;g fy, fu;e ,d xqykc leku gS vkSj lcdks ekuuk gSA", 1, 1, true},
    // A line typed a second time: every word of it once more.
    {"sentence typed twice",
     "Each application must be sent along with two sets of self attested photocopies and four recent "
     "passport size photographs. The form must reach the office before the last date.",
     "Each application must be sent along with two sets of self attested photocopies and four recent "
     "passport size photographs. along with two sets of self attested photocopies and four recent passport "
     "size photographs. The form must reach the office before the last date.",
     14, 0},
    {"words typed twice before a stop, a later copy of short ones",
     "Telemedicine links allow a doctor in a district hospital to advise a patient in a distant village. "
     "Serious problems remain in the supply of doctors to rural areas.",
     "Telemedicine links allow a doctor in a district hospital to allow a doctor in a district hospital to "
     "advise a patient in a distant",
     8, 0},
    // A run typed twice just before a stop near the passage's end, the last
    // typed word with a slip: each repeated word once more, the slip its own.
    {"words typed twice before a stop near the end, the last word slipped",
     "Children, too, should spend some time playing outdoors instead of sitting in front of a screen.",
     "Children, too, should spend some time playing spend some time playing outdoors intsead", 4, 1},
    {"words typed twice before a stop near the end, the last word capitalised",
     "Children, too, should spend some time playing outdoors instead of sitting in front of a screen.",
     "Children, too, should spend some time playing spend some time playing outdoors Instead", 4, 1},
    {"words typed twice before a stop near the end, the last word wrong",
     "Children, too, should spend some time playing outdoors instead of sitting in front of a screen.",
     "Children, too, should spend some time playing spend some time playing outdoors zebra", 5, 0},
    {"kruti words typed twice before a stop near the end, the last word one key more",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA lafo/kku lHkk us yxHkx rhu "
     "o\"kZ rd blds izR;sd vuqPNsn ij fopkj fd;kA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA lafo/kku lHkk us yxHkx lHkk us "
     "yxHkx rhu o\"kZ rdd",
     3, 1, true},
    {"kruti words typed twice",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA lafo/kku lHkk us yxHkx rhu "
     "o\"kZ "
     "rd blds izR;sd vuqPNsn ij fopkj fd;kA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA fo'o ds lcls foLr`r fyf[kr "
     "lafo/kkuksa esa ls ,d gSA lafo/kku lHkk us yxHkx rhu o\"kZ rd blds izR;sd vuqPNsn ij fopkj fd;kA",
     10, 0, true},
    // An initial left out and a name typed twice: the initial after it is
    // typed right, one letter from the one left out.
    {"initial left out, the name after the next initial typed twice",
     "Leaders such as Motilal Nehru and C. R. Das, gave up their practice to join the movement.",
     "Leaders such as Motilal Nehru and R. Das, Das, gave up their practice to join the movement.", 2, 0},
    // One wrong word for two passage words, and the first of them left out
    // again further on: three mistakes, the later one charged too.
    {"wrong word for two words, one of them left out again later",
     "The State was asked to organise village panchayats and to give them the powers they need. Every "
     "village council meets twice a year to plan the work of the village school and its roads.",
     "The State was asked to organise zebra and to give them the powers they need. Every council meets "
     "twice a year to plan the work of the village school and its roads.",
     3, 0},
    // Slips side by side and a word typed right between others, as an
    // examiner marks them: a wrong word, a missing space, two swaps, a slip,
    // an extra word, a word left out, a missing space.
    {"many slips, each on its own",
     "a penalty on an officer who has denied information without reasonable cause. Public authorities are "
     "also expected to publish a great deal of information on their own, including",
     "a an on an officer who hasdenied without information resonable cause. Public are authorities also deal "
     "expected to publish a great deal of on their own,including",
     3, 5},
    // Slips of random typing near each other, each charged as it would be
    // alone.
    {"word typed twice, the next two swapped",
     "A farmer can now print it at a Common Service Centre in his own village.",
     "A farmer can now print it at a Common Common Centre Service in his own village.", 1, 1},
    {"word left out, an extra word after the next, a slip after the next",
     "A strong system of primary health care is the foundation on which the health of a nation rests.",
     "A strong system of primary health care is the foundation on which the of A a natoin rests.", 2, 1},
    {"word left out, the word after the next typed twice",
     "A farmer can now print it at a Common Service Centre in his own village.",
     "A farmer can now print it at a Common Centre in in his own village.", 2, 0},
    {"word in capitals, the next typed twice",
     "Applications are filed online, and the applicant receives a text message.",
     "Applications are filed online, and THE applicant applicant receives a text message.", 1, 1},
    {"kruti word typed twice, the next two swapped, a word left out after the next",
     ";g dFku vkt Hkh mruk gh lR; gS ftruk Lora=rk ds le; FkkA ns'k dh vf/kdka'k tula[;k",
     ";g dFku vkt Hkh mruk gh lR; gS gS Lora=rk ftruk ds FkkA ns'k dh vf/kdka'k tula[;k", 2, 1, true},
    // Fourteen words typed twice, stopped six words on, where the passage
    // holds four of the run's last words again a little further on.
    {"kruti fourteen words typed twice before the stop, their end again further on",
     "LokLF; dk;ZdrkZ dh fu;qfDr dh xbZ] tks izk;% mlh xk¡o dh efgyk gksrh gSA og ifjokjksa dks Vhdkdj.k] "
     "vLirky esa izlo vkSj le; ij mipkj ds fy, izsfjr djrh gSA vLirky esa izlo ds fy, nh tkus okyh vkfFkZd "
     "lgk;rk ls ekr`",
     "LokLF; dk;ZdrkZ dh fu;qfDr dh xbZ] tks izk;% mlh xk¡o dh efgyk gksrh gSA og ifjokjksa dks Vhdkdj.k] "
     "vLirky esa tks izk;% mlh xk¡o dh efgyk gksrh gSA og ifjokjksa dks Vhdkdj.k] vLirky esa izlo vkSj le; "
     "ij mipkj ds",
     14, 0, true},
    // A line skipped shortly before the stop costs a full mistake a word, as
    // it does mid-passage; a last word cut off by the stop adds its own
    // charge.
    {"line left out a few words before the stop",
     "Yet the benefits have not reached everyone in equal measure. Many elderly people, and a large number of "
     "women in remote villages, have never used a computer or a smartphone, and they still depend on others to "
     "complete even a simple form.",
     "Yet the benefits have not reached everyone in equal measure. have never used a computer or a smartphone,",
     12, 0},
    {"line left out, six words typed after it",
     "Yet the benefits have not reached everyone in equal measure. Many elderly people, and a large number of "
     "women in remote villages, have never used a computer or a smartphone, and they still depend on others to "
     "complete even a simple form.",
     "Yet the benefits have not reached everyone in equal measure. have never used a computer or", 12, 0},
    {"line left out, the last word cut off",
     "Yet the benefits have not reached everyone in equal measure. Many elderly people, and a large number of "
     "women in remote villages, have never used a computer or a smartphone, and they still depend on others to "
     "complete even a simple form.",
     "Yet the benefits have not reached everyone in equal measure. have never used a comp", 13, 0},
    // "the" typed after "reduce" begins the line left out too; the words
    // after it, whole or the last cut off by the stop, say the typist went
    // on after the line.
    {"line left out, the word after it also the line's first",
     "Farmers are being encouraged to replace diesel pumps with solar pumps, which cut their costs and reduce the "
     "burden of subsidised power on distribution companies. Under the Paris Agreement, India has pledged to",
     "Farmers are being encouraged to replace diesel pumps with solar pumps, which cut their costs and reduce the "
     "Paris Agreement,",
     9, 0},
    {"line left out, the word after it also the line's first, the last cut off",
     "Farmers are being encouraged to replace diesel pumps with solar pumps, which cut their costs and reduce the "
     "burden of subsidised power on distribution companies. Under the Paris Agreement, India has pledged to",
     "Farmers are being encouraged to replace diesel pumps with solar pumps, which cut their costs and reduce the "
     "Paris Agree",
     10, 0},
    {"line left out, the words after it also five words back, the last cut off",
     "tax had until then been divided sharply between the Union and the States. The new arrangement is a dual "
     "one: on a supply within a State, the Central tax and the State tax are levied together, while",
     "tax had until then been divided sharply between the Union and the States. The new and the St", 15, 0},
    {"line left out, the words after it whole there and five words back with the last cut off",
     "tax had until then been divided sharply between the Union and the States. The new arrangement is a dual "
     "one: on a supply within a State, the Central tax and the State tax are levied together, while",
     "tax had until then been divided sharply between the Union and the States. The new and the State", 14, 0},
    {"kruti line left out a few words before the stop",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA lafo/kku lHkk us yxHkx rhu o\"kZ rd "
     "blds çR;sd vuqPNsn ij xaHkhjrk ls fopkj fd;k vkSj NCchl uoacj dks bls vaxhdkj fd;k x;kA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA blds çR;sd vuqPNsn ij", 7, 0, true},
    // The words typed after the line stand again earlier, where the typist
    // would have gone on in place: the typing that leads to them says which.
    {"kruti words typed on in place, their copy further on",
     "tks izk;% mlh xk¡o dh efgyk gksrh gSA og ifjokjksa dks Vhdkdj.k] vLirky esa izlo vkSj le; ij mipkj ds fy, "
     "izsfjr djrh gSA vLirky esa izlo ds fy, nh tkus okyh vkfFkZd lgk;rk",
     "tks izk;% mlh xk¡o dh efgyk gksrh gSA og ifjokjksa dks Vhdkdj.k] vLirky esa izlo ds", 1, 0, true},
    {"kruti line left out, the words after it also earlier",
     "tks izk;% mlh xk¡o dh efgyk gksrh gSA og ifjokjksa dks Vhdkdj.k] vLirky esa izlo vkSj le; ij mipkj ds fy, "
     "izsfjr djrh gSA vLirky esa izlo ds fy, nh tkus okyh vkfFkZd lgk;rk",
     "tks izk;% mlh xk¡o dh efgyk gksrh gSA djrh gSA vLirky esa izlo", 14, 0, true},
    {"kruti line left out, the word before it also before a later copy of the words after it",
     "tks izk;% mlh xk¡o dh efgyk gksrh gSA og ifjokjksa dks Vhdkdj.k] vLirky esa izlo vkSj le; ij mipkj ds fy, "
     "izsfjr djrh gSA vLirky esa izlo ds fy, nh tkus okyh vkfFkZd lgk;rk",
     "tks izk;% mlh xk¡o dh efgyk gksrh gSA vLirky esa izlo", 4, 0, true},
    // Fourteen words left out before the stop, the two typed after them
    // standing again, with the word before them, more than a line later:
    // the typing before places the typist, the later copy is never reached.
    {"kruti fourteen words left out, the words around them again far later",
     "xzke] iz[kaM vkSj ftyk Lrj ij rhu Lrjh; iapk;rsa xfBr dh tkrh gSa] ftuds pquko izR;sd ik¡p o\"kZ esa jkT; "
     "fuokZpu vk;ksx }kjk djk, tkrs gSaA vuqlwfpr tkfr] vuqlwfpr tutkfr vkSj efgykvksa ds fy, LFkku vkjf{kr fd, x, "
     "gSa] ftlls lekt ds detksj oxksZa dks Hkh fu.kZ; ysus dh izfdz;k esa Hkkxhnkjh feyh gSA xzke lHkk bl O;oLFkk dh "
     "uhao gSA xk¡o ds lHkh ernkrk blds lnL; gksrs gSa vkSj o\"kZ esa dbZ ckj bldh cSBd cqykbZ tkrh gSA xzke",
     "xzke] iz[kaM vkSj o\"kZ esa",
     14, 0, true},
    // A word typed early: typed twice where it first stands, left out where
    // it stands again.
    {"word typed early",
     "Development succeeds only with the active participation of the local people in every village.",
     "Development succeeds only with the the active participation of local people in every village.", 2, 0},
    {"word typed early, stopped",
     "Development succeeds only with the active participation of the local people in every village.",
     "Development succeeds only with the the active participation of local people", 2, 0},
    // A line skipped before the stop with a slip among the words typed after
    // it: the slip does not break the run.
    {"line left out before the stop, a letter left out of the first word after it",
     "Applicants who live in distant villages and cannot reach the office in person may send their forms by "
     "post to the section officer, who will reply within a week.",
     "Applicants who live in form by post", 12, 1},
    // As far on as a slipped run is looked for: thirty words left out, then
    // three typed with a slip in the last.
    {"thirty words left out before the stop, a slip after them",
     "The old library in our town opened its doors again after the long repairs were finished. Workers replaced "
     "the leaking roof, painted every wall in bright colours, fixed the broken windows, laid new floors in the "
     "reading rooms and built a wide new ramp for wheelchairs. Now the readers return each morning with their "
     "families and friends.",
     "The old library in our town opened its doors again after the long repairs were finished. Now the readres",
     30, 1},
    {"line left out before the stop, the last word after it cut off",
     "Applicants who live in distant villages and cannot reach the office in person may send their forms by "
     "post to the section officer, who will reply within a week.",
     "Applicants who live in forms by pos", 12, 1},
    {"line left out before the stop, a slip after it and the last word cut off",
     "Applicants who live in distant villages and cannot reach the office in person may send their forms by "
     "post to the section officer, who will reply within a week.",
     "Applicants who live in forms byy pos", 12, 2},
    // Sixteen words left out, well past a line: the words typed after them,
    // one slipped, still say where the typist went on.
    {"sixteen words left out before the stop, a slip after them",
     "Applicants who live in distant villages and cannot reach the office in person may send their forms by "
     "post to the section officer, who will reply within a week.",
     "Applicants who live in the sectoin officer,", 16, 1},
    // The words typed after a line left out stand again later: the typing
    // before the line places the typist.
    {"line left out before the stop, the words around it again later",
     "The candidature of a candidate who fails to appear on the given date will be cancelled, and a candidate "
     "who will be given a second class railway fare must show the ticket.",
     "The candidature of a candidate who will be cancelled,", 7, 0},
};

inline const std::vector<ExaminerCase> kExaminerCorpus = [] {
    std::vector<ExaminerCase> corpus(std::begin(kExaminerWordCorpus), std::end(kExaminerWordCorpus));
    corpus.insert(corpus.end(), std::begin(kExaminerStopCorpus), std::end(kExaminerStopCorpus));
    corpus.insert(corpus.end(), std::begin(kExaminerCompoundCorpus), std::end(kExaminerCompoundCorpus));
    return corpus;
}();
