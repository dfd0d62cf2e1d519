/*
 * Keeps one OfflineFlag per job id in a process-wide map: a flag is made false on its first lookup
 * and parented to an owner that is never freed. setOffline goes through the same lookup, so
 * setting a job's flag before anyone listens still creates it.
 */
#include "OfflineHeaderStateBus.h"

#include <QQmlEngine>

namespace vek {

void OfflineFlag::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged(value);
}

namespace {
// The flags' owner; never destroyed while the program runs.
QObject &flagOwner()
{
    static auto *owner = new QObject;
    return *owner;
}
QHash<std::int64_t, OfflineFlag *> &notifiers()
{
    static QHash<std::int64_t, OfflineFlag *> map;
    return map;
}
} // namespace

OfflineHeaderStateBus::OfflineHeaderStateBus(QObject *parent) : QObject(parent) {}

OfflineFlag *OfflineHeaderStateBus::notifierFor(std::int64_t jobId)
{
    auto &map = notifiers();
    if (auto it = map.constFind(jobId); it != map.constEnd())
        return *it;
    auto *flag = new OfflineFlag(&flagOwner());
    // The engine must never collect a flag handed to QML through flagFor, because the map would
    // then hold a dangling pointer.
    QQmlEngine::setObjectOwnership(flag, QQmlEngine::CppOwnership);
    map.insert(jobId, flag);
    return flag;
}

void OfflineHeaderStateBus::setOffline(std::int64_t jobId, bool value)
{
    notifierFor(jobId)->setValue(value);
}

} // namespace vek
