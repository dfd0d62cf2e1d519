#pragma once

// The documents the generator can produce and the input fields each one asks for. Every part of
// the generator walks this table in its order: the tiles, the per-document state, the saved state,
// the generation request and the filling-in of the server's defaults. The administrator's document
// defaults address fields by the same document and field keys.

#include "config/GeneratorNames.h"

#include <QList>
#include <QString>

namespace vek::generator {

// Document keys.
inline constexpr char kRiskAssessment[] = "risk_assessment";
inline constexpr char kEmergencyPlan[] = "emergency_plan";
inline constexpr char kEnvironmentPlan[] = "environment_plan";
inline constexpr char kOrganizationPlan[] = "organization_plan";
inline constexpr char kVekPlan[] = "vek_plan";
inline constexpr char kVekProgram[] = "vek_program";
inline constexpr char kNotificationPlan[] = "notification_plan";

// The fields tied to other inputs of the page: the notification plan's project name follows the
// footer's, and the two LFS fields mirror each other.
inline constexpr char kNotificationProjectName[] = "project_name";
inline constexpr char kOrganizationLfs[] = "ansvarlig_for_sikkerhet";
inline constexpr char kNotificationLfs[] = "lfs_phone";

} // namespace vek::generator

namespace vek {

// One input field of a document.
struct VekGeneratorRezed
{
    QString key;
    QString label;
    bool multiline = false;
    bool required = false;
    QString defaultValue;
};

// One generatable document. The file name is its own text, not derived from the title.
struct VekGeneratorDocument
{
    QString key;
    QString title;
    QString fileName;
    QString description;
    QList<VekGeneratorRezed> fields;

    bool hasFields() const { return !fields.isEmpty(); }
    // Fields to fill in, or the risk assessment's own content; the others are ready at once.
    bool needsInput() const;
    const VekGeneratorRezed *field(const QString &fieldKey) const;
};

// The seven documents in table order, with the person-name defaults the deployment configures.
QList<VekGeneratorDocument> buildVekGeneratorDocuments(const GeneratorNames &names);
// The table built once from the environment's names and shared by every reader.
const QList<VekGeneratorDocument> &vekGeneratorDocuments();
// The document of a key (exact, case-sensitive), or nullptr.
const VekGeneratorDocument *findVekGeneratorDocument(const QString &key);

} // namespace vek
