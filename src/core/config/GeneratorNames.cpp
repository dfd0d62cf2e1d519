/*
 * Fills a GeneratorNames from six environment variables, one per field, all read at the call; a
 * variable that is unset gives an empty string, so that field stays empty.
 */
#include "config/GeneratorNames.h"

namespace vek {

GeneratorNames GeneratorNames::fromEnvironment()
{
    GeneratorNames names;
    names.vekRadgiver = qEnvironmentVariable("VEK_GENERATOR_VEK_RADGIVER");
    names.fagligAnsvarlig = qEnvironmentVariable("VEK_GENERATOR_FAGLIG_ANSVARLIG");
    names.vekLeder = qEnvironmentVariable("VEK_GENERATOR_VEK_LEDER");
    names.kvalitetsleder = qEnvironmentVariable("VEK_GENERATOR_KVALITETSLEDER");
    names.virksomhetsleder = qEnvironmentVariable("VEK_GENERATOR_VIRKSOMHETSLEDER");
    names.preparedFallback = qEnvironmentVariable("VEK_GENERATOR_PREPARED_FALLBACK");
    return names;
}

} // namespace vek
