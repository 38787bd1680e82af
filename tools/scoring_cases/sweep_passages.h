/*
 * Holds a fixed table of six short passages, three English and then three Hindi, compiled into
 * whatever includes it, so reading them needs no exercise folder. Each entry pairs raw, unsplit
 * text with a language flag, unlike load_shipped_passages(), which returns words already prepared
 * and split. The passages stop mid-sentence, so their last words carry no closing punctuation.
 */
#pragma once

// Opening words of shipped exercises (the Hindi ones in Kruti Dev, as the
// typist types them), for the sweep of one mistake at every position.
struct SweepPassage
{
    // False means Hindi. The flag has to be set by hand, because Kruti Dev text is stored mostly
    // as ordinary ASCII letters and its characters alone do not name the language.
    bool english;
    const char *text;
};

// Adjacent literals join with nothing between them, so the space ending each piece keeps the words
// apart: without it "more " and "than" in the first passage would become "morethan". In the Hindi
// entries letter case and punctuation select different glyphs, so they cannot be tidied like
// English, and an escaped quote is one character of the text.
inline const SweepPassage kSweepPassages[] = {
    {true, "Over the last two decades, the way in which citizens deal with the Government has changed more "
           "than in the fifty years before. A farmer who once travelled to the district headquarters to "
           "obtain a copy of his land record can now print it at a Common Service Centre in his own village. "
           "Applications for caste certificates, income certificates, pensions and scholarships are filed "
           "online, and the applicant receives a"},
    {true, "The first passenger train in India ran between Bori Bunder in Bombay and Thane on the sixteenth "
           "of April, 1853, covering a distance of about thirty-four kilometres. Since then the railways "
           "have grown into one of the largest networks in the world under a single management, with more "
           "than sixty-eight thousand route kilometres and over seven thousand stations. Every day thousands "
           "of trains carry crores of passengers and millions of"},
    {true, "A strong system of primary health care is the foundation on which the health of a nation rests. "
           "Most illnesses that affect ordinary families, such as fevers, diarrhoea, respiratory infections "
           "and complications of pregnancy, can be prevented or treated close to home if a trained health "
           "worker, basic medicines and simple diagnostic tests are available. In rural India this care is "
           "provided through a network of sub centres, primary health"},
    {false, "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA lafo/kku lHkk us yxHkx "
            "rhu o\"kZ rd blds çR;sd vuqPNsn ij xaHkhjrk ls fopkj fd;k vkSj NCchl uoacj dks bls vaxhdkj fd;k "
            "x;kA nks eghus ckn NCchl tuojh dks tc ;g ykxw gqvk] rc Hkkjr ,d laçHkq yksdrkaf=d x.kjkT; cu "
            "x;kA blh dkj.k ;g fnu çfro\"kZ x.kra= fnol ds jwi esa iwjs ns'k esa mRlkg ds lkFk"},
    {false, "Hkkjr dh vkRek xk¡oksa esa clrh gS] ;g dFku vkt Hkh mruk gh lR; gS ftruk Lora=rk ds le; FkkA "
            "ns'k dh vf/kdka'k tula[;k vc Hkh xk¡oksa esa jgrh gS vkSj mldh vkthfodk [ksrh] i'kqikyu rFkk "
            "NksVs m|ksxksa ij fuHkZj gSA blfy, jk\"Vª dk fodkl rHkh laHko gS tc xk¡oksa dk fodkl gksA blh "
            "fopkj ls lafo/kku esa iapk;rh jkt O;oLFkk dks laoS/kkfud ntkZ fn;k x;kA bl O;oLFkk ds varxZr"},
    {false,
     "fiNys dqN o\"kksZa esa lwpuk çkS|ksfxdh us 'kklu vkSj ukxfjdksa ds chp ds laca/kksa dks iwjh rjg cny "
     "fn;k gSA igys fdlh çek.ki= ;k isa'ku ds fy, yksxksa dks ljdkjh dk;kZy;ksa ds vusd pôj yxkus iM+rs Fks] "
     "yach drkjksa esa [kM+k jguk iM+rk Fkk vkSj dbZ ckj fcpkSfy;ksa dk lgkjk ysuk iM+rk FkkA vkt vf/kdka'k "
     "lsokvksa ds fy, vkosnu ?kj cSBs fd;k tk ldrk gS vkSj vkosnu dh fLFkfr dh"},
};
