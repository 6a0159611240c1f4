#pragma once

#include "workspace/actionhost.h"

// Filing price lists under the product categories of a catalogue, through their group code.
//
// MenuAssocier, the strip's associate button, either dissociates at once (a list leaf under an
// activated catalogue is selected: DissocierListe) or opens the catalogue category dialog
// frmCatalog through the host. In the dialog the clerk picks a category; OK files the current list,
// and every activated list sharing its group code, under it (MPAssocie), after taking the lists of
// the category's previous code out of the catalogue (MPDissocie). Every change of a list's
// catalogue membership goes through the CATNO functions of startup/pricetables.h, and every
// criterion carries its code as a typed value.
//
// A failure is shown as its description. When it happens while the dialog opens or during a
// dissociation, nothing more runs and the trees are not rebuilt; a failure of OK is shown and the
// trees are rebuilt, so they show what was written. Either way the configuration panel is bound
// again and the price-list recordset's filter cleared.
namespace workspace {

void MenuAssocier(const ActionData &data, ActionHost &host);

} // namespace workspace
