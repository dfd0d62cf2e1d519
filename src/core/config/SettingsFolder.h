#pragma once

#include <QString>

namespace vek {

// The per-user settings folder: USERPROFILE followed by ".ruvik". Where USERPROFILE is not set or
// empty, HOME takes its place (outside Windows), and failing both the current working folder.
QString settingsFolder();

} // namespace vek
