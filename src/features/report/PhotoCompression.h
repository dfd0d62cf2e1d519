#pragma once

// Brings a picked photo under the report's size limit of one photo: a file at most that large is
// used as it is; a larger one is decoded once and re-encoded as JPEG, first at the largest side
// and best quality, in smaller steps until a copy fits. Each attempt starts from the decoded
// original, never from an earlier attempt, and writes its own file in the temporary folder.

#include <QString>

#include <optional>
#include <stdexcept>

namespace vek::photos {

inline constexpr qint64 kMaxPhotoBytes = 4'194'304;
inline constexpr int kLongSides[] = {1600, 1400, 1200, 1000, 800};
inline constexpr int kQualities[] = {76, 64, 52, 42};

// A step that could not be done: the file unreadable, the folder or a write failing, the encoder
// failing.
class PhotoFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "site_report_<microseconds since the epoch>_<attempt>.jpg": only digits besides the fixed parts,
// so no outside text ever reaches the file name.
QString compressedFileName(qint64 epochMicros, int attempt);

// The path of the first compressed copy that fits, in folder; none when the picture cannot be
// decoded or no attempt fits under maxBytes. Throws PhotoFileError (also once the program ends,
// before the next attempt).
std::optional<QString> compressImageForReport(const QString &path, const QString &folder,
                                              qint64 maxBytes = kMaxPhotoBytes);

enum class PreparedKind { Unchanged, Compressed, TooLarge };
struct PreparedPhoto
{
    PreparedKind kind = PreparedKind::TooLarge;
    QString path; // the path to use; empty when TooLarge
};

// The picked path itself when small enough, else a compressed copy in folder; TooLarge when no copy
// fits or the picture cannot be decoded. A failing file step answers the picked path unchanged.
PreparedPhoto preparePickedImageFile(const QString &path, const QString &folder);

} // namespace vek::photos
