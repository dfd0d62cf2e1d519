#pragma once

#include "json/Json.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace vek {

// A job (a project at a site).
struct Job
{
    std::int64_t id = 0;
    QString title;
};

} // namespace vek

Q_DECLARE_METATYPE(vek::Job)
