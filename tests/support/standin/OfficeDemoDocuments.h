#pragma once

// Small but real Word and Excel files for the demo job's documents, built in memory.

#include <QByteArray>

namespace vek::test {

// A work description: headings, a list, a link, a table with shaded cells and a picture.
QByteArray demoDocx();
// Two sheets (materials and hours) with coloured header rows and a gap in the row numbers.
QByteArray demoXlsx();

} // namespace vek::test
