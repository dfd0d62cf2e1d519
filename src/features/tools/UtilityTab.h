#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vek::UtilityTab {
Q_NAMESPACE
QML_NAMED_ELEMENT(UtilityTab)

// The tabs of the utility pages' bottom bar; the generator page shows Tools. In QML:
// UtilityTab.Tools and so on.
enum Tab { Tools, Courses, Deviations, History };
Q_ENUM_NS(Tab)

} // namespace vek::UtilityTab
