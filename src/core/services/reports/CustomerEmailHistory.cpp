/*
 * Keeps customer e-mail addresses in a JSON file in the settings folder, as {"emails": [...]}.
 * Each operation loads the file anew. load keeps only valid, distinct addresses, at most
 * kMaxEntries of them. rememberAll puts new valid addresses in front of the loaded list, and
 * forget removes one; both write the whole list back through save. Addresses are compared trimmed
 * and lower-cased.
 */
#include "services/reports/CustomerEmailHistory.h"

#include "config/SettingsFolder.h"
#include "json/Json.h"
#include "text/Text.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <stdexcept>

namespace vek {

namespace {

QString normalized(const QString &address)
{
    return text::trim(address).toLower();
}

void save(const QStringList &addresses)
{
    const QString folder = settingsFolder();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("Cannot create the folder " + folder.toStdString());
    Json list = Json::array();
    for (const QString &address : addresses)
        list.push_back(json::toStd(address));
    const QByteArray bytes = json::compact(Json{{"emails", std::move(list)}});

    // QSaveFile replaces the file only on commit, so a failed write leaves the earlier list in
    // place.
    QSaveFile file(CustomerEmailHistory::filePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("Cannot write " + file.fileName().toStdString() + ": "
                                 + file.errorString().toStdString());
}

} // namespace

QString CustomerEmailHistory::filePath()
{
    return QDir(settingsFolder()).filePath(QStringLiteral("customer_email_history.json"));
}

bool CustomerEmailHistory::isValidEmail(const QString &address)
{
    // ^[^@\s]+@[^@\s]+\.[^@\s]+$ with the white space of the ECMAScript class spelled out, and an
    // end that does not match before a final line break.
    static const QString notSpaceOrAt = QStringLiteral(
        "[^@\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]");
    static const QRegularExpression pattern(QStringLiteral("\\A%1+@%1+\\.%1+\\z").arg(notSpaceOrAt));
    return pattern.match(address).hasMatch();
}

QStringList CustomerEmailHistory::deduplicate(const QStringList &addresses)
{
    QStringList result;
    for (const QString &entry : addresses) {
        const QString address = normalized(entry);
        if (address.isEmpty() || result.contains(address))
            continue;
        result.append(address);
    }
    return result;
}

QStringList CustomerEmailHistory::load()
{
    try {
        QFile file(filePath());
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            return {};
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(file.readAll());
        // Bytes that are not valid UTF-8 count as a broken file and give an empty list.
        if (decoder.hasError())
            return {};
        const auto document = json::tryParse(text.toUtf8());
        if (!document || !document->is_object())
            return {};
        QStringList valid;
        for (const Json &entry : json::readArray(*document, "emails")) {
            // A null entry turns into the text "null", which fails the check and is dropped like
            // any other invalid entry.
            const QString address = normalized(json::anyAsText(entry, QStringLiteral("null")));
            if (isValidEmail(address))
                valid.append(address);
        }
        return deduplicate(valid).mid(0, kMaxEntries);
    } catch (...) {
        return {};
    }
}

QStringList CustomerEmailHistory::rememberAll(const QStringList &addresses)
{
    QStringList kept;
    for (const QString &entry : addresses) {
        const QString address = normalized(entry);
        if (isValidEmail(address))
            kept.append(address);
    }
    // Without a valid address nothing is saved, and the file is left as it is.
    if (kept.isEmpty())
        return load();
    QStringList combined;
    // Reversed so that the last given is newest: given [x, y], the list becomes [y, x, loaded...].
    // deduplicate keeps first occurrences, so an address already stored moves to the front.
    for (auto it = kept.crbegin(); it != kept.crend(); ++it)
        combined.append(*it);
    combined += load();
    const QStringList result = deduplicate(combined).mid(0, kMaxEntries);
    save(result);
    return result;
}

QStringList CustomerEmailHistory::forget(const QString &address)
{
    const QString target = normalized(address);
    QStringList result;
    for (const QString &entry : load()) {
        if (entry.toLower() != target)
            result.append(entry);
    }
    // Saved even when the address was not in the list.
    save(result);
    return result;
}

} // namespace vek
