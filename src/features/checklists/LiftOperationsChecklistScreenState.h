#pragma once

#include "ChecklistFormState.h"
#include "LiftSketch.h"

#include <QCoroTask>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace vek {

// Lift operations: four check points, the lift's description, weight and lifting points, a sketch
// (strokes from the sketch editor, a background picture, or both), issuer, crane operator, an
// optional LFS and the validity times. Approval needs every part but the LFS, a sketch included.
class LiftOperationsChecklistScreenState : public ChecklistFormState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant sketch READ sketch NOTIFY sketchChanged)
    Q_PROPERTY(QString sketchImage READ sketchImage NOTIFY sketchChanged)
    Q_PROPERTY(bool hasSketch READ hasSketch NOTIFY sketchChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit LiftOperationsChecklistScreenState(QObject *parent = nullptr) : ChecklistFormState(parent) {}
    static const QStringList &questions();
    static QString unreadableFileText();
    static QString notAPictureText();
    // Where the sketch editor page lives.
    static QUrl editorPage();

    QVariant sketch() const { return QVariant::fromValue(m_sketch); }
    const sketch::SketchList &sketchItems() const { return m_sketch; }
    QString sketchImage() const { return m_sketchImage.value_or(QString()); }
    const std::optional<QString> &sketchImageData() const { return m_sketchImage; }
    // Strokes, or a background picture (even one that does not decode).
    bool hasSketch() const;
    // The editor or the picker is open.
    bool busy() const { return m_busy; }

    // "Åpne skisse" / "Se skisse": the editor, read-only once approved; its list replaces the sketch.
    Q_INVOKABLE void openSketchEditor();
    // "Last inn bilde": a picture file becomes the background (strokes stay).
    Q_INVOKABLE void pickSketchImage();
    // "Tøm skisse": strokes and picture go at once.
    Q_INVOKABLE void clearSketch();
    // The three sketch buttons' places (QRectF) in a row of that width.
    Q_INVOKABLE QVariantList sketchButtonRects(qreal width, qreal loadWidth, qreal clearWidth, qreal height) const;

    QCoro::Task<> runOpenSketchEditor();
    QCoro::Task<> runPickSketchImage();

signals:
    void sketchChanged();
    void busyChanged();

protected:
    QStringList pointTexts() const override { return questions(); }
    QString defaultDisplayName() const override { return QStringLiteral("Løfteoperasjoner - 1"); }
    std::optional<ChecklistArgsBase> argsOf(const QVariant &argument) const override
    {
        return checklists::argsOf<LiftOperationsChecklistArgs>(argument);
    }
    bool approvalHolds() const override;
    std::vector<const char *> textKeys() const override
    {
        return {"lift_description", "weight", "lifting_points", "issued_by", "lfs", "crane_operator"};
    }
    void readEntry(const Json &entry, const Json &extraFields) override;
    void completeResult(Json &result) const override;

private:
    void setBusy(bool busy);
    void setSketch(sketch::SketchList items, std::optional<QString> image);

    sketch::SketchList m_sketch;
    std::optional<QString> m_sketchImage;
    bool m_busy = false;
};

} // namespace vek
