#pragma once

#include <QString>

namespace vek {

// The person names a deployment gives the document generator: the default holders of five roles
// of the organisation plan, and the name the prepared line carries when nobody is signed in.
// They come from the environment (each empty when its variable is not set); the administrator's
// document defaults on the server fill the roles where they are set.
//
//   VEK_GENERATOR_VEK_RADGIVER       "VEK Rådgiver" (usually two names joined by " / ")
//   VEK_GENERATOR_FAGLIG_ANSVARLIG   "Faglig ansvarlig"
//   VEK_GENERATOR_VEK_LEDER          "VEK-leder"
//   VEK_GENERATOR_KVALITETSLEDER     "Kvalitetsleder"
//   VEK_GENERATOR_VIRKSOMHETSLEDER   "Virksomhetsleder"
//   VEK_GENERATOR_PREPARED_FALLBACK  the prepared line's name without a signed-in user
struct GeneratorNames
{
    QString vekRadgiver;
    QString fagligAnsvarlig;
    QString vekLeder;
    QString kvalitetsleder;
    QString virksomhetsleder;
    QString preparedFallback;

    static GeneratorNames fromEnvironment();
};

} // namespace vek
