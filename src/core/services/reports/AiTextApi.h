#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

namespace vek {

class ApiClient;

// The client of the server's AI text service.
class AiTextApi
{
public:
    static constexpr std::chrono::milliseconds kImproveTimeout{130'000};

    AiTextApi();
    explicit AiTextApi(std::shared_ptr<ApiClient> api);

    // POST "/ai/improve-text" {"text", "context"}; the answer's "text" in text form ("" when absent
    // or null).
    QCoro::Task<QString> improveText(QString contextLabel, QString text) const;

private:
    static QCoro::Task<QString> run(std::shared_ptr<ApiClient> api, QString contextLabel, QString text);
    std::shared_ptr<ApiClient> m_api;
};

} // namespace vek
