// Site reports ("/jobs/<id>/site-report"): one map per job, kept in its plain form.
//
// Like the real server, the stand-in takes the client's transport forms ("img_b64:" images and
// "activities_b64") and keeps and answers the plain ones. A job without a site report answers {}.

#include "StandinServer.h"

#include <stdexcept>

namespace vek::test {

// JobStateRoutes.cpp
Json decodeJobStateTransport(const Json &value);

namespace {

Json &reports(StandinServer &server)
{
    Json &all = server.data()["site_reports"];
    if (!all.is_object())
        all = Json::object();
    return all;
}

bool jobExists(StandinServer &server, std::int64_t id)
{
    const auto jobs = server.data().find("jobs");
    if (jobs == server.data().end())
        return true; // no jobs resource installed: every id counts
    for (const Json &job : *jobs) {
        if (job["id"].get<std::int64_t>() == id)
            return true;
    }
    return false;
}

void install(StandinServer &server)
{
    server.route("GET", "/jobs/(\\d+)/site-report", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        const std::int64_t id = match.captured(1).toLongLong();
        if (!jobExists(s, id))
            return StandinResponse::detail(QStringLiteral("Fant ikke jobben."), 404);
        const Json &all = reports(s);
        const auto it = all.find(std::to_string(id));
        return StandinResponse::json(it != all.end() ? *it : Json::object());
    });

    server.route("PUT", "/jobs/(\\d+)/site-report", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        const std::int64_t id = match.captured(1).toLongLong();
        if (!jobExists(s, id))
            return StandinResponse::detail(QStringLiteral("Fant ikke jobben."), 404);
        const Json body = request.json();
        if (!body.is_object())
            return StandinResponse::detail(QStringLiteral("Ugyldig rapport."), 422);
        Json plain;
        try {
            plain = decodeJobStateTransport(body);
        } catch (const std::runtime_error &) {
            return StandinResponse::detail(QStringLiteral("Ugyldig base64-innhold i rapporten."), 422);
        }
        reports(s)[std::to_string(id)] = plain;
        return StandinResponse::json(plain);
    });
}

const StandinRoutes::Registrar registrar("site_report", &install);

} // namespace
} // namespace vek::test
