/*
 * Decodes the picture given in its route argument off the UI thread and registers it as a preview
 * source, whose image URL the view shows; loading, error text, size and URL all change together
 * under pictureChanged.
 */
#include "ImagePreviewScreenState.h"

#include "DocumentPreview.h"
#include "DocumentPreviewImages.h"

#include <QQmlEngine>

namespace vek {

namespace {

const QString pictureError = QStringLiteral("Kunne ikke vise bildet.");

} // namespace

ImagePreviewScreenState::ImagePreviewScreenState(QObject *parent) : QObject(parent) {}

// The registered source lives as long as this object.
ImagePreviewScreenState::~ImagePreviewScreenState()
{
    if (!m_sourceKey.isEmpty())
        documents::unregisterPreviewSource(m_sourceKey);
}

void ImagePreviewScreenState::setArgument(const QVariant &argument)
{
    // Only the first valid argument is read; later ones change nothing, not even the argument
    // property.
    if (m_argumentRead || !argument.isValid())
        return;
    m_argumentRead = true;
    m_argument = argument;
    if (!argument.canConvert<DocumentPreviewArgs>()) {
        // An argument of another type goes straight to the error, without loading.
        m_errorText = pictureError;
        emit pictureChanged();
        return;
    }
    const DocumentPreviewArgs args = argument.value<DocumentPreviewArgs>();
    m_title = args.title;
    m_loading = true;
    emit pictureChanged();
    documents::ensurePreviewImageProvider(qmlEngine(this));
    documents::runInBackground(
        this, [bytes = args.bytes] { return documents::decodePicture(bytes); },
        [this](QImage picture) {
            m_loading = false;
            // A null image counts as a failed decode: the error is set, the size stays empty and
            // imageUrl stays empty.
            if (picture.isNull()) {
                m_errorText = pictureError;
            } else {
                m_size = picture.size();
                m_sourceKey = documents::registerPreviewSource(std::make_shared<documents::PictureSource>(picture));
            }
            emit pictureChanged();
        });
}

QUrl ImagePreviewScreenState::imageUrl() const
{
    // Empty until the decode has registered a source.
    return m_sourceKey.isEmpty() ? QUrl() : documents::previewImageUrl(m_sourceKey, 0, 0);
}

double ImagePreviewScreenState::minScale() const
{
    return documents::imageScaleMin;
}

double ImagePreviewScreenState::maxScale() const
{
    return documents::imageScaleMax;
}

} // namespace vek
