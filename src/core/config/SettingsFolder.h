#pragma once

#include <QString>

namespace vek {

// The per-user settings folder: USERPROFILE followed by ".ruvik". Where USERPROFILE is unset or
// empty, HOME stands in for it on systems other than Windows; without either, the current working
// folder is used. The folder is not created here.
QString settingsFolder();

} // namespace vek
