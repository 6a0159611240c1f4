#pragma once

#include "dbase/value.h"

#include <vector>

namespace testsupport {

// CATALIST's fields as the fixtures write them: FICHIER, DESC, UTILISER, DATEEFF, DATESTK, then
// GRn, GRDn and GRLn for the nine categories, each GRDn `descriptionWidth` wide.
std::vector<dbase::FieldInfo> catalistFields(int descriptionWidth);

} // namespace testsupport
