#pragma once

// The lift sketch of a lift-operations checklist: freehand strokes recorded as samples, with
// breaks (std::nullopt) between strokes; its stored text ("draw2:" and JSON, older "draw:" signature
// lists read too); the background picture's data URL; the painting of strokes at their own
// coordinates or fitted into a box; and the drawing pad's rules (interpolation, eraser, clamping).

#include "json/Json.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtGui/qrgb.h>

#include <optional>

class QIODevice;
class QPainter;

namespace vek::sketch {

// Opaque light mint: the colour of the editor's first stroke and of every stored point without one.
inline constexpr QRgb defaultColor = 0xFFD6FFF7u;
inline constexpr double defaultWidth = 3.5;

struct SketchSample
{
    QPointF position;
    QRgb color = defaultColor;
    double width = defaultWidth;
    // The eraser state when the sample was recorded; kept, never used for painting.
    bool erase = false;

    // x, y, the colour's ARGB value in decimal, width and erase joined by ",".
    QString signature() const;
    Json toJson() const;
    friend bool operator==(const SketchSample &, const SketchSample &) = default;
};

// A sample or a stroke break.
using SketchItem = std::optional<SketchSample>;
using SketchList = QList<SketchItem>;

// The stored text of a sketch: "draw2:" followed by the JSON array (null for a break).
QString encodeSketch(const SketchList &items);
// The sketch of a stored value of any kind; empty when it cannot be read.
SketchList restoreSketch(const Json &stored);
// One element of the stored array: a sample or a break. Throws JsonTypeError when x, y or width
// holds something other than a number.
SketchItem decodeSketchSample(const Json &element);
// A stored colour: an integer (its low 32 bits as ARGB) or a hexadecimal text ("#D6FFF7" is RGB,
// made opaque; more than six digits are ARGB); none for anything else.
std::optional<QRgb> parseColor(const Json &value);
// The items' signatures ("|" for a break) joined by ";".
QString signatureOf(const SketchList &items);
// The same lists as signatureOf tells them apart, compared without building the texts.
bool sameSketch(const SketchList &a, const SketchList &b);
// True when at least one item is a sample.
bool hasSample(const SketchList &items);

// The stored picture: a text with non-blank content, unchanged; otherwise none.
std::optional<QString> restoreSketchImage(const Json &stored);
// The bytes of a data URL (or of bare Base64): the part after the last ","; none when blank or no
// valid Base64.
std::optional<QByteArray> decodeDataImage(const std::optional<QString> &dataUrl);
// "data:<type>;base64,<bytes>".
QString dataUrlOf(const QString &mimeType, const QByteArray &bytes);

// The longest side of a stored sketch picture, and its JPEG quality.
inline constexpr int maxPictureSide = 1800;
inline constexpr int pictureQuality = 70;
// A picked file made ready to be stored: decoded (upright by its orientation tag), scaled down to
// fit 1800 by 1800, laid on white where it is transparent and encoded as JPEG at quality 70; none
// when the bytes are no picture.
std::optional<QByteArray> preparePicture(const QByteArray &fileBytes);
// The same, read from an open device (a picked file is not read whole first).
std::optional<QByteArray> preparePicture(QIODevice *file);

// Paints the strokes: each in its first sample's colour and width, a single sample as a dot, more
// as a path through the midpoints; fitted scales the whole sketch into the canvas (12 clear on
// every side) and draws nothing outside it.
void paintSketch(QPainter &painter, const SketchList &items, const QSizeF &canvas, bool fitted);
// Paints a sketch at its own coordinates as paintSketch does, keeping its finished part as one
// picture: a repaint during a drag then draws only the stroke under way over that picture. The
// items before liveFrom must not change but by appending; after any other change, invalidate().
class StrokeCache
{
public:
    void paint(QPainter &painter, const SketchList &items, qsizetype liveFrom, const QSizeF &canvas);
    void invalidate() { m_count = -1; }

private:
    QImage m_image;
    qreal m_scale = 0;
    // How many leading items the picture holds; -1 when it holds nothing valid.
    qsizetype m_count = -1;
};

// Paints a picture scaled to fit entirely inside the canvas, centred.
void paintPictureFitted(QPainter &painter, const QImage &picture, const QSizeF &canvas);

// The eraser's reach for a stroke width: width x 2.2, held to 12 ... 32.
double eraserRadius(double strokeWidth);

// The pad's list and gesture rules, in the pad's own coordinates.
class SketchPadModel
{
public:
    SketchList items;
    // Zero until the pad has been laid out.
    QSizeF canvas{0, 0};
    QRgb color = defaultColor;
    double strokeWidth = defaultWidth;
    bool eraser = false;

    bool drawing() const { return m_drawing; }
    // Counts the changes of items other than appending (erasing), for painters that keep a copy.
    quint64 rewrites() const { return m_rewrites; }

    void startAt(QPointF p);
    void updateAt(QPointF p);
    // Ends the gesture (also when it is cancelled); a drawn stroke is closed by a break.
    void end();

    void addPoint(QPointF p);
    void appendInterpolatedPoints(QPointF a, QPointF b);
    void eraseAt(QPointF p);
    void eraseInterpolated(QPointF a, QPointF b);
    QPointF clampToCanvas(QPointF p) const;

    // Samples added in one move, and erase steps less one, at most.
    static constexpr int maxSteps = 96;

private:
    bool m_drawing = false;
    std::optional<QPointF> m_last;
    quint64 m_rewrites = 0;
};

// Where the three sketch buttons of the checklist page go in a row of that width: "Åpne skisse",
// "Last inn bilde", "Tøm skisse", each given its natural width and the common height. Narrower than
// 560: the first alone across the row, the two others sharing the next line; else the first 220
// wide and the others after it, wrapping as room runs out (12 apart, rows 10 apart).
QList<QRectF> sketchButtonLayout(double width, double loadWidth, double clearWidth, double height);

} // namespace vek::sketch

Q_DECLARE_METATYPE(vek::sketch::SketchList)
