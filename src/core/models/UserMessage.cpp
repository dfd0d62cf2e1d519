/*
 * Reads user messages and their links from server JSON. It also writes a link in the form the
 * server takes for new messages, with the address present only in encoded form.
 */
#include "models/UserMessage.h"

#include "text/Text.h"

namespace vek {

UserMessageLink UserMessageLink::fromJson(const Json &json)
{
    json::requireObject(json, "message link");
    UserMessageLink link;
    link.title = json::readString(json, "title");
    link.url = json::readString(json, "url");
    return link;
}

Json UserMessageLink::toJson() const
{
    // The title goes out as given, while the address is written empty under "url" and
    // base64url-encoded from its UTF-8 bytes under "encoded_url".
    return Json{
        {"title", json::toStd(title)},
        {"url", ""},
        {"encoded_url", json::toStd(text::base64UrlEncode(url.toUtf8()))},
    };
}

UserMessage UserMessage::fromJson(const Json &json)
{
    json::requireObject(json, "message");
    UserMessage message;
    message.id = json::readInt(json, "id");
    message.title = json::readString(json, "title");
    message.body = json::readString(json, "body");
    message.linkTitle = json::readString(json, "link_title");
    message.linkUrl = json::readString(json, "link_url");
    message.targetLbu = json::readString(json, "target_lbu");
    message.targetProductGroup = json::readString(json, "target_product_group");
    message.createdByName = json::readString(json, "created_by_name");
    // Any value is read as text; what does not parse as a time is the start of the epoch.
    const QString created = json::readAnyAsText(json, "created_at");
    message.createdAt = DateTime::parseIso(created).value_or(DateTime::epochLocal());
    message.isRead = json::readBool(json, "is_read");

    // Read for their kind only.
    json::readOptionalBool(json, "admin_only");
    // Only an array value is walked, and only its object entries are passed to
    // UserMessageLink::fromJson, whose result is dropped. A link that reader rejects makes the
    // whole message read fail.
    const auto links = json.find("message_links");
    if (links != json.end() && links->is_array()) {
        for (const Json &entry : *links) {
            if (entry.is_object())
                UserMessageLink::fromJson(entry);
        }
    }
    return message;
}

} // namespace vek
