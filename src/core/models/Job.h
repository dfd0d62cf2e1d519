#pragma once

#include "json/Json.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace vek {

// A job (a project at a site) as the server lists it. Read strictly: a text field takes only a
// JSON string, a flag only a JSON boolean and "id" only a JSON integer; null or absent gives the
// default ("id" is required); anything else throws JsonTypeError.
struct Job
{
    std::int64_t id = 0;
    QString title;
    QString customer;
    QString projectNumber;
    QString location;
    QString scheduledDate;  // a date as the server writes it
    QString createdByName;
    QString lbu;
    QString productGroup;
    QString year;           // text, not a number
    QString lastModifiedAt; // a timestamp as the server writes it
    bool isShared = false;
    bool isInvited = false;
    bool isArchived = false;
    bool canEdit = false;
    bool canDelete = false;
    bool canShare = false;
    bool canArchive = false;

    static Job fromJson(const Json &json);
    // The 18 keys in declaration order.
    Json toJson() const;
    // The non-empty ones of project number, location and customer joined by " | ".
    QString subtitleParts() const;
};

} // namespace vek

Q_DECLARE_METATYPE(vek::Job)
