#include "VekGeneratorSavedState.h"

#include "platform/AppFolders.h"
#include "text/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <stdexcept>

namespace vek::generator {

namespace {
// The saved object holds ids and typed texts; anything far larger or deeper is not ours.
constexpr qint64 kMaxStateBytes = 8 * 1024 * 1024;
constexpr int kMaxStateDepth = 32;

// A folder name that stands for the server address: its letters, digits, "." and "-", everything
// else as "_".
QString serverFolderName(const QString &serverAddress)
{
    const QUrl url(text::trim(serverAddress));
    QString name = url.isValid() && !url.host().isEmpty()
        ? url.scheme() + u'_' + url.host() + u'_' + QString::number(url.port(url.scheme() == u"https" ? 443 : 80))
              + url.path()
        : text::trim(serverAddress);
    for (QChar &c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'.' && c != u'-')
            c = u'_';
    }
    return name.isEmpty() ? QStringLiteral("server") : name;
}
} // namespace

Json stateMap(const Json &value)
{
    return value.is_object() ? value : Json::object();
}

Json stateMap(const Json &object, const char *key)
{
    if (!object.is_object())
        return Json::object();
    const auto it = object.find(key);
    return it == object.end() ? Json::object() : stateMap(*it);
}

QString stateString(const Json &object, const char *key)
{
    return json::readAnyAsText(object, key);
}

std::optional<std::int64_t> stateInteger(const Json &value)
{
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (!value.is_string())
        return std::nullopt;
    bool ok = false;
    const qlonglong parsed = json::toQString(value.get<std::string>()).toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(parsed) : std::nullopt;
}

QString localGeneratorStateFile(const QString &serverAddress, std::int64_t userId)
{
    return QDir(AppFolders::support())
        .filePath(QStringLiteral("accounts/%1/%2/vek_generator_state.json").arg(serverFolderName(serverAddress)).arg(userId));
}

Json readLocalGeneratorState(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || QFileInfo(path).size() > kMaxStateBytes
        || !file.open(QIODevice::ReadOnly))
        return Json::object();
    const QByteArray bytes = file.read(kMaxStateBytes + 1);
    if (bytes.size() > kMaxStateBytes)
        return Json::object();
    try {
        const Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(),
                                        [](int depth, Json::parse_event_t, Json &) {
                                            if (depth > kMaxStateDepth)
                                                throw std::runtime_error("too deep");
                                            return true;
                                        });
        return stateMap(parsed);
    } catch (...) {
        return Json::object();
    }
}

void writeLocalGeneratorState(const QString &path, const Json &state)
{
    if (path.isEmpty())
        throw std::runtime_error("no account");
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make the folder");
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray bytes = json::compact(state);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

QList<SavedAbraSelection> savedAbraSelections(const Json &documentAbras, const QString &documentKey)
{
    QList<SavedAbraSelection> out;
    const std::string key = json::toStd(documentKey);
    if (!documentAbras.is_object() || !documentAbras.contains(key) || !documentAbras[key].is_array())
        return out;
    for (const Json &element : documentAbras[key]) {
        const Json entry = stateMap(element);
        const auto id = entry.contains("id") ? stateInteger(entry["id"]) : std::nullopt;
        if (!id)
            continue;
        SavedAbraSelection selection{*id, {}};
        const auto ids = entry.find("selected_item_ids");
        if (ids != entry.end() && ids->is_array()) {
            for (const Json &value : *ids) {
                const auto itemId = stateInteger(value);
                if (itemId && !selection.selectedItemIds.contains(*itemId))
                    selection.selectedItemIds.append(*itemId);
            }
        }
        out.append(selection);
    }
    return out;
}

bool defaultMayReplace(const QString &current, const QString &tableDefault)
{
    const QString now = text::trim(current);
    const QString standard = text::trim(tableDefault);
    return now.isEmpty() || (!standard.isEmpty() && now == standard);
}

} // namespace vek::generator
