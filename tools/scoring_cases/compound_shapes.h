#pragma once

// Words of several parts joined by hyphens, and where a test types them: in
// a sentence of each script, mid-passage, typed last, and typed last a few
// words before the passage's end (where the stop is weighed against the
// typist's reaching the end).

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

struct Compound
{
    QStringList parts;
    QString hyphen;
    bool hindi;

    QString joined() const { return parts.join(hyphen); }
    QString spaced() const { return parts.join(QLatin1Char(' ')); }
};

// A passage word and how it is typed.
using CompoundForm = QPair<QString, QString>;

// The forms a compound's joins may be typed in, none of them touching a
// letter: every hyphen a space, no mark at all, one join a space and the
// rest hyphens; and the words typed joined where the passage has spaces.
inline QList<CompoundForm> compound_join_forms(const Compound &c)
{
    const QString joined = c.joined();
    const QString spaced = c.spaced();
    QList<CompoundForm> forms = {{joined, spaced}, {joined, c.parts.join(QString())}};
    for (int k = 0; k + 1 < c.parts.size() && c.parts.size() > 2; ++k) {
        QString oneSpace = c.parts.first();
        for (int p = 1; p < c.parts.size(); ++p)
            oneSpace += (p == k + 1 ? QStringLiteral(" ") : c.hyphen) + c.parts.at(p);
        forms.append({joined, oneSpace});
    }
    forms.append({spaced, joined});
    return forms;
}

// One place a form is typed in: the row's name after the form's, the
// passage and the typed text.
struct CompoundPlacement
{
    const char *where;
    QString reference;
    QString typed;
};

// The form typed in the compound's sentence mid-passage, typed last, and
// typed last a few words before the passage's end.
inline std::vector<CompoundPlacement> compound_placements(const Compound &c, const CompoundForm &form)
{
    const QString english = QStringLiteral(
        "Officers said that the %1 work of every office must be finished before the end of the month.");
    const QString kruti = QStringLiteral("ljdkj us dgk fd %1 lHkh ukxfjdksa dks bl ;kstuk dk ykHk feyuk "
                                         "pkfg, vkSj dke le; ij gksuk pkfg,A");
    const QString devanagari = QStringLiteral(
        "सरकार ने कहा कि %1 सभी नागरिकों को इस योजना का लाभ मिलना चाहिए और काम समय पर होना चाहिए।");
    const bool isKruti = c.hindi && c.parts.first().at(0).unicode() < 0x80;
    const QString &passage = !c.hindi ? english : (isKruti ? kruti : devanagari);
    const QString ending = !c.hindi  ? QStringLiteral(" basis in the hall.")
                           : isKruti ? QStringLiteral(" lHkh dks feyuk pkfg,A")
                                     : QStringLiteral(" सभी को मिलना चाहिए।");
    const auto &[inPassage, typedForm] = form;
    const QString reference = passage.arg(inPassage);
    const QString typedWhole = passage.arg(typedForm);
    const QString typedLast = typedWhole.left(typedWhole.indexOf(typedForm) + typedForm.size());
    const QString nearEnd = reference.left(reference.indexOf(inPassage) + inPassage.size()) + ending;
    return {{"mid-passage", reference, typedWhole},
            {"typed last", reference, typedLast},
            {"typed last a few words before the end", nearEnd, typedLast}};
}
