/*
 * Reads course certificate records from server JSON. decodeCourseText repairs mis-decoded
 * Norwegian letters in the name and filename fields, and a missing creation time becomes the time
 * of reading.
 */
#include "models/UserCourse.h"

#include "text/Text.h"

#include <array>
#include <utility>

namespace vek {

QString decodeCourseText(const QString &value)
{
    // There are twelve pairs, each replaced at every occurrence in table order, so a later pair
    // sees text that earlier pairs have already changed.
    static const std::array<std::pair<QString, QString>, 12> repairs = {{
        {QString::fromUtf16(u"\u00C3\u00A6"), QString::fromUtf16(u"æ")},
        {QString::fromUtf16(u"\u00C3\u00B8"), QString::fromUtf16(u"ø")},
        {QString::fromUtf16(u"\u00C3\u00A5"), QString::fromUtf16(u"å")},
        {QString::fromUtf16(u"\u00C3\u0086"), QString::fromUtf16(u"Æ")},
        {QString::fromUtf16(u"\u00C3\u0098"), QString::fromUtf16(u"Ø")},
        {QString::fromUtf16(u"\u00C3\u0085"), QString::fromUtf16(u"Å")},
        {QString::fromUtf16(u"\u00C3\u0192\u00C2\u00A6"), QString::fromUtf16(u"æ")},
        {QString::fromUtf16(u"\u00C3\u0192\u00C2\u00B8"), QString::fromUtf16(u"ø")},
        {QString::fromUtf16(u"\u00C3\u0192\u00C2\u00A5"), QString::fromUtf16(u"å")},
        {QString::fromUtf16(u"\u00C3\u0192\u00E2\u20AC\u00A0"), QString::fromUtf16(u"Æ")},
        {QString::fromUtf16(u"\u00C3\u0192\u02DC\u0153"), QString::fromUtf16(u"Ø")},
        {QString::fromUtf16(u"\u00C3\u0192\u00E2\u20AC\u00A6"), QString::fromUtf16(u"Å")},
    }};
    QString result = value;
    for (const auto &[from, to] : repairs)
        result.replace(from, to);
    // The result is trimmed only after repair, so callers may pass untrimmed text.
    return text::trim(result);
}

UserCourse UserCourse::fromJson(const Json &json)
{
    json::requireObject(json, "course");
    UserCourse course;
    // A missing id gives 0.
    course.id = json::readIntCut(json, "id", 0);
    course.userName = decodeCourseText(text::trim(json::readString(json, "user_name")));
    course.courseName = decodeCourseText(text::trim(json::readString(json, "course_name")));
    course.filename = decodeCourseText(text::trim(json::readString(json, "filename")));
    // The content type is only trimmed, not repaired.
    course.contentType = text::trim(json::readString(json, "content_type"));
    const auto created = json::readOptionalString(json, "created_at");
    const auto parsed = created ? DateTime::parseIso(*created) : std::nullopt;
    // A missing or unparseable created_at falls back to the current time, so two reads of the same
    // record can give different times.
    course.createdAt = parsed ? *parsed : DateTime::nowLocal();
    // Read for its kind only.
    (void)json::readOptionalDouble(json, "user_id");
    return course;
}

} // namespace vek
