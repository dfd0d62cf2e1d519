#pragma once

#include "platform/PlatformServices.h"

namespace vek {

// The desktop's own file dialogs (non-blocking: the dialog's answer resumes the caller) and
// QDesktopServices for handing URLs and files on.
class DesktopPlatformServices final : public PlatformServices
{
public:
    QCoro::Task<QStringList> pickFiles(QString title, QStringList nameFilters, bool multiple) override;
    QCoro::Task<QString> pickSaveFile(QString title, QString suggestedName, QStringList nameFilters) override;
    bool openUrl(const QUrl &url) override;
    bool openFile(const QString &path) override;
};

} // namespace vek
