#pragma once

#include "courses/CourseRules.h"
#include "CoursesScreenState.h"

#include "models/UserCourse.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vek {

class CoursesApi;

// One certificate on the courses page: its texts, the thumbnail's bytes (fetched once, for PDFs and
// pictures we can show), and the actions open, share, download, rename and delete. Every action
// fetches the file anew and has its own busy flag; sharing and downloading go through a working
// copy (courses::writeWorkingCopy).
class CourseListCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A UserCourse; the first one names the card's certificate, later ones of the same certificate
    // (a list read again) update its texts.
    Q_PROPERTY(QVariant course READ course WRITE setCourse NOTIFY courseChanged)
    // The page whose lists reload after a rename or delete.
    Q_PROPERTY(vek::CoursesScreenState *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(QString courseName READ courseName NOTIFY courseChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY courseChanged)
    Q_PROPERTY(QString uploadedText READ uploadedText NOTIFY courseChanged)
    Q_PROPERTY(bool isPdf READ isPdf NOTIFY courseChanged)
    Q_PROPERTY(bool supportsPreview READ supportsPreview NOTIFY courseChanged)
    Q_PROPERTY(bool previewLoading READ previewLoading NOTIFY previewChanged)
    // The thumbnail's file for the PDF and picture views (a DocumentPreviewArgs); none until it
    // has loaded, and none when it failed.
    Q_PROPERTY(QVariant previewDocument READ previewDocument NOTIFY previewChanged)
    Q_PROPERTY(bool opening READ opening NOTIFY busyChanged)
    Q_PROPERTY(bool sharing READ sharing NOTIFY busyChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY busyChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY busyChanged)

public:
    static constexpr int kSnackBarMs = 4000;
    // A file of a kind that is not handed to another program.
    static QString refusedText();

    explicit CourseListCardState(QObject *parent = nullptr);
    ~CourseListCardState() override;

    QVariant course() const { return QVariant::fromValue(m_course); }
    void setCourse(const QVariant &course);
    CoursesScreenState *page() const { return m_page; }
    void setPage(CoursesScreenState *page);

    QString courseName() const { return m_course.courseName; }
    QString fileName() const { return m_course.filename; }
    QString uploadedText() const;
    courses::FileKind kind() const { return m_kind; }
    bool isPdf() const { return m_kind.pdf; }
    bool supportsPreview() const { return m_kind.preview; }
    bool previewLoading() const { return m_previewLoading; }
    QVariant previewDocument() const;
    bool opening() const { return m_opening; }
    bool sharing() const { return m_sharing; }
    bool downloading() const { return m_downloading; }
    bool editing() const { return m_editing; }
    // Whether any action of the card is under way.
    bool busy() const { return m_opening || m_sharing || m_downloading || m_editing; }

    // The thumbnail's tap: the file in a view of its own, open until the user closes it.
    Q_INVOKABLE void openCourseFile();
    Q_INVOKABLE void download();
    // card: the card's rectangle on the screen; screen: the screen's size.
    Q_INVOKABLE void share(const QRectF &card, const QSizeF &screen);
    // The edit dialog's "Lagre": an empty name is refused, the same name sends nothing.
    Q_INVOKABLE void rename(const QString &newName);
    // The second dialog's "Slett".
    Q_INVOKABLE void remove();

    QCoro::Task<> runOpen();
    QCoro::Task<> runDownload();
    QCoro::Task<> runShare(QRectF card, QSizeF screen);
    QCoro::Task<> runChange(bool isRename, QString newName);

signals:
    void courseChanged();
    void pageChanged();
    void previewChanged();
    void busyChanged();
    void snackBarShown(const QString &text);

private:
    QCoro::Task<> loadPreview();
    void setBusy(bool CourseListCardState::*flag, bool value);
    void showSnackBar(const QString &text);

    std::shared_ptr<CoursesApi> m_api;
    UserCourse m_course;
    bool m_courseRead = false;
    courses::FileKind m_kind;
    QPointer<CoursesScreenState> m_page;
    bool m_previewLoading = false;
    bool m_previewLoaded = false;
    QByteArray m_previewBytes;
    bool m_opening = false;
    bool m_sharing = false;
    bool m_downloading = false;
    bool m_editing = false;
};

} // namespace vek
