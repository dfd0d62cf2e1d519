// The AI feature switch ("/ai/feature") and the AI text service ("/ai/improve-text").
// State: data()["ai"]["enabled"] (true at start).

#include "StandinServer.h"

namespace vek::test {

namespace {

void install(StandinServer &server)
{
    if (!server.data().contains("ai"))
        server.data()["ai"] = Json{{"enabled", true}};

    server.route("GET", "/ai/feature", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        return StandinResponse::json(Json{{"enabled", s.data()["ai"].value("enabled", false)}});
    });

    // The improved text: the sent text with a capital first letter and a closing full stop, under a
    // label as the real service likes to add one.
    server.route("POST", "/ai/improve-text", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        const Json body = request.json();
        if (!body.is_object() || !body.contains("text") || !body["text"].is_string())
            return StandinResponse::detail(QStringLiteral("Mangler tekst."), 422);
        QString text = json::toQString(body["text"].get<std::string>()).trimmed();
        if (!text.isEmpty()) {
            text[0] = text[0].toUpper();
            if (!text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?'))
                text += u'.';
        }
        return StandinResponse::json(Json{{"text", json::toStd(QStringLiteral("Forbedret tekst: ") + text)}});
    });
}

const StandinRoutes::Registrar registrar("ai", &install);

} // namespace
} // namespace vek::test
