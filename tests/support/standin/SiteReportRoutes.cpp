// Site reports ("/jobs/<id>/site-report"): one map per job, kept in its plain form.
//
// Like the real server, the stand-in takes the client's transport forms ("img_b64:" images and
// "activities_b64") and keeps and answers the plain ones. A job without a site report answers {}.

#include "DemoBytes.h"
#include "StandinServer.h"

#include <QImage>
#include <QColor>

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

// A small photo for the demo report: a generated picture encoded as JPEG, so that no binary file
// has to live in the repository.
std::string demoPhotoBase64(QColor sky, QColor ground)
{
    // Drawn pixel by pixel: the stand-in also runs in programs without a GUI application, where a
    // QPainter is not available.
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(sky);
    const auto box = [&image](int x0, int y0, int w, int h, QColor colour) {
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x)
                image.setPixelColor(x, y, colour);
        }
    };
    box(0, 150, 320, 90, ground);
    box(110, 80, 100, 90, QColor(0x9E, 0x9E, 0x9E)); // the transformer housing
    box(140, 100, 40, 24, QColor(0xFF, 0xC1, 0x07)); // its warning sign
    return imageBytes(image, "JPEG", 70).toBase64().toStdString();
}

// The demo job "Nytt trafo-anlegg" (id 1) has a site report under way: two activities with check
// points (one torque check), captions and embedded photos without a local file.
Json demoSiteReport()
{
    const std::string photo = demoPhotoBase64(QColor(0x87, 0xCE, 0xEB), QColor(0x5D, 0x8A, 0x3A));
    const std::string evening = demoPhotoBase64(QColor(0x3A, 0x4A, 0x6B), QColor(0x4E, 0x5B, 0x31));
    Json report = Json::object();
    report["job_name"] = "Nytt trafo-anlegg";
    report["date"] = "15.03.2026";
    report["serial_number"] = "TR-2026-0412";
    report["work_description"] = "Montering og idriftsettelse av ny nettstasjon 22/0,4 kV.";
    report["sign_image_path"] = "";
    report["sign_image_base64"] = photo;
    Json checks = Json::array();
    checks.push_back(Json{{"label", "Kontrollert for lekkasjer"}, {"moment_value", ""}, {"moment_text", ""}});
    checks.push_back(Json{{"label", "Etterstrammet til angitt moment"}, {"moment_value", "45"},
                          {"moment_text", "Kabelsko på lavspenningsskinne"}});
    Json first = Json::object();
    first["title"] = "Montering av transformator";
    first["description"] = "Transformator løftet på plass, jordet og koblet til høyspenningsfeltet.";
    first["deviation"] = "";
    first["image_paths"] = Json::array({nullptr, nullptr});
    first["image_base64"] = Json::array({photo, evening});
    first["image_descriptions"] = Json::array({"Transformator på plass", "Ferdig montert ved kveldstid"});
    first["selected_checks"] = std::move(checks);
    Json second = Json::object();
    second["title"] = "Kabelskjøting lavspent";
    second["description"] = "Fire kabler skjøtt og merket.";
    second["deviation"] = "Én kabelmerking manglet, ettermerket på stedet.";
    second["image_paths"] = Json::array({nullptr, nullptr});
    second["image_base64"] = Json::array({nullptr, nullptr});
    second["image_descriptions"] = Json::array({"", ""});
    second["selected_checks"] = Json::array({Json{{"label", "Kontrollert for synlige skader"}, {"moment_value", ""}, {"moment_text", ""}}});
    report["activities"] = Json::array({std::move(first), std::move(second)});
    return report;
}

void install(StandinServer &server)
{
    Json &all = reports(server);
    if (!all.contains("1"))
        all["1"] = demoSiteReport();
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
