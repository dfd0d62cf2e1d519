#pragma once

#include "json/Json.h"
#include "time/DateTime.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace vek {

// A useful link per BU code, product group and audience ("internal" or "guest").
struct UsefulLink
{
    std::int64_t id = 0;
    QString buCode;
    QString productGroup;
    QString audience = QStringLiteral("internal");
    QString title;
    QString url;
    std::int64_t sortOrder = 0;
    bool isActive = true;
    DateTime createdAt = DateTime::epochLocal();

    static UsefulLink fromJson(const Json &json);
    Json toJson() const;
};

} // namespace vek

Q_DECLARE_METATYPE(vek::UsefulLink)
