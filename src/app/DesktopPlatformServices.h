#pragma once

#include "platform/PlatformServices.h"

namespace vek {

// The desktop's own file dialogs (non-blocking: the dialog's answer resumes the caller) and
// QDesktopServices for handing URLs and files on. The desktop has no share sheet: sharing shows the
// file in the system's file manager, from where it can be attached or sent on.
class DesktopPlatformServices final : public PlatformServices
{
public:
    QCoro::Task<QStringList> pickFiles(QString title, QStringList nameFilters, bool multiple) override;
    QCoro::Task<QString> pickSaveFile(QString title, QString suggestedName, QStringList nameFilters) override;
    bool openUrl(const QUrl &url) override;
    bool openFile(const QString &path) override;
    bool shareFile(const ShareRequest &request) override;
};

} // namespace vek
