#pragma once

#include "models/Job.h"
#include "models/SoloWorkSession.h"

#include "KeyedListModel.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace vek {

// The job cards of a list: per row the texts a card shows and whether it has the "Offline" chip, a
// solo-work banner (with its status pill) and the "Forlat" button.
class JobCardModel : public StableRowsModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the job list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        JobIdRole = Qt::UserRole + 1,
        TitleRole,
        CustomerRole,
        ProjectNumberRole,
        ScheduledDateRole,
        CreatorRole,
        OfflineRole,
        HasSessionRole,
        CheckInTextRole,
        OverdueRole,
        CanLeaveRole,
    };

    struct Row
    {
        Job job;
        bool offline = false;
        std::optional<SoloWorkSession> session;
    };

    explicit JobCardModel(QObject *parent = nullptr);

    // Applies the rows by job id (a card that stays keeps its delegate). Leaving is offered only where allowLeave is set and the job is invited.
    void setRows(QList<Row> rows, bool allowLeave);
    // The signed-in user's full name, shown for jobs without a creator name.
    void setFallbackCreator(const QString &name);

    int count() const { return int(m_rows.size()); }
    const Row *rowAt(int index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<Row> m_rows;
    bool m_allowLeave = true;
    QString m_fallbackCreator;
};

} // namespace vek
