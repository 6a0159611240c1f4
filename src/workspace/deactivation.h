#pragma once

#include "workspace/actionhost.h"

// Deactivation, from the tree that last had the focus. From a price-list tree: every ticked list
// loses its tick, its activation and its catalogue memberships; when it is the last activated list
// of its group code, that code leaves the categories of its catalogues. From the activated-catalogue
// tree: the selected catalogue is deactivated, only when no list is filed under it and the clerk
// agrees (string 129); otherwise string 139 and nothing changes. The trees are rebuilt in every case.
// Failures are shown ("errMPDesactivate: ") and the run goes on with its next step.
namespace workspace {

void MPDesactivate(const ActionData &data, ActionHost &host);

} // namespace workspace
