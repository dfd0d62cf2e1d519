/*
 * Defines the fixed table of the seven generatable documents and their input fields, and the
 * lookups into it. The small builders line, box and document fill the structs by position, so each
 * table row reads as key, label, required flag and default. The table is built once, on the first
 * call to vekGeneratorDocuments, from names read from the environment. Every lookup returns a
 * pointer into that static list, which is never changed afterwards.
 */
#include "VekGeneratorDocuments.h"

namespace vek {

bool VekGeneratorDocument::needsInput() const
{
    // The risk assessment has no fields but still needs input, because its content (ABRAs, other
    // risks and notes) is entered separately. Other field-less documents need nothing.
    return hasFields() || key == QLatin1String(generator::kRiskAssessment);
}

const VekGeneratorRezed *VekGeneratorDocument::field(const QString &fieldKey) const
{
    // Linear search in field order; the pointer refers into this document's list and is valid only
    // while the document exists.
    for (const VekGeneratorRezed &f : fields) {
        if (f.key == fieldKey)
            return &f;
    }
    return nullptr;
}

namespace {

VekGeneratorRezed line(const char *key, const QString &label, bool required = true, const QString &value = {})
{
    // A single-line field: multiline is false, required defaults to true so only optional lines
    // pass false, and the default text is empty unless one is given.
    return VekGeneratorRezed{QString::fromLatin1(key), label, false, required, value};
}

VekGeneratorRezed box(const char *key, const QString &label, bool required)
{
    // A multi-line box with no default text; the required flag must always be given.
    return VekGeneratorRezed{QString::fromLatin1(key), label, true, required, QString()};
}

VekGeneratorDocument document(const char *key, const QString &title, const QString &fileName,
                              const QString &description, QList<VekGeneratorRezed> fields = {})
{
    // Documents without fields pass no list and get an empty one, so hasFields() is false for
    // them.
    return VekGeneratorDocument{QString::fromLatin1(key), title, fileName, description, std::move(fields)};
}

} // namespace

QList<VekGeneratorDocument> buildVekGeneratorDocuments(const GeneratorNames &names)
{
    using namespace generator;
    // The order of these rows is the table order that every reader walks, so inserting or moving a
    // row changes the tile order and every loop over the documents. Keys must stay unique because
    // lookups return the first match. The organisation plan's LFS field starts as "LFS - " while
    // the notification plan's starts empty, so the two mirrored fields begin with different texts.
    // A name the environment leaves empty gives an empty default.
    return {
        document(kRiskAssessment, QStringLiteral("VEK risikovurdering"), QStringLiteral("VEK risikovurdering.docx"),
                 QStringLiteral("Samler valgte ABRA-er, andre risikoer og notater i en prosjektspesifikk "
                                "VEK-risikovurdering.")),
        document(kEmergencyPlan, QStringLiteral("VEK Beredskapsplan"), QStringLiteral("VEK Beredskapsplan.docx"),
                 QStringLiteral("Beskriver beredskap, ansvar, kontaktpunkter og tiltak ved uønskede hendelser i "
                                "prosjektet.")),
        document(kEnvironmentPlan, QStringLiteral("VEK Miljøoppfølgingsplan"),
                 QStringLiteral("VEK Miljøoppfølgningsplan.docx"),
                 QStringLiteral("Beskriver miljøkrav, kontrollpunkter og oppfølging av ytre miljø gjennom "
                                "prosjektet.")),
        document(kOrganizationPlan, QStringLiteral("VEK Organisasjonsplan"),
                 QStringLiteral("VEK Organisasjonsplan.docx"),
                 QStringLiteral("Viser prosjektorganisasjonen med roller, ansvar og nøkkelpersoner for VEK, "
                                "kvalitet og ledelse."),
                 {
                     line("prosjektleder", QStringLiteral("Prosjektleder")),
                     line("anleggsleder", QStringLiteral("Anleggsleder")),
                     line("arbeidsgivers_representant", QStringLiteral("Arbeidsgivers representant")),
                     line(kOrganizationLfs, QStringLiteral("Ansvarlig for sikkerhet"), true, QStringLiteral("LFS - ")),
                     line("vek_radgiver", QStringLiteral("VEK Rådgiver"), true, names.vekRadgiver),
                     line("beredskapsleder", QStringLiteral("Beredskapsleder"), false),
                     line("faglig_ansvarlig", QStringLiteral("Faglig ansvarlig"), true, names.fagligAnsvarlig),
                     line("vek_leder", QStringLiteral("VEK-leder"), true, names.vekLeder),
                     line("kvalitetsleder", QStringLiteral("Kvalitetsleder"), true, names.kvalitetsleder),
                     line("virksomhetsleder", QStringLiteral("Virksomhetsleder"), true, names.virksomhetsleder),
                 }),
        document(kVekPlan, QStringLiteral("VEK Plan"), QStringLiteral("VEK Plan.docx"),
                 QStringLiteral("Beskriver prosjektet, VEK-mål, måltall, kundekrav, opplæring og krav til "
                                "personlig verneutstyr."),
                 {
                     box("project_text", QStringLiteral("Skriv hva prosjektet omhandler"), true),
                     box("project_goals", QStringLiteral("Prosjektets VEK mål er"), true),
                     box("kpi", QStringLiteral("Måltall for oss som leverandør i dette prosjektet"), false),
                     box("customer_specification", QStringLiteral("Kundekrav til opplæring og kompetanse"), false),
                     box("customer_ppe", QStringLiteral("Kundekrav til personlig verneutstyr"), false),
                 }),
        document(kVekProgram, QStringLiteral("VEK Program"), QStringLiteral("VEK Program.docx"),
                 QStringLiteral("Samler overordnede VEK-krav, opplæring, rapportering, risikostyring og "
                                "prosjektets VEK-praksis.")),
        document(kNotificationPlan, QStringLiteral("VEK Varslingsplan"), QStringLiteral("VEK varslingsplan.docx"),
                 QStringLiteral("Inneholder prosjektadresse, viktige telefonnummer, LFS, nærmeste sykehus og "
                                "varslingsinformasjon."),
                 {
                     line(kNotificationProjectName, QStringLiteral("Prosjektnavn")),
                     line("site_address", QStringLiteral("Stasjon adresse")),
                     line("customer_control_room_phone", QStringLiteral("Driftssentral kunde")),
                     line("site_manager_phone", QStringLiteral("Anleggsleder")),
                     line(kNotificationLfs, QStringLiteral("LFS")),
                     line("electrical_responsible_phone", QStringLiteral("Faglig ansvarlig Tarnvik")),
                     line("nearest_hospital", QStringLiteral("Nærmeste sykehus")),
                     line("travel_time_to_hospital", QStringLiteral("Reisetid til sykehus")),
                 }),
    };
}

const QList<VekGeneratorDocument> &vekGeneratorDocuments()
{
    // A function-local static: it is built on first use, and C++11 makes its initialisation
    // thread-safe. The environment is read that one time only, so later changes to it are not
    // seen.
    static const QList<VekGeneratorDocument> table = buildVekGeneratorDocuments(GeneratorNames::fromEnvironment());
    return table;
}

const VekGeneratorDocument *findVekGeneratorDocument(const QString &key)
{
    // Searches the shared static table, so a returned pointer stays valid for the rest of the
    // program; an unknown key gives nullptr.
    for (const VekGeneratorDocument &d : vekGeneratorDocuments()) {
        if (d.key == key)
            return &d;
    }
    return nullptr;
}

} // namespace vek
