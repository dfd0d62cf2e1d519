#include "PdfLinkReader.h"

#include <QAbstractListModel>
#include <QPdfDocument>
#include <QPointF>
#include <QUrl>

#include <algorithm>
#include <cstddef>
#include <new>

// QtPdf 6.4 finds a page's links in QPdfLinkModel, which it exports but installs no header for
// (the class became public in 6.6). This declares it as the library defines it: every function
// below is exported by the library, the virtual ones are exactly the library's overrides (so the
// library's vtable and a call the compiler resolves directly agree), and it adds no virtual
// function of its own.
class QPdfLinkModel : public QAbstractListModel
{
public:
    explicit QPdfLinkModel(QObject *parent = nullptr);
    ~QPdfLinkModel() override;
    const QMetaObject *metaObject() const override;
    void *qt_metacast(const char *name) override;
    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override;
    QHash<int, QByteArray> roleNames() const override;
    int rowCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void setDocument(QPdfDocument *document);
    void setPage(int page);
};

namespace vek::documents {

QList<PdfLinkReader::Link> PdfLinkReader::read(QPdfDocument *document, int page)
{
    if (!document || page < 0 || page >= document->pageCount())
        return {};
    // The object is made in room larger than QAbstractListModel, in case the library's object is
    // larger than the declaration above says.
    alignas(std::max_align_t) static thread_local unsigned char room[512];
    static_assert(sizeof(QPdfLinkModel) <= sizeof(room));
    auto *model = new (room) QPdfLinkModel;
    model->setDocument(document);
    model->setPage(page);

    const QHash<int, QByteArray> roles = model->roleNames();
    const int rectRole = roles.key("rectangle", -1);
    const int urlRole = roles.key("url", -1);
    const int pageRole = roles.key("page", -1);
    QList<Link> links;
    const int rows = model->rowCount(QModelIndex());
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row);
        Link link;
        link.rect = model->data(index, rectRole).toRectF();
        const QVariant url = model->data(index, urlRole);
        link.url = url.canConvert<QUrl>() ? url.toUrl().toString() : url.toString();
        link.page = link.url.isEmpty() ? model->data(index, pageRole).toInt() : -1;
        // The model gives the link annotations first, then the addresses it finds in the page's
        // text (which it completes with "http://"). An address written out under an annotation is
        // found twice; the annotation's target is the one its author set.
        const bool repeated = std::any_of(links.cbegin(), links.cend(),
                                          [&](const Link &earlier) { return earlier.rect.intersects(link.rect); });
        if (link.rect.isValid() && !repeated)
            links.append(link);
    }
    model->~QPdfLinkModel();
    return links;
}

} // namespace vek::documents
