#include "workspace/frmmain.h"

namespace workspace {

// Save or revert of the pending edit. This first version settles nothing: it clears the pending
// code and rebuilds the trees, as every answer does, and reports that nothing was written.
bool frmMain::SauveChange(qint32 lngMode)
{
    Q_UNUSED(lngMode);
    lngChange = 0;
    SetupCat();
    SetupList();
    return false;
}

} // namespace workspace
