/*
 * Holds the sketch editor's state from the page's argument to its closing. start copies the list,
 * pen, eraser, picture and editability from a LiftSketchEditorArgs, setPoints takes the pad's list
 * after each gesture, and the selectors set the pen for later strokes. Every change is refused
 * when the editor is read-only, and each one emits one of the three signals that the QML
 * properties hang on. saveAndClose pops the navigator and hands the list back as the result.
 */
#include "LiftSketchEditorScreenState.h"

#include "Navigator.h"

namespace vek {

LiftSketchEditorScreenState::LiftSketchEditorScreenState(QObject *parent)
    : QObject(parent)
{
}

const QList<QRgb> &LiftSketchEditorScreenState::colors()
{
    // The first entry equals sketch::defaultColor, so an editor opened with the default colour
    // shows chip 0 as chosen.
    static const QList<QRgb> values = {0xFFD6FFF7u, 0xFF7CEBDEu, 0xFFFFD166u, 0xFFFF7A90u, 0xFF8FB8FFu, 0xFF4A5563u};
    return values;
}

const QList<double> &LiftSketchEditorScreenState::widths()
{
    static const QList<double> values = {2.5, 4, 6, 9};
    return values;
}

bool LiftSketchEditorScreenState::hasSketch() const
{
    // A background picture alone counts, so "Bruk skisse" can close with no strokes drawn.
    return sketch::hasSample(m_points) || m_picture.has_value();
}

int LiftSketchEditorScreenState::selectedColorIndex() const
{
    // indexOf gives -1 when the colour from the arguments is none of the offered ones.
    return int(colors().indexOf(m_color));
}

int LiftSketchEditorScreenState::selectedWidthIndex() const
{
    // Exactly equal: the starting 3.5 matches no chip.
    return int(widths().indexOf(m_width));
}

QVariantList LiftSketchEditorScreenState::colorOptions() const
{
    QVariantList out;
    for (QRgb color : colors())
        out.append(QColor::fromRgba(color));
    return out;
}

QVariantList LiftSketchEditorScreenState::widthOptions() const
{
    QVariantList out;
    for (double width : widths())
        out.append(width);
    return out;
}

void LiftSketchEditorScreenState::start(const QVariant &argument)
{
    if (m_loaded)
        return;
    m_loaded = true;
    // An argument of any other type keeps the defaults (editable, no strokes, no picture), yet the
    // editor is still marked loaded and signals.
    if (argument.canConvert<LiftSketchEditorArgs>()) {
        const LiftSketchEditorArgs args = argument.value<LiftSketchEditorArgs>();
        m_points = args.samples;
        m_editable = args.editable;
        m_color = args.color;
        m_width = args.strokeWidth;
        m_eraser = args.eraser;
        m_picture = args.picture;
    }
    emit loadedChanged();
    emit pointsChanged();
    emit toolsChanged();
}

void LiftSketchEditorScreenState::setPoints(const QVariant &samples)
{
    if (!m_editable)
        return;
    // A variant that holds no SketchList yields an empty list, which removes every stroke.
    m_points = samples.value<sketch::SketchList>();
    emit pointsChanged();
}

void LiftSketchEditorScreenState::selectColor(int index)
{
    if (!m_editable || index < 0 || index >= colors().size())
        return;
    m_color = colors().at(index);
    m_eraser = false;
    emit toolsChanged();
}

void LiftSketchEditorScreenState::selectWidth(int index)
{
    if (!m_editable || index < 0 || index >= widths().size())
        return;
    m_width = widths().at(index);
    m_eraser = false;
    emit toolsChanged();
}

void LiftSketchEditorScreenState::toggleEraser()
{
    if (!m_editable)
        return;
    m_eraser = !m_eraser;
    emit toolsChanged();
}

void LiftSketchEditorScreenState::clear()
{
    if (!m_editable)
        return;
    m_points = {};
    emit pointsChanged();
}

void LiftSketchEditorScreenState::saveAndClose()
{
    // Read-only, "Lukk" always closes; editable, "Bruk skisse" needs something to hand back.
    if (m_closing || (m_editable && !hasSketch()))
        return;
    // Set before popping and never reset, so a second tap while the screen leaves does not pop
    // twice.
    m_closing = true;
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop(QVariant::fromValue(m_points));
}

} // namespace vek
