// Hostile mode of the stand-in server: the texts of its answers carry markup, an entity and a very
// long word, as texts typed into the real server by anyone may.

#include "StandinServer.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace vek::test {

namespace {

// Keys whose texts the client reads as data rather than shows: left alone. Drawn signatures and
// sketches and encoded pictures are named exactly: the signatures' and documents' other texts (a
// signer's name) are shown.
bool isDataKey(std::string_view key)
{
    static const std::string_view exact[] = {
        "id", "email", "password", "token", "url", "status", "ui_status", "version", "type", "kind",
        "role", "color", "file_extension", "extension", "mime_type", "content_type", "likelihood",
        "consequence", "moment_value", "weight", "audience", "time", "date", "lbu", "lpg",
        "bu_code", "product_group", "target_lbu", "target_product_group", "division", "folder", "path",
        "signature_data", "signature_points", "lift_sketch_data", "lift_sketch_image_data",
    };
    for (std::string_view name : exact) {
        if (key == name)
            return true;
    }
    static const std::string_view suffixes[] = {"_id", "_ids", "_at", "_date", "_url", "_color", "_level",
                                                "_type", "_status", "Id", "At", "Level"};
    for (std::string_view suffix : suffixes) {
        if (key.size() > suffix.size() && key.ends_with(suffix))
            return true;
    }
    static const std::string_view parts[] = {"phone", "email", "password", "token", "base64", "bytes", "valid_"};
    for (std::string_view part : parts) {
        if (key.find(part) != std::string_view::npos)
            return true;
    }
    return key.starts_with('_');
}

// Values that are data whatever their key: dates and times, numbers, encoded bytes.
bool isDataValue(const QString &text)
{
    static const QRegularExpression dataLike(QStringLiteral(R"(^(\s*|[-+]?\d+([.,]\d+)?|\d{4}-\d{2}-\d{2}.*|\d{1,2}:\d{2}(:\d{2})?)$)"));
    return text.size() > 1000 || dataLike.match(text).hasMatch();
}

} // namespace

QString StandinServer::hostileSuffix(const QString &imageProbeUrl)
{
    static const QString word = QString(QStringLiteral("Langtord")).repeated(250); // 2,000 letters
    return QStringLiteral(" <img src=\"%1\"> <b>fet</b> &amp; ").arg(imageProbeUrl) + word;
}

QString StandinServer::hostileText(const QString &text, const QString &imageProbeUrl)
{
    if (text.contains(imageProbeUrl) || isDataValue(text))
        return text;
    // A file name keeps its extension at the end: the client tells documents apart by it.
    static const QRegularExpression extension(QStringLiteral(R"(\.[A-Za-z0-9]{2,5}$)"));
    const QRegularExpressionMatch match = extension.match(text);
    if (match.hasMatch())
        return text.left(match.capturedStart()) + hostileSuffix(imageProbeUrl) + match.captured();
    return text + hostileSuffix(imageProbeUrl);
}

void StandinServer::makeHostile(Json &value, const QString &imageProbeUrl, std::string_view key)
{
    if (value.is_string()) {
        if (!isDataKey(key))
            value = json::toStd(hostileText(QString::fromStdString(value.get<std::string>()), imageProbeUrl));
    } else if (value.is_array()) {
        for (Json &element : value)
            makeHostile(element, imageProbeUrl, key);
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!isDataKey(it.key()))
                makeHostile(it.value(), imageProbeUrl, it.key());
        }
    }
}

// Answers of every status: an error's `detail` is shown to the user as well.
void StandinServer::hostileAnswer(StandinResponse &response) const
{
    bool json = false;
    for (const auto &[name, value] : response.headers) {
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0 && value.contains("json"))
            json = true;
    }
    if (!json)
        return;
    Json body = Json::parse(response.body.toStdString(), nullptr, false);
    if (body.is_discarded())
        return;
    makeHostile(body, m_hostileProbe);
    response.body = json::compact(body);
}

ProbeListener::ProbeListener(QObject *parent)
    : QObject(parent), m_server(new QTcpServer(this))
{
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            ++m_connections;
            socket->abort();
            socket->deleteLater();
            emit reached();
        }
    });
}

QString ProbeListener::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/probe").arg(m_server->serverPort());
}

} // namespace vek::test
