/*
 * Supplies the fixed texts of the electrical work checklist and decides, from the three risk
 * answers and the chosen method, which method is in force, whether the form is complete and
 * whether it may be approved. answerOf reads each stored answer from a JSON entry. effectiveMethod
 * turns the answers and choice into the method in force. That result drives
 * requiresMethodChecklist, isLiveWork and isCompleted, and approvalOf combines them into one
 * verdict. The text lists are function-local statics built on first call and returned by
 * reference, and they are the only state kept between calls.
 */
#include "ElectricalWorkRules.h"

#include "ChecklistEntry.h"
#include "text/Text.h"

#include <string>

namespace vek::electrical {

const QStringList &riskQuestions()
{
    // Built once on first call and returned by reference, so the reference stays valid after the
    // function returns.
    static const QStringList texts = {
        QStringLiteral("Direkte berøring av spenningsførende deler"),
        QStringLiteral("At verktøy/materiell kan komme i kontakt med spenningsførende deler"),
        QStringLiteral("At det kan oppstå en kortslutning/jordslutning på nærliggende spenningsførende deler"),
    };
    return texts;
}

const std::vector<WorkMethod> &workMethods()
{
    // The order here fixes the positions methodPosition returns: disconnected 0, near-live 1, live
    // work 2, testing 3.
    static const std::vector<WorkMethod> methods = {
        {disconnectedMethod(), QStringLiteral("Mulig med frakobling av spenningsførende deler")},
        {nearLiveMethod(), QStringLiteral("Mulig med avskjerming av nærliggende spenningsførende deler")},
        {liveWorkMethod(), QStringLiteral("Arbeidet utføres som Arbeid under spenning (AUS)")},
        {testingMethod(), QStringLiteral("Arbeidet utføres som Prøving og testing")},
    };
    return methods;
}

std::optional<int> methodPosition(const std::optional<QString> &method)
{
    if (!method)
        return std::nullopt;
    const std::vector<WorkMethod> &methods = workMethods();
    // A linear search over the four choices using exact, case-sensitive QString comparison, so a
    // stored text that differs in case or spacing gives none.
    for (std::size_t i = 0; i < methods.size(); ++i) {
        if (methods[i].method == *method)
            return int(i);
    }
    return std::nullopt;
}

std::optional<MethodCard> methodCard(const QString &method)
{
    // The disconnected and near-live cards carry both shared lines, testing carries only the
    // appointment line, and live work carries neither, listing its own two lines instead.
    const QString barriers = QStringLiteral("3) Etabler 2 sikkerhetsbarrierer (Ref. 7-steps)");
    const QString appoint = QStringLiteral("1) AFA/LFS skal utnevnes");
    // Each card takes the shared title, its detail lines, then three ARGB numbers that fill
    // background, border and text in that order; a method text matching none of the four falls
    // through to none.
    if (method == disconnectedMethod())
        return MethodCard{methodCardTitle(),
                          {QStringLiteral("Arbeid på frakoblet anlegg (FSE §§14 - 15)"), appoint, barriers},
                          0xFFDDEFC9,
                          0xFF9BC56B,
                          0xFF102008};
    if (method == nearLiveMethod())
        return MethodCard{methodCardTitle(),
                          {QStringLiteral("Arbeid nær spenningssatt anlegg (FSE §§17 - 18)"), appoint, barriers},
                          0xFFF5E3A3,
                          0xFFE0BC49,
                          0xFF2B2106};
    if (method == liveWorkMethod())
        return MethodCard{methodCardTitle(),
                          {QStringLiteral("Arbeid under spenning, AUS (FSE §16)"), QStringLiteral("1) Stopp arbeidet!"),
                           QStringLiteral("2) Kontakt faglig ansvarlig for videre vurdering")},
                          0xFFFF8A92,
                          0xFFE05D67,
                          0xFF2A0B10};
    if (method == testingMethod())
        return MethodCard{methodCardTitle(), {QStringLiteral("Prøving og testing"), appoint}, 0xFFC8DDF2, 0xFF84AFD8, 0xFF0F2032};
    return std::nullopt;
}

const QStringList &preStartItems()
{
    // The six entries match preStartCount, which sizes Form::preStart, so the two must change
    // together.
    static const QStringList texts = {
        QStringLiteral("Sørg for at alle har riktig kompetanse, riktig verktøy og rett arbeidsbekledning for alle "
                       "deler av arbeidet"),
        QStringLiteral("Kontroller arbeidssted og utstyr: Identifiser mulige farer. Avgrens arbeidsområdet med skilt og "
                       "bånd. Unngå distraksjoner."),
        QStringLiteral("Alle spenningskilder skal frakobles og sikres mot gjeninnkobling. Korrekt verneutstyr skal "
                       "benyttes ved koblingsarbeid, eller arbeidet skal observeres fra sikker avstand. Frakoblede "
                       "brytere skal låses og merkes (LOTO)."),
        QStringLiteral("Utfør spenningstesting: Bruk bare godkjente testutstyr. Kontroller at du har riktig kategori på "
                       "testutstyret. Bruk korrekt verneutstyr. Test spenningstester / test for spenning / test "
                       "spenningstester"),
        QStringLiteral("Utfør jording og kortslutning: Lukk og lås jordingsbryter eller sett på jordingsutstyr "
                       "(arbeidsjording, markeringsjord, endepunktsjording). Kortslutt strømkretsene. Vær oppmerksom på "
                       "mulig induserte spenninger."),
        QStringLiteral("Beskytt mot andre spenningssatte anleggsdeler: Bestem risikoavstand og sikkerhetsavstand. Utfør "
                       "avskjerming. Sørg for at skillebrytere er låst i åpen stilling"),
    };
    return texts;
}

const QString &postWorkItem()
{
    // The single post-work item matches postWorkCount of 1, which sizes Form::postWork.
    static const QString text = QStringLiteral(
        "Informer alle berørte om at energikilden gjenopprettes, fjern alle låser og skilt, og verifiser at berørt "
        "utstyr fungerer. Dette skal gjøres av AFA/LFS (ev. av PICW). Signer ut «Arbeidstillatelse – Elektriske "
        "arbeider»");
    return text;
}

Answer answerOf(const Json &entry, int n)
{
    // Example: n = 2 reads "answer_2" first and, if it holds neither word, falls back to
    // "check_2".
    const std::string answerKey = "answer_" + std::to_string(n);
    // Trimming and lower-casing make " Ja " and "JA" both count as yes.
    const QString stored = text::trim(checklists::textOf(entry, answerKey.c_str())).toLower();
    if (stored == QLatin1String("ja"))
        return Answer::Yes;
    if (stored == QLatin1String("nei"))
        return Answer::No;
    const std::string checkKey = "check_" + std::to_string(n);
    // A false or missing check gives Unanswered, never No; only the stored word "nei" yields No.
    return checklists::isTrue(entry, checkKey.c_str()) ? Answer::Yes : Answer::Unanswered;
}

QString answerText(Answer answer)
{
    // Unanswered breaks out to the empty string below, as does any value outside the three
    // enumerators.
    switch (answer) {
    case Answer::Yes:
        return QStringLiteral("ja");
    case Answer::No:
        return QStringLiteral("nei");
    case Answer::Unanswered:
        break;
    }
    return QString();
}

bool hasAnyYes(const Answers &answers)
{
    for (Answer a : answers) {
        if (a == Answer::Yes)
            return true;
    }
    return false;
}

bool allNo(const Answers &answers)
{
    // Unanswered counts as not No, so a single open question makes this false.
    for (Answer a : answers) {
        if (a != Answer::No)
            return false;
    }
    return true;
}

std::optional<QString> effectiveMethod(const Answers &answers, const std::optional<QString> &chosen)
{
    // Any Yes is tested first and wins: Yes, No, Unanswered returns the chosen method, which may
    // itself be none. Three No force the disconnected method even when another was chosen. A mix
    // of No and Unanswered gives none.
    if (hasAnyYes(answers))
        return chosen;
    if (allNo(answers))
        return disconnectedMethod();
    return std::nullopt;
}

bool requiresMethodChecklist(const std::optional<QString> &effective)
{
    // Live work is the one known method left out; none, or an unknown text, also needs no
    // checklist.
    return effective && (*effective == disconnectedMethod() || *effective == nearLiveMethod() || *effective == testingMethod());
}

bool isLiveWork(const std::optional<QString> &effective)
{
    return effective && *effective == liveWorkMethod();
}

bool methodChecklistComplete(const Form &form)
{
    // Every box in both fixed-size arrays must be ticked; there is no empty case, since the arrays
    // always hold six and one entries.
    for (bool ticked : form.preStart) {
        if (!ticked)
            return false;
    }
    for (bool ticked : form.postWork) {
        if (!ticked)
            return false;
    }
    return true;
}

bool isCompleted(const Form &form)
{
    for (Answer a : form.answers) {
        if (a == Answer::Unanswered)
            return false;
    }
    if (text::isBlank(form.identifiedRisks))
        return false;
    const std::optional<QString> effective = effectiveMethod(form.answers, form.chosenMethod);
    // A chosen method that is blank counts as no method, even when a Yes made it the method in
    // force.
    if (!effective || text::isBlank(*effective))
        return false;
    if (requiresMethodChecklist(effective) && !methodChecklistComplete(form))
        return false;
    // Taking addresses avoids copying the four strings; each role must hold non-blank text, and
    // the first blank one ends the check.
    for (const QString *role : {&form.issuedBy, &form.responsiblePerson, &form.lfs, &form.lfk}) {
        if (text::isBlank(*role))
            return false;
    }
    return true;
}

Approval approvalOf(const Form &form)
{
    // effectiveMethod runs again inside isCompleted on the same form, so both calls agree on the
    // method in force.
    if (isLiveWork(effectiveMethod(form.answers, form.chosenMethod)))
        return Approval::LiveWorkRefused;
    return isCompleted(form) ? Approval::Approved : Approval::Incomplete;
}

QString liveWorkRefusedText()
{
    return QStringLiteral("Sjekklisten kan ikke godkjennes når Arbeid under spenning (AUS) er valgt.");
}

QString incompleteText()
{
    return QStringLiteral("Fyll ut alle punktene før sjekklisten kan godkjennes.");
}

} // namespace vek::electrical
