#pragma once

// The job's state document as the risk analysis page keeps its working copy: the entries a load
// takes over, the kinds of values that come back from QML, and the time the edits stamp.

#include "json/Json.h"

#include <QString>

namespace vek::riskdoc {

// Now as local ISO text: the stamp of every edit.
QString nowText();
// The text at key of a map entry, "" when it holds none.
QString textOf(const Json &object, const char *key);
// The map entries of a list, each copied; anything else is dropped.
Json mapEntries(const Json &list);
// A value coming back from QML takes the kind the document already has: a whole QML number
// stays an integer where the document holds one (QML numbers are always doubles).
Json keepKind(const Json &existing, Json incoming);
// The stored checklist entries, each marked with whether it was saved.
Json loadedChecklists(const Json &stored);
// The stored participants: every visit starts without verified participants, and only the
// non-empty text stamps of their verification histories are kept.
Json loadedSignatures(const Json &stored);
// The stored other risks, each with its levels and residual filled in.
Json loadedOtherRisks(const Json &stored);

} // namespace vek::riskdoc
