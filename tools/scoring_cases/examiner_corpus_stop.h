#pragma once

// Transcripts marked by hand as the examiner corpus is: where the typist
// stopped near the passage's end, after runs typed twice, wrong last words,
// words typed early or left out, and the rows that pin each rule and choice
// of the stop's reading.
#include "tools/scoring_cases/examiner_case.h"

inline const ExaminerCase kExaminerStopCorpus[] = {
    // A run typed twice just before the stop: one added word a word.
    {"run typed twice, two words after it and the stop",
     "Every candidate must reach the centre an hour before the test begins and must show the admit card at the "
     "gate to the staff on duty.",
     "Every candidate must reach the centre an hour before the test begins and must show the test begins and "
     "must show the admit",
     6, 0},
    {"run typed twice, the stop right after it",
     "Every candidate must reach the centre an hour before the test begins and must show the admit card at the "
     "gate to the staff on duty.",
     "Every candidate must reach the centre an hour before the test begins and must show the test begins and "
     "must show",
     6, 0},
    // A run of three typed twice at the stop, its last word slipped or typed
    // wrong: the run again, three words added, not laid over the passage
    // words after the stop ("spend" there reads as "spent" with a slip).
    {"run of three typed twice at the stop, the last word slipped",
     "We spend some time spent on games and then go home.", "We spend some time spend some tmie", 3, 0},
    {"run of three typed twice at the stop, the last word wrong",
     "We spend some time spent on games and then go home.", "We spend some time spend some zebra", 3, 0},
    // A run of four typed twice near the passage's end, its last word
    // slipped: four words added, none laid on the passage word after the
    // stop, which a word of the run would read as with a slip.
    {"run of four typed twice near the end, the last slipped, a word of the run again after the stop",
     "The press gave people a new voice in public voice.",
     "The press gave people a new voice in public new voice in publlic", 4, 0},
    // A run typed twice near the end, the last word cut off by the stop: the
    // run's words added and the cut word, as dear as laying the copy over
    // the passage's last words, where the last typed word stands on no word
    // of its own; the typist stopped on the word cut off.
    {"run of three typed twice near the end, the last word cut off",
     "The pandemic showed clearly that investment in primary health care is not an expense but a protection for "
     "the entire economy.",
     "The pandemic showed clearly that investment in primary health care is not an expense but a expense but a "
     "prote",
     4, 0},
    {"kruti run of four typed twice near the end, the last word cut off",
     "o\"kkZ ds ty dks cpkuk] ikuh dk nksckjk mi;ksx djuk tSlh NksVh vknrsa Hkh cM+k varj yk ldrh gSaA",
     "o\"kkZ ds ty dks cpkuk] ikuh dk nksckjk mi;ksx djuk tSlh NksVh vknrsa djuk tSlh NksVh vknrsa H", 5, 0,
     true},
    // Only the run's first word typed again, then words typed wrong: no run
    // typed twice, the words typed on over the passage words after it.
    {"first word of the run typed again, then two words wrong",
     "We spend some time spent on games and then go home.", "We spend some time spend zebra qzxv", 2, 1},
    // A word typed early near the passage's end: added where typed, left out
    // at its place, unless the typist stopped before it.
    {"word typed early near the end",
     "The committee met on Monday and the result will be declared on the official website next month.",
     "The committee met on Monday and the result will be declared website on the official next month.", 2, 0},
    {"word typed early near the end, stopped a word after its place",
     "The committee met on Monday and the result will be declared on the official website next month.",
     "The committee met on Monday and the result will be declared website on the official next", 2, 0},
    {"word typed early near the end, stopped before its place",
     "The committee met on Monday and the result will be declared on the official website next month.",
     "The committee met on Monday and the result will be declared website on the official", 1, 0},
    // Wrong last words near the passage's end, standing on none of its
    // words: typed on over the passage words after the last word typed in
    // order, the words after them unreached, not laid over the passage's
    // last words with the words between left out. A word added before them
    // stays one word added. Beside them: a single wrong last word, wrong
    // last words far from the end, a line left out before them.
    {"two wrong last words four words before the end", "We met in the big hall.", "We met zebra qzxv", 2, 0},
    {"three wrong last words a word before the end", "We met in the big hall.", "We met zebra qzxv plok", 3,
     0},
    {"two wrong last words two words before the end",
     "The officers who are responsible for their implementation.",
     "The officers who are responsible provided and", 2, 0},
    {"one wrong last word near the end", "We met in the big hall.", "We met in the zebra", 1, 0},
    // The last word cut off on its own passage word and a slip of a word
    // typed in order before the wrong words ("the" of "these", "she"): it
    // may be that word typed again as well, so the wrong words are not read
    // as typed on; the stop is read where the typing leads, the same words
    // charged.
    {"word added, a wrong word, the last cut off on its own and a slip of a word typed before",
     "We sat there and she saw these boats go by on the river.", "We sat there and zz she qzxv the", 3, 0},
    // A word left out before the words typed in order: the wrong last words
    // stand on the passage words right after them, not on the passage's last.
    {"word left out, two wrong last words two words before the end", "We met in the big hall and went home.",
     "We met the big zebra qzxv", 3, 0},
    {"word left out, two wrong last words far from the end",
     "We met in the big hall after lunch and talked about the new plan for the school.",
     "We met the big zebra qzxv", 3, 0},
    {"two wrong last words far from the end",
     "We met in the big hall after lunch and talked about the new plan for the school.",
     "We met in the big zebra qzxv", 2, 0},
    {"line left out before the stop, a wrong last word after the words typed after it",
     "Applicants who live in distant villages and cannot reach the office in person may send their forms by "
     "post to the section officer, who will reply within a week.",
     "Applicants who live in forms by post zebra", 13, 0},
    {"word typed twice before a wrong last word near the end", "Report at the gate to the staff on duty.",
     "Report at the gate gate to zebra", 2, 0},
    {"word added before a wrong last word near the end", "Report at the gate to the staff on duty.",
     "Report at the gate door to zebra", 2, 0},
    {"word typed twice before a wrong last word far from the end",
     "Every candidate must show the admit card at the gate to the staff on duty before the test begins in the "
     "hall.",
     "Every candidate must show the admit card at the gate gate to zebra", 2, 0},
    // A wrong word typed before the wrong last word that stands as itself
    // only well on ("their" for "the") is no word typed in order there.
    {"wrong word that stands further on, then a wrong last word",
     "Applicants who live in distant villages and cannot reach the office in person may send their forms by "
     "post.",
     "Applicants who live in distant villages and cannot reach their qzxv", 2, 0},
    // Wrong words past the passage's end are words added there.
    {"two wrong last words, the last past the passage's end", "The committee will meet again next week.",
     "The committee will meet again next zebra qzxv", 2, 0},
    // The last wrong word the start of a passage word two past its own: no
    // sign the typist got that far ("hi" for "the", not "hills" cut off).
    {"two wrong last words, the last the start of a word two past its own",
     "The rain fell on the dry hills all night.", "The rain fell qzxv hi", 2, 0},
    {"kruti two wrong last words near the end",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa xqykc qzxv", 2, 0, true},
    {"kruti three wrong last words a word before the end",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa xqykc qzxv ftlls", 3, 0, true},
    {"kruti word left out, two wrong last words two words before the end",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r lafo/kku gSA", "Hkkjr dk fo'o ds xqykc qzxv", 3, 0, true},
    {"kruti one wrong last word near the end",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa xqykc", 1, 0, true},
    {"kruti two wrong last words far from the end",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA lafo/kku lHkk us yxHkx rhu o\"kZ rd "
     "blds çR;sd vuqPNsn ij xaHkhjrk ls fopkj fd;k",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r xqykc qzxv", 2, 0, true},
    {"kruti word typed twice before a wrong last word near the end",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa esa ls xqykc", 2, 0, true},
    {"kruti word added before a wrong last word near the end",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa dqN ls xqykc", 2, 0, true},
    {"kruti line left out before the stop, a wrong last word after the words typed after it",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA lafo/kku lHkk us yxHkx rhu o\"kZ rd "
     "blds çR;sd vuqPNsn ij xaHkhjrk ls fopkj fd;k vkSj NCchl uoacj dks bls vaxhdkj fd;k x;kA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA blds çR;sd vuqPNsn ij xqykc", 8, 0,
     true},
    // A run typed twice near the end, then a wrong word and a slipped last
    // word: the run's words added, the wrong word and the slip on the
    // passage words after the run, none laid past the stop.
    {"run of seven typed twice near the end, a wrong word and a slipped last word",
     "The council will meet in the town hall on Monday to discuss the new budget and the water supply for the "
     "coming year.",
     "The council will meet in the town hall on Monday to discuss the new budget and the to discuss the new "
     "budget and the qzxv suppply",
     8, 1},
    {"run of seven typed twice near the end, the word after it right and a slipped last word",
     "The council will meet in the town hall on Monday to discuss the new budget and the water supply for the "
     "coming year.",
     "The council will meet in the town hall on Monday to discuss the new budget and the to discuss the new "
     "budget and the water suppply",
     7, 1},
    {"run of seven typed twice near the end, a wrong word at the stop",
     "The council will meet in the town hall on Monday to discuss the new budget and the water supply for the "
     "coming year.",
     "The council will meet in the town hall on Monday to discuss the new budget and the to discuss the new "
     "budget and the qzxv",
     8, 0},
    {"kruti run of seven typed twice near the end, a wrong word and a slipped last word",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA lafo/kku lHkk us yxHkx rhu o\"kZ rd "
     "blds çR;sd vuqPNsn ij xaHkhjrk ls fopkj fd;k",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA lafo/kku lHkk us yxHkx rhu o\"kZ rd "
     "blds lHkk us yxHkx rhu o\"kZ rd blds xqykc vuqPNns",
     8, 1, true},
    {"kruti run of seven typed twice near the end, a wrong word and the last cut off",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA lafo/kku lHkk us yxHkx rhu o\"kZ rd "
     "blds çR;sd vuqPNsn ij xaHkhjrk ls fopkj fd;k",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA lafo/kku lHkk us yxHkx rhu o\"kZ rd "
     "blds lHkk us yxHkx rhu o\"kZ rd blds xqykc vuqPNs",
     8, 1, true},
    // An added word or a word typed twice one to three words before a
    // slipped last word, the stop a few words before the passage's end: the
    // word added, the slip on the word it was typed for, the passage words
    // after the stop unreached; not the typed words laid over the passage's
    // last words. Beside them: the same slip with nothing added, and a word
    // typed twice far from the stop.
    {"word added three words before a slipped last word near the end", "gate to the staff on duty.",
     "gate zebra to the sfaff", 1, 1},
    {"word added right before a slipped last word near the end", "gate to the staff on duty.",
     "gate to the zebra sfaff", 1, 1},
    {"word typed twice two words before a slipped last word near the end", "We met in the big hall and went home.",
     "We met in in the bgi", 1, 1},
    {"slipped last word near the end, nothing added", "We met in the big hall and went home.", "We met in the bgi",
     0, 1},
    {"word typed twice mid-passage, typed on to the end", "We met in the big hall and went home.",
     "We met in in the big hall and went home.", 1, 0},
    {"word typed twice before a slipped last word that stands again further on",
     "ordinary citizen and by the confidence it builds in the fairness of the administration.",
     "ordinary citizen and by the confidence it builds builds in thhe", 1, 1},
    {"kruti word added before a slipped last word near the end",
     "ukxfjd vius vf/kdkjksa ds lkFk vius drZO;ksa dks Hkh mruh gh fu\"Bk ls fuHkk,¡A",
     "ukxfjd vius vf/kdkjksa ds lkFk vius drZO;ksa dks Hkh mruh gh zvkq fu\"Bkk", 1, 1, true},
    {"kruti word typed twice two words before a slipped last word near the end",
     "ukxfjd vius vf/kdkjksa ds lkFk vius drZO;ksa dks Hkh mruh gh fu\"Bk ls fuHkk,¡A",
     "ukxfjd vius vf/kdkjksa ds lkFk vius drZO;ksa dks Hkh mruh mruh gh fu\"Bkk", 1, 1, true},
    // A word typed twice, then the next word slipped, at the end: the word
    // added and the slip read on its own word, though it reads as a slip of
    // a word beside it too ("ta" of "a", ",s" of "ls"), not the typed words
    // laid over the passage's last.
    {"word typed twice, the next word's letters swapped at the passage's end",
     "The workers will continue at a steady pace.", "The workers will continue continue ta", 1, 1},
    {"kruti word typed twice, the next word slipped as the word before it too, at the end",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ls ,s", 1, 1, true},
    // A run typed twice after words left out, just before a slipped last
    // word: the words left out and the copy added, not the first copy laid
    // wrong over the words left out with the second on its passage words.
    {"run of two typed twice after words left out, then a slipped last word",
     "The municipal corporation has announced that the last date for payment of property tax for the financial "
     "year 2024-25 has been extended to 31 March without any penalty for late payment.",
     "The municipal corporation has announced that the last date for financial year 2024-25 year 2024-25 has "
     "been dxtended",
     8, 1},
    {"kruti run of two typed twice after words left out, then a slipped last word",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA lafo/kku lHkk us yxHkx rhu o\"kZ rd "
     "blds çR;sd vuqPNsn ij xaHkhjrk ls fopkj fd;k",
     "Hkkjr dk lafo/kku fo'o fyf[kr lafo/kkuksa esa lafo/kkuksa esa ls ,dd", 5, 1, true},
    // The same words standing right after the word typed twice and again
    // further on: a word added and one typed wrong where the typist was,
    // not the words between left out ("to" added, "qzxv" for "uphold").
    {"word typed twice, then words that stand there and again further on, one wrong",
     "Every citizen shall abide by the Constitution, cherish the noble ideals of the freedom struggle, to uphold "
     "the unity and integrity of India, to defend the country and render national service when called upon to "
     "do so, to promote harmony and the spirit of common brotherhood, to protect the natural environment and "
     "to value our heritage.",
     "Every citizen shall abide by the Constitution, cherish the noble ideals of the freedom struggle, to to "
     "qzxv the",
     2, 0},
    // A word typed early right before a slipped last word: the word added
    // and the slip read on its own word, not the words between left out
    // and the last word laid over the passage's last; not where the last
    // word goes on with the passage after the early word's place (a word
    // typed wrong on the word left out, the typist there).
    {"word typed early right before a slipped last word near the end",
     "Balancing social obligations with commercial efficiency will remain their central challenge.",
     "Balancing social obligations with commercial efficiency central willl", 1, 1},
    {"kruti word typed early right before a slipped last word near the end",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA",
     "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr ,d lafo/kkkuksa", 1, 1, true},
    {"word left out, a wrong word, then two words that go on with the passage",
     "Over the years the office has grown into an institution with a wide range of services for every citizen.",
     "Over the years the office has grown into qzxv with a", 2, 0},
    // A last word slipped on its own word that joins the word after it is
    // the two words joined, a slip of the space bar.
    {"last word joining its own word and the next at the stop",
     "The applicant receives a grant every year from the board.", "The applicant receivesa", 0, 1},
    // A passage word that comes again near the end is read at the place the
    // words typed before it agree with, not at its first place with the
    // words typed since charged as added.
    {"word that comes again near the end, read where its neighbours agree",
     "we found money then lost the money last week in the town.", "we money lost the zebra money qzxv", 4, 0},
    {"kruti word that comes again near the end, read where its neighbours agree",
     "ukxfjd vius vf/kdkjksa ds lkFk vius drZO;ksa dks Hkh mruh gh fu\"Bk ls fuHkk,¡A",
     "ukxfjd vf/kdkjksa ds lkFk tscjk vius qzxv", 3, 0, true},
    // Words joined, the second of them coming again two words on, then a
    // wrong last word: the missing space and the wrong word; beside it the
    // same with no word coming again.
    {"joined words, the second again two words on, then a wrong last word",
     "He carried lakhs of tonnes of grain to the town.", "He carried lakhsof tonnes of zebra", 1, 1},
    {"joined words, then a wrong last word", "He carried lakhs of tonnes of grain to the town.",
     "He carried lakhsof tonnes zebra", 1, 1},
    {"kruti joined words, the second again two words on, then a wrong last word",
     "mlus xk¡o ds fodkl ds fy, dke fd;k vkSj lcdks lkFk fy;kA", "mlus xk¡ods fodkl ds qzxv", 1, 1, true},
    // A run of two typed twice at the stop, the last word slipped: the copy
    // added.
    {"run of two typed twice at the stop, the last word slipped", "We met in the big hall and went home.",
     "We met in the big the bgi", 2, 0},
    {"kruti run of three typed twice at the stop, the last word slipped",
     "ukxfjd vius vf/kdkjksa ds lkFk vius drZO;ksa dks Hkh mruh gh fu\"Bk ls fuHkk,¡A",
     "ukxfjd vius vf/kdkjksa ds lkFk vius drZO;ksa lkFk vius drZO;kas", 3, 0, true},
    // A run typed twice, then the last word alone after it joining the two
    // passage words after the run: the run added and the join a half.
    {"run typed twice, the last word joining the two words after it", "We met in the big hall and went home after "
     "the long day.", "We met in the big in the big hall and wenthome", 3, 1},
    // Words typed again at the stop are a copy only where they do not stand
    // where the typing goes on: two words swapped at the stop, the last cut
    // off, are the swap and the cut word; beside them a run of two typed
    // twice, then the next word slipped.
    {"words swapped at the stop, the last cut off", "We must plan for the tasks ahead of us this year.",
     "We must plan for tasks the ahe", 1, 1},
    {"words swapped at the stop", "It was as much a duty as a right for all.", "It was much as a", 0, 1},
    {"run of two typed twice, then the next word slipped", "We must plan for the tasks ahead of us this year.",
     "We must plan for the tasks the tasks ahed", 2, 1},
    // A word typed twice right before a slipped last word, where the passage
    // has that word again a few words on: one word added, not read as the
    // passage's next same word.
    {"kruti word typed twice before a slipped last word, the word again further on",
     "ge lHkh dks cksyus dh Lora=rk gS vkSj fy[kus dh Hkh vktknh gSA", "ge lHkh dks cksyus dh dh Lora=rrk", 1, 1,
     true},
    // Each reading of the stop below needs a rule or a choice of the stop
    // as it stands; no other short row does. Typed to the passage's end, a
    // stop earlier keeps every typed word on a passage word: two words left
    // out and the last slipped, not "and" added and the last laid over
    // "states".
    {"two words left out before a slipped last word at the end",
     "The new rules give far more power to the states and the people.",
     "The new rules give far more power to and the peeople.", 2, 1},
    // Two wrong last words, the first a passage word typed before: typed
    // wrong on the words after the last in order, not a run typed again.
    {"two wrong last words, the first a word typed before", "Report at the gate to the staff on duty.",
     "Report at the gate to the gate qzxv", 2, 0},
    // A wrong last word after words typed right: the last stretch stops
    // earlier only where some typed word stands on its own word there.
    {"wrong last word after words typed right, before the passage's end",
     "The new rules give far more power to the states and the people.",
     "The new rules give far more power to the a", 1, 0},
    // A lone last word that only begins the word typed before it is that
    // word's passage word typed wrong, not the word typed again.
    {"lone last word that begins the word before it", "We met in the big hall.", "We met in the t", 1, 0},
    // Words left out, two typed right, a slipped last word: the stretch read
    // with the correct row before it is no reading where its last word
    // stands on no passage word of its own there.
    {"words left out, two typed right, a slipped last word",
     "It is measured by the confidence it builds in the fairness of the administration.",
     "It is measured by the in the faairness", 3, 1},
    // The last three words typed again right after themselves: the copy
    // added, not laid over the words after them.
    {"run of three typed twice at the stop, its first word the next passage word",
     "Report at the gate to the staff on duty.", "Report at the gate to the gate to", 3, 0},
    // Words left out, then words the passage has twice: read at the place
    // ahead of the typist, not at the one behind, the slip on its word.
    {"words left out before words the passage has twice, the last slipped",
     "the man saw the dog and the cat saw the dog and ran home.", "the man saw the dog and the dog and raan", 3, 1},
    // A run typed twice before a slipped last word: the copy added, not
    // the words after the run left out.
    {"run of three typed twice before a slipped last word",
     "he said that the work was done and he said that the pay was low.",
     "he said that the said that the work was doone", 3, 1},
    // A passage word further on typed last, two words in: that word typed
    // wrong, not the words before its place left out.
    {"word from further on typed last, two words in", "Every office must keep up-to-date records of its staff.",
     "Every office of", 1, 0},
    // A run of two typed again at the stop, in a passage that has a word
    // beside itself: the copy added.
    {"kruti run of two typed again at the stop after a word beside itself", "lc yksx vyx vyxA",
     "lc yksx vyx yksx vyx", 2, 0, true},
    // Two words swapped at the stop end on their own words.
    {"two words swapped at the stop, the next word not typed", "We met in the big hall.", "We met in big the", 0, 1},
    // A hyphen-joined word typed as its parts at the stop ends on its word.
    {"hyphen-joined word typed as its parts at the stop, the passage going on",
     "We met on a day-to-day basis in the hall.", "We met on a day to day", 0, 1},
    // A word typed early that, with the word typed after it and a slipped
    // or cut last word, stands two of three again further on, the third
    // standing there as nothing like itself: the word added and the last word
    // on its own passage word, not a jump there with every word between left
    // out. Beside them, the passage followed from there, the third word a
    // slip or cut off there: the words between left out.
    {"word typed early, two of three with a cut last word again further on",
     "it took the fear away and gave the people a voice that fed them well.", "it took voice the fe", 2, 0},
    {"word typed early, two of three with a slipped last word again further on",
     "draw pay in grade seven of the pay scale.", "draw the pay iin", 1, 1},
    {"word typed early, the passage followed from there with a slip",
     "it took the fear away and gave the people a voice that fed them well.", "it took voice that fedd", 8, 1},
    {"word typed early, a passage word from further on and a cut last word, two of three again further on",
     "it took the fear away and gave the people a voice that fed them well.", "it took voice gave fe", 3, 0},
    {"word typed early, typed on in place with a slipped last word, the two again at the end",
     "draw pay in grade seven of the pay in full.", "draw the pay iin", 1, 1},
    // A line left out before the stop, then three words typed after it, the
    // third a word typed wrong, swapped with the word beside it or one left
    // out: the line left out and that mistake.
    {"line left out before the stop, a wrong word among the words after it",
     "Applicants who live in distant villages and cannot reach the office in person may send their forms by "
     "post to the section officer, who will reply within a week.",
     "Applicants who live in forms qzxv post", 13, 0},
    {"line left out before the stop, two words after it swapped",
     "Applicants who live in distant villages and cannot reach the office in person may send their forms by "
     "post to the section officer, who will reply within a week.",
     "Applicants who live in by forms post to", 12, 1},
    {"line left out before the stop, a word after it left out",
     "Applicants who live in distant villages and cannot reach the office in person may send their forms by "
     "post to the section officer, who will reply within a week.",
     "Applicants who live in forms by to", 13, 0},
    {"kruti word typed early, two of three with a cut last word again further on",
     "ljdkj us 'kklu dk Hk; fudky fn;k vkSj turk ds eu esa fo'okl txk;k rFkk gj xk¡o esa ,d laxBu cuk fn;k x;kA",
     "ljdkj us 'kklu dk Hk; laxBu fudky fn", 2, 0, true},
    {"kruti word typed early, the passage followed from there with a slip",
     "ljdkj us 'kklu dk Hk; fudky fn;k vkSj turk ds eu esa fo'okl txk;k rFkk gj xk¡o esa ,d laxBu cuk fn;k x;kA",
     "ljdkj us 'kklu dk Hk; laxBu cukk fn", 15, 1, true},
    // A word added or typed early, with the words typed after it, that
    // stands again further on (by the word after it or the two after it, at
    // any distance), then a wrong or slipped last word: the word added where
    // it was typed and the rest on their own words, not a jump there with
    // every word between left out. Beside them the line left out and typed
    // on, and the word typed early with the passage followed from there.
    {"word added before a word and a wrong last word, the two again further on",
     "Members pay fee in cash at the office and the fee is then sent to the bank.",
     "Members pay the fee qzxj", 2, 0},
    {"kruti word added before a word and a wrong last word, the two again further on",
     "lnL; 'kqYd udn esa dk;kZy; esa tek djrs gSa vkSj fQj ;g 'kqYd cSad esa Hkstk tkrk gSA",
     "lnL; ;g 'kqYd qzxv", 2, 0, true},
    {"word typed early with the two after it, all three again far on, a slipped last word",
     "The new law gave village councils legal powers over local roads, wells, schools and markets, and it "
     "asked each district to train the members who would sit on them. In the first year more than two "
     "thousand members were trained, and most of them were women who had never held any public office "
     "before. The work of these village councils was watched closely by the state government.",
     "The new law gave these village councils lgeal", 1, 1},
    {"kruti word typed early with the two after it, all three again far on, a slipped last word",
     "u, dkuwu us xzke iapk;rksa dks dkuwuh vf/kdkj fn, vkSj gj ftys ls dgk fd og mu lnL;ksa dks izf'k{k.k "
     "ns tks buesa cSBsaxsA igys gh o\"kZ esa nks gtkj ls vf/kd lnL;ksa dks izf'kf{kr fd;k x;k vkSj muesa "
     "ls vf/kdrj ,slh efgyk,¡ Fkha ftUgksaus igys dHkh dksbZ lkoZtfud in ugha laHkkyk FkkA bu xzke "
     "iapk;rksa dks jkT; ljdkj us cjkcj lgk;rk nhA",
     "u, dkuwu us bu xzke iapk;rksa dks dkuwwuh", 1, 1, true},
    // A passage word typed early right before a wrong last word near the
    // end: the word added and the wrong word on the passage word after the
    // last typed in order, not the early word on its own place with the
    // words between left out.
    {"word typed early right before a wrong last word near the end",
     "A fast payment system is useful only if people trust it.", "A fast payment system is useful trust qzxv",
     2, 0},
    {"kruti word typed early right before a wrong last word near the end",
     "rst Hkqxrku iz.kkyh rHkh mi;ksxh gS tc yksx ml ij Hkjkslk djsaA",
     "rst Hkqxrku iz.kkyh rHkh mi;ksxh gS tc Hkjkslk qzxv", 2, 0, true},
    // Wrong last words near the passage's end stand on the passage words
    // right after the last word laid in order (here two typed words one
    // passage word with a space slipped), whatever the passage's remaining
    // length; the words after them are unreached.
    {"word typed twice and a word split before a wrong last word, the passage ending soon after",
     "Traders from nearby villages could reach it at any hour.", "Traders from from nearby vill ages provide",
     2, 1},
    {"kruti word typed twice and a word split before a wrong last word, the passage ending soon after",
     "O;kikjh ikl ds xk¡oksa ls vk ldrs FksA", "O;kikjh ikl ikl ds xk¡o ksa qzxv", 2, 1, true},
    // A word that reads as a slip of the passage word after the last word
    // laid in order, or a word added, right before a slipped last word near
    // the end: read where typed, not the last word laid on the passage's last
    // with the words between left out.
    {"word read as a slip before a slipped last word, both near the end",
     "Complaints may be sent to the engineer in writing or through the number printed on the monthly bill.",
     "Complaints may be sent to the engineer in writing or through the number printed in om", 1, 1},
    {"kruti word added before two words and a slipped last word near the end",
     "fdlku mRiknd laxBu NksVs fdlkuksa dks ,dtqV djds mUgsa cktkj esa csgrj eksyHkko djus dh 'kfDr ns ldrs "
     "gSaA",
     "fdlku mRiknd laxBu NksVs fdlkuksa dks ,dtqV djds mUgsa cktkj esa csgrj eksyHkko djus fu;qfDr dh 'kfDr "
     "nh",
     1, 1, true},
    // Words left out are never read away: a slipped word after a gap stands
    // on its own passage word though the words after it stand right after
    // the gap too, or the run after them standing so; a word typed twice is
    // not bound back to a word left out that it is a slip of.
    {"words left out, a slipped word after them, then words that stand right after the gap too",
     "Road safety is not the duty of the police alone; it is a shared responsibility of the state and the "
     "people.",
     "Road safety is not the duty zhared responsibility of thhe", 7, 2},
    {"kruti words left out, a slipped word after them, then words that stand right after the gap too",
     "lM+d lqj{kk dk dke dsoy iqfyl foHkkx ij ugha cfYd ukxfjd dk dke Hkh gS vkSj lcdks blesa gkFk c¡Vkuk "
     "pkfg,A",
     "lM+d lqj{kk cfYYd ukxfjd dk dkke", 7, 2, true},
    {"words left out, the run after them with a capital slipped, its last words near in place too",
     "Nearly half of the net sown area of the country still depends on rainfall, and the timing and spread of "
     "the rains decide what farmers will sow.",
     "Nearly net sown Area of the", 3, 1},
    {"word left out, a word typed twice a slip of it, a wrong last word",
     "Every morning we go down to the river to wash our clothes and fetch water.",
     "Every morning we down to the river to to qwzkv", 3, 0},
    {"kruti word left out, a word typed twice a slip of it, a wrong last word",
     "ge jkst lqcg dks unh ds fdukjs ds isM+ksa ds uhps cSBrs gSa vkSj ckrsa djrs gSaA",
     "ge jkst lqcg unh ds fdukjs ds ds qzxv", 3, 0, true},
    // Words left out, then the two words after them, the second a half slip
    // of the word in place too ("of" of "on", "dj" of "ds"): the words left
    // out, the two right and a wrong last word (or the two typed again), not
    // the first read as typed early and the second slipped in place. Beside
    // them the word really typed early, the passage followed from there.
    {"words left out, two words right after them, the second a slip of the word in place, a wrong last word",
     "Residents can report problems on the city portal or by phone or in person to the office of the ward at "
     "any hour.",
     "Residents can report problems office of qzxv", 13, 0},
    {"kruti words left out, two words right after them, the second a slip of the word in place, a wrong last "
     "word",
     "vki viuh f'kdk;r ntZ djkus ds fy, uxj fuxe ds fdlh Hkh vf/kdkjh ls laidZ dj ldrs gSa vkSj mudk lek/kku "
     "tYn gksxkA",
     "vki viuh f'kdk;r ntZ djkus laidZ dj qzxv", 10, 0, true},
    {"words left out, two words right after them typed twice at the stop, the second a slip of the word in "
     "place",
     "Residents can report problems on the city portal or by phone or in person to the office of the ward at "
     "any hour.",
     "Residents can report problems office of office of", 13, 0},
    {"kruti words left out, two words right after them typed twice at the stop, the second a slip of the "
     "word in place",
     "vki viuh f'kdk;r ntZ djkus ds fy, uxj fuxe ds fdlh Hkh vf/kdkjh ls laidZ dj ldrs gSa vkSj mudk lek/kku "
     "tYn gksxkA",
     "vki viuh f'kdk;r ntZ djkus laidZ dj laidZ dj", 11, 0, true},
    {"word typed early, the next a slip of the word in place, the passage followed from there",
     "Residents can report problems on the city portal or by phone or in person to the office of the ward at "
     "any hour.",
     "Residents can report problems office of the city portal", 1, 1},
    {"kruti word typed early, the next a slip of the word in place, the passage followed from there",
     "vki viuh f'kdk;r ntZ djkus ds fy, uxj fuxe ds fdlh Hkh vf/kdkjh ls laidZ dj ldrs gSa vkSj mudk lek/kku "
     "tYn gksxkA",
     "vki viuh f'kdk;r ntZ djkus laidZ dj fy, uxj fuxe", 1, 1, true},
    // A word added inside a run that stands whole further on, then a
    // slipped or wrong last word: the word added and the last on its own
    // word, not a jump to the run with every word between left out ("sell
    // after the" stands whole in "shops that sell after the harvest").
    // Beside them the line really left out and typed on, and the word
    // really typed early with the passage followed from there.
    {"word added inside a run that stands whole further on, a slipped last word",
     "The market opens at six every day. Shops that sell the seeds early in March get a good price, while "
     "shops that sell after the harvest earn far less for the same work. Buyers come from many villages.",
     "The market opens at six every day. Shops that sell after the sedes", 1, 1},
    {"word added inside a run that stands whole further on, a slipped last word, after a date",
     "Payment is due by 31 March 2026. Owners who pay the full tax on or before 15 February will receive a "
     "rebate of 5 per cent, while those who pay after the last date will be charged interest every month.",
     "Payment is due by 31 March 2026. Owners who pay after the flul", 1, 1},
    {"word added inside a run that stands whole further on, a wrong last word",
     "The market opens at six every day. Shops that sell the seeds early in March get a good price, while "
     "shops that sell after the harvest earn far less for the same work. Buyers come from many villages.",
     "The market opens at six every day. Shops that sell after the qzxv", 2, 0},
    {"kruti word added inside a run that stands whole further on, a slipped last word",
     "cktkj gj fnu lqcg [kqyrk gSA tks fdlku cht tYnh cksrs gSa mUgsa vPNk nke feyrk gS] tcfd tks fdlku fQj "
     "cht cksrs gSa mUgsa de nke feyrk gSA lc yksx esgur djrs gSaA",
     "cktkj gj fnu lqcg [kqyrk gSA tks fdlku fQj cht tYuh", 1, 1, true},
    {"kruti word added inside a run that stands whole further on, a wrong last word",
     "cktkj gj fnu lqcg [kqyrk gSA tks fdlku cht tYnh cksrs gSa mUgsa vPNk nke feyrk gS] tcfd tks fdlku fQj "
     "cht cksrs gSa mUgsa de nke feyrk gSA lc yksx esgur djrs gSaA",
     "cktkj gj fnu lqcg [kqyrk gSA tks fdlku fQj cht qzxv", 2, 0, true},
    {"line left out and typed on, its first words also before it",
     "The market opens at six every day. Shops that sell the seeds early in March get a good price, while "
     "shops that sell after the harvest earn far less for the same work. Buyers come from many villages.",
     "The market opens at six every day. Shops that sell after the harvest earn", 13, 0},
    {"kruti line left out and typed on, its first words also before it",
     "cktkj gj fnu lqcg [kqyrk gSA tks fdlku cht tYnh cksrs gSa mUgsa vPNk nke feyrk gS] tcfd tks fdlku fQj "
     "cht cksrs gSa mUgsa de nke feyrk gSA lc yksx esgur djrs gSaA",
     "cktkj gj fnu lqcg [kqyrk gSA tks fdlku fQj cht cksrs gSa mUgsa de", 12, 0, true},
    {"word typed early inside a run, the passage followed from there",
     "The market opens at six every day. Shops that sell the seeds early in March get a good price, while "
     "shops that sell after the harvest earn far less for the same work. Buyers come from many villages.",
     "The market opens at six every day. Shops that sell after the seeds early in", 1, 0},
    {"kruti word typed early inside a run, the passage followed from there",
     "cktkj gj fnu lqcg [kqyrk gSA tks fdlku cht tYnh cksrs gSa mUgsa vPNk nke feyrk gS] tcfd tks fdlku fQj "
     "cht cksrs gSa mUgsa de nke feyrk gSA lc yksx esgur djrs gSaA",
     "cktkj gj fnu lqcg [kqyrk gSA tks fdlku fQj cht tYnh cksrs gSa", 1, 0, true},
    // Two words left out and the word after them typed right before a wrong
    // last word: the typist went on after them (a word typed early stands
    // three words on or more: "useful trust qzxv").
    {"two words left out, the word after them and a wrong last word",
     "The clerk at the desk will stamp each form and return it to the applicant before noon.",
     "The clerk at the stamp qzxw", 3, 0},
    {"kruti two words left out, the word after them and a wrong last word",
     "ckcw est ij cSBdj gj Q‚eZ ij eqgj yxk,xk vkSj nksigj ls igys vkosnd dks ykSVk nsxkA",
     "ckcw est ij Q‚eZ qzxv", 3, 0, true},
    // Distinctive words typed right after a line left out, then a short last
    // word slipped: the line left out, whatever the last word's letters
    // begin in place ("A" for "a", not the start of "at" or "again").
    {"line left out, two words right after it and a one-letter last word capitalised",
     "The meeting was held in Delhi in May 2024, and again at Pune in June, the National Council approved a "
     "plan of rural credit for all districts.",
     "The meeting was held in Delhi in May 2024, Council approved A", 8, 1},
    {"kruti line left out, two words right after it and a slipped last word",
     "cSBd fnYyh esa ebZ esa gqbZ vkSj fQj twu esa iq.ks esa gqbZ] rc jk\"Vªh; ifj\"kn us lHkh ftyksa ds fy, "
     "xzkeh.k _.k dh ,d ;kstuk dks eatwjh nhA",
     "cSBd fnYyh esa ebZ esa gqbZ ifj\"kn us lHkkh", 9, 1, true},
    // A word typed right after two passage words typed as one: on the word
    // after them, the word after it left out before a slipped last word.
    {"space slipped, a word right, a word left out and a slipped last word",
     "The staff who are careful with their records save time for everyone in the office.",
     "The staff who arecareful with recrods", 1, 2},
    {"kruti space slipped, a word right, a word left out and a slipped last word",
     "tks deZpkjh vius fjd‚MZ lko/kkuh ls j[krs gSa os n¶rj esa lcdk le; cpkrs gSaA",
     "tks deZpkjh viusfjd‚MZ lko/kkuh j[kkrs", 1, 2, true},
    // Wrong last words a few words before the end stand on the passage words
    // after the last word typed in order, though one of them reads as a
    // slip of the passage word after its own ("on" for "of").
    {"three wrong last words a few words before the end, one a slip of the next word",
     "All members must pay the annual fee before the end of the month.",
     "All members must pay the annual fee before lamp on river", 3, 0},
    {"kruti three wrong last words a few words before the end, one a slip of the next word",
     "lHkh lnL;ksa dks eghus ds var ls igys okf\"kZd 'kqYd nsuk gksxkA",
     "lHkh lnL;ksa dks eghus ds var ls igys qzxv nsu zkqv", 3, 0, true},
    // A Kruti Dev word typed as two with the space inside the keys of a
    // letter ("yksxk sa" for "yksxksa": the keys of "ksa" split) is a split
    // wherever it stands, the stop included; the word cut off by the stop
    // costs what its pair's tier gives it.
    {"kruti word split inside its keys, a word right and one cut off at the stop",
     "xk¡o ds yksxksa us feydj u;k dqvk¡ [kksnk vkSj vc lcdks ikuh feyrk gSA", "xk¡o ds yksxk sa us fe", 1, 1,
     true},
    {"kruti word split inside its keys, typed on",
     "xk¡o ds yksxksa us feydj u;k dqvk¡ [kksnk vkSj vc lcdks ikuh feyrk gSA",
     "xk¡o ds yksxk sa us feydj u;k", 0, 1, true},
    {"kruti keys split inside a letter on a unicode passage, a word right and one cut off at the stop",
     "गाँव के लोगों ने मिलकर नया कुआँ खोदा और अब सबको पानी मिलता है।", "xk¡o ds yksxk sa us fe", 1, 1, true},
    {"kruti keys split inside a letter on a unicode passage, typed on",
     "गाँव के लोगों ने मिलकर नया कुआँ खोदा और अब सबको पानी मिलता है।", "xk¡o ds yksxk sa us feydj u;k", 0, 1,
     true},
    {"kruti word typed twice, a word split inside its keys and one cut off at the stop",
     "xk¡o ds yksxksa us feydj u;k dqvk¡ [kksnk vkSj vc lcdks ikuh feyrk gSA", "xk¡o ds ds yksxk sa us fe", 2,
     1, true},
};
