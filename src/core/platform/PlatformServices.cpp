/*
 * Keeps a raw pointer to the installed services and otherwise falls back to a built-in instance
 * that cancels every picker and opens nothing.
 */
#include "platform/PlatformServices.h"

namespace vek {

namespace {

// Nothing to show dialogs with: every question is answered as cancelled.
class NoPlatformServices final : public PlatformServices
{
public:
    QCoro::Task<QStringList> pickFiles(QString, QStringList, bool) override { co_return QStringList(); }
    QCoro::Task<QString> pickSaveFile(QString, QString, QStringList) override { co_return QString(); }
    bool openUrl(const QUrl &) override { return false; }
    bool openFile(const QString &) override { return false; }
    bool shareFile(const ShareRequest &) override { return false; }
};

PlatformServices *g_installed = nullptr;

} // namespace

PlatformServices &PlatformServices::instance()
{
    static NoPlatformServices none;
    // The fallback is a function-local static, so there is an object to call even before anything
    // is installed.
    return g_installed ? *g_installed : none;
}

void PlatformServices::setInstance(PlatformServices *services)
{
    g_installed = services;
}

} // namespace vek
