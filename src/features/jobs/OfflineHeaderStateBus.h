#pragma once

#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace vek {

// One job's "held offline on this device" flag; tells its listeners only when the value changes.
class OfflineFlag : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Taken from OfflineHeaderStateBus")
    Q_PROPERTY(bool value READ value NOTIFY valueChanged)
public:
    using QObject::QObject;
    bool value() const { return m_value; }
    void setValue(bool value);
signals:
    void valueChanged(bool value);

private:
    bool m_value = false;
};

// The process-wide per-job offline flags that the job detail page's header, its bottom bar and its
// offline section share. Flags are made on demand (false) and live as long as the program, so a
// job's page opened again shows the last known value at once.
class OfflineHeaderStateBus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit OfflineHeaderStateBus(QObject *parent = nullptr);

    static OfflineFlag *notifierFor(std::int64_t jobId);
    static void setOffline(std::int64_t jobId, bool value);

    // For QML: the job's flag object (owned by the bus), bind to its value.
    Q_INVOKABLE vek::OfflineFlag *flagFor(qint64 jobId) const { return notifierFor(jobId); }
};

} // namespace vek
