#pragma once

// The state of the workbook card of the simple view: which sheet is shown, its figures and the
// table model of that sheet (only the chosen sheet is handed to the view).

#include "OfficePreviewModels.h"
#include "office/OfficePreview.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vek {

class ExcelWorkbookPreviewCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the simple view")
    Q_PROPERTY(QStringList sheetNames READ sheetNames CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE selectSheet NOTIFY selectedIndexChanged)
    Q_PROPERTY(QString sheetName READ sheetName NOTIFY selectedIndexChanged)
    Q_PROPERTY(QStringList chips READ chips NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool hasData READ hasData NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool truncated READ truncated NOTIFY selectedIndexChanged)
    Q_PROPERTY(vek::OfficeTableModel *table READ table CONSTANT)
public:
    explicit ExcelWorkbookPreviewCardState(office::ExcelPreviewData workbook, QObject *parent = nullptr);

    QStringList sheetNames() const;
    int selectedIndex() const { return m_selected; }
    // Shows that sheet; the view then moves both scroll directions back to the start.
    Q_INVOKABLE void selectSheet(int index);
    QString sheetName() const { return sheet().name; }
    // Name, "<n> rader", "<n> kolonner", "<n> ark".
    QStringList chips() const;
    // The sheet has rows with at least one column.
    bool hasData() const;
    // The reader cut this sheet to stay within memory.
    bool truncated() const { return sheet().truncated; }
    OfficeTableModel *table() const { return m_table; }

    const office::ExcelPreviewSheet &sheet() const;

signals:
    void selectedIndexChanged();

private:
    office::ExcelPreviewData m_workbook;
    int m_selected = 0;
    OfficeTableModel *m_table;
};

} // namespace vek
