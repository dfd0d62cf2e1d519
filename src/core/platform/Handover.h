#pragma once

// Which files may be handed to another program of the system (its default program for the type):
// only document and picture types, and only when every claim about the file's type agrees on one,
// so that a program or a script that came from the server is never started by a tap. The
// documents page and the course cards both hand over through these rules.

#include <QString>

#include <optional>

namespace vek::handover {

// The extension (".docx") a working copy gets when it is handed to another program: the
// extension field (may be empty), the name's extension and the content type must each be absent or
// name the same one of the types that may be handed over; otherwise none, and the file is never
// handed over. A name part after the last "." counts as an extension when it is 1 to 8 letters or
// digits with a letter among them ("Møte 12.03" has none); the content types "" and
// "application/octet-stream" say nothing.
std::optional<QString> handoverExtension(const QString &extensionField, const QString &fileName,
                                         const QString &contentType);

// The copy's name with the extension added, unless the name already ends in one of its type's.
QString withHandoverExtension(const QString &copyName, const QString &extension);

} // namespace vek::handover
