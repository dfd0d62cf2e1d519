/*
 * Talks to the site-report access endpoints on its own, without the REST client. Each public
 * method fixes the session from its SessionBinding when it is called, then hands the method, path,
 * status and failure text to sendOnce, which gets that session's address and token, sends one
 * exchange and checks the status. Reads parse the body on the reader pool into a flag or a list of
 * rules. Saves fall back to the rule as sent when the answer yields no record; deletes and
 * accepted saves discard the body.
 */
#include "services/admin/SiteReportAccessApi.h"

#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"

#include "services/net/HttpExchange.h"
#include "services/saves/PendingSaves.h"
#include "platform/ReaderPool.h"

#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace vek {

namespace {

using namespace std::chrono_literals;

// Every request is bounded like the REST client's: a stalled server must not keep its caller busy.
constexpr std::chrono::milliseconds kTimeout = 30s;

// Sends one request on its own connection and gives back the body of an answer with the success
// status: exactly successStatus for a read, any 2xx for a write; any other status raises
// failureText. Answers without a status (connection failures) and answers over the cap raise the
// REST client's texts.
// The request goes under session (the client's SessionBinding): to its address with its token, and
// not at all once it has ended.
QCoro::Task<QByteArray> sendOnce(quint64 session, QByteArray method, QString path, std::optional<Json> body,
                                 int successStatus, QString failureText)
{
    SessionBinding::Credentials credentials;
    try {
        // An ended session surfaces as SiteReportAccessError carrying the ended-session text, so
        // callers of this client see its own error type rather than an ApiException.
        credentials = SessionBinding::credentialsOf(session);
    } catch (const SessionEndedException &ended) {
        throw SiteReportAccessError(ended.message());
    }
    const auto &token = credentials.token;
    // Session 0 gives no token, so a request made while nobody is signed in stops here before
    // anything is sent; an empty token is treated the same.
    if (!token || token->isEmpty())
        throw SiteReportAccessError(SiteReportAccessApi::notSignedInText());
    const QByteArray authorization = "Bearer " + token->toUtf8();

    // A live session uses the address it began at, and session 0 uses the current one. One
    // trailing slash is dropped so that "host/api/" plus "/rules" gives "host/api/rules" and not a
    // double slash.
    QString address = credentials.baseUrl.value_or(QString());
    if (address.endsWith(u'/'))
        address.chop(1);
    address += path;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        throw std::invalid_argument("Serveradressen mangler et vertsnavn.");
    ApiClient::requireServerAddress(url);

    QNetworkRequest request = net::newRequest(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Authorization", authorization);

    net::Exchange what;
    what.method = method;
    what.body = body ? json::compact(*body) : QByteArray();
    what.timeout = kTimeout;
    // Any method other than GET counts as a write: it is flagged on the exchange and passed to
    // PendingSaves::checkWriteHeld before sending, so whatever that check raises stops the
    // request.
    const bool isWrite = method != "GET";
    what.write = isWrite;
    if (isWrite)
        PendingSaves::instance().checkWriteHeld(method, path);
    std::optional<net::RawAnswer> answer;
    QString failure;
    // Only ApiException is caught, and its message becomes the error text; any other exception
    // from the exchange passes through unchanged, so answer is empty only after this catch.
    try {
        answer = co_await net::exchange(net::newHttpClient(), std::move(request), std::move(what));
    } catch (const ApiException &error) {
        failure = error.message();
    }
    if (!answer)
        throw SiteReportAccessError(failure);
    // A read must match successStatus exactly, so a GET answered with 204 fails. A write accepts
    // 200 to 299 whatever successStatus says, so the 201 and 204 passed for create and delete are
    // not enforced.
    const bool ok = isWrite ? answer->status >= 200 && answer->status <= 299 : answer->status == successStatus;
    if (!ok)
        throw SiteReportAccessError(failureText);
    co_return answer->body;
}

// QStringDecoder replaces bad bytes instead of stopping, so hasError is what turns them into
// FormatError before the text is parsed.
Json decodeBody(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        throw FormatError("Invalid UTF-8 byte in the answer");
    return json::parse(text.toUtf8());
}

// Carries no id: saveRule adds one only when it falls back to this body.
Json ruleBody(const QString &buCode, const QString &productGroup, std::int64_t sortOrder, bool isActive)
{
    return Json{
        {"bu_code", json::toStd(buCode)},
        {"product_group", json::toStd(productGroup)},
        {"sort_order", sortOrder},
        {"is_active", isActive},
    };
}

// Every answer is read on the reader pool, never on the window's thread.
QCoro::Task<bool> hasAccess(quint64 session)
{
    const QByteArray bytes = co_await sendOnce(session, "GET", QStringLiteral("/site-report-access"), std::nullopt, 200,
                                               QStringLiteral("Kunne ikke hente anleggsrapport-tilgang"));
    // The lambda copies bytes, so the buffer it reads on the pool does not depend on this
    // coroutine's frame.
    QCoro::Task<bool> reading = awaitOnReaderPool([bytes] { return json::readBool(decodeBody(bytes), "enabled", false); });
    co_return co_await std::move(reading);
}

QCoro::Task<QList<SiteReportAccessRule>> rules(quint64 session)
{
    const QByteArray bytes = co_await sendOnce(session, "GET", QStringLiteral("/admin/site-report-access"), std::nullopt, 200,
                                               QStringLiteral("Kunne ikke hente anleggsrapport-regler"));
    QCoro::Task<QList<SiteReportAccessRule>> reading = awaitOnReaderPool([bytes] {
        const Json answer = decodeBody(bytes);
        // The whole answer is checked before any entry is converted: a non-array, or one
        // non-object entry, fails the read with no partial list.
        json::requireArray(answer, "site report access rules");
        for (const Json &entry : answer)
            json::requireObject(entry, "site report access rule");
        QList<SiteReportAccessRule> result;
        for (const Json &entry : answer)
            result.append(SiteReportAccessRule::fromJson(entry));
        return result;
    });
    co_return co_await std::move(reading);
}

// The rule the answer carries; the rule as sent when the answer carries none (any 2xx is a
// success).
QCoro::Task<SiteReportAccessRule> saveRule(quint64 session, QByteArray method, QString path, Json body, std::int64_t id,
                                           int successStatus, QString failureText)
{
    const QByteArray bytes = co_await sendOnce(session, method, path, body, successStatus, failureText);
    // A body that is not UTF-8 or not JSON, an empty one included, becomes nullopt instead of
    // failing the save, and recordOf decides from that whether a rule comes back.
    QCoro::Task<std::optional<SiteReportAccessRule>> reading = awaitOnReaderPool([bytes] {
        std::optional<Json> answer;
        try {
            answer = decodeBody(bytes);
        } catch (const nlohmann::json::exception &) {
        } catch (const FormatError &) {
        }
        return ApiClient::recordOf<SiteReportAccessRule>(answer);
    });
    const std::optional<SiteReportAccessRule> rule = co_await std::move(reading);
    if (rule)
        co_return *rule;
    // Fallback id: createRule passes 0 and updateRule passes ruleId, so a created rule whose
    // answer had no record comes back with id 0.
    body["id"] = id;
    co_return SiteReportAccessRule::fromJson(body);
}

QCoro::Task<> sendRuleAccepted(quint64 session, QByteArray method, QString path, Json body, int successStatus, QString failureText)
{
    co_await sendOnce(session, method, path, std::move(body), successStatus, failureText);
}

QCoro::Task<> removeRule(quint64 session, QString path)
{
    // DELETE is a write in sendOnce, so any 2xx succeeds despite the 204 given here.
    co_await sendOnce(session, "DELETE", path, std::nullopt, 204, QStringLiteral("Kunne ikke slette anleggsrapport-regel"));
}

} // namespace

// Uses the current address in AuthSession, not a session's own address as sendOnce does.
QString SiteReportAccessApi::uri(const QString &path)
{
    QString base = AuthSession::baseUrl().value_or(QString());
    if (base.endsWith(u'/'))
        base.chop(1);
    return base + path;
}

QCoro::Task<bool> SiteReportAccessApi::fetchCurrentUserHasAccess() const
{
    // forRequest runs now, at the call and not when the task is awaited, so the request goes under
    // the session current when this method was called.
    return hasAccess(m_session.forRequest());
}

QCoro::Task<QList<SiteReportAccessRule>> SiteReportAccessApi::fetchRules() const
{
    return rules(m_session.forRequest());
}

QCoro::Task<SiteReportAccessRule> SiteReportAccessApi::createRule(QString buCode, QString productGroup,
                                                                  std::int64_t sortOrder, bool isActive) const
{
    // 201 is passed as the read status, but POST is a write, so any 2xx is accepted.
    return saveRule(m_session.forRequest(), "POST", QStringLiteral("/admin/site-report-access"),
                    ruleBody(buCode, productGroup, sortOrder, isActive), 0, 201,
                    QStringLiteral("Kunne ikke opprette anleggsrapport-regel"));
}

QCoro::Task<SiteReportAccessRule> SiteReportAccessApi::updateRule(std::int64_t ruleId, QString buCode,
                                                                  QString productGroup, std::int64_t sortOrder,
                                                                  bool isActive) const
{
    return saveRule(m_session.forRequest(), "PUT", QStringLiteral("/admin/site-report-access/%1").arg(ruleId),
                    ruleBody(buCode, productGroup, sortOrder, isActive), ruleId, 200,
                    QStringLiteral("Kunne ikke oppdatere anleggsrapport-regel"));
}

QCoro::Task<> SiteReportAccessApi::saveRuleAccepted(std::optional<std::int64_t> ruleId, QString buCode,
                                                     QString productGroup, std::int64_t sortOrder, bool isActive) const
{
    // No id means create (POST to the collection); an id means update (PUT to that rule's path).
    if (!ruleId)
        return sendRuleAccepted(m_session.forRequest(), "POST", QStringLiteral("/admin/site-report-access"),
                                ruleBody(buCode, productGroup, sortOrder, isActive), 201,
                                QStringLiteral("Kunne ikke opprette anleggsrapport-regel"));
    return sendRuleAccepted(m_session.forRequest(), "PUT", QStringLiteral("/admin/site-report-access/%1").arg(*ruleId),
                            ruleBody(buCode, productGroup, sortOrder, isActive), 200,
                            QStringLiteral("Kunne ikke oppdatere anleggsrapport-regel"));
}

QCoro::Task<> SiteReportAccessApi::deleteRule(std::int64_t ruleId) const
{
    return removeRule(m_session.forRequest(), QStringLiteral("/admin/site-report-access/%1").arg(ruleId));
}

} // namespace vek
