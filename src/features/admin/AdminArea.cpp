/*
 * Constructs the base of an admin area, parented to the page state, so the page owns and deletes
 * it.
 */
#include "AdminArea.h"

#include "AdminScreenState.h"

namespace vek {

AdminArea::AdminArea(AdminScreenState *screen) : QObject(screen), m_screen(screen)
{
}

} // namespace vek
