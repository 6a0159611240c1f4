/*
 * Builds the CATALIST field list for test tables: five fixed fields, then three per category,
 * numbered from 1 and grouped by category. With nine categories this gives 5 + 9 × 3 = 32 fields.
 */
#include "catalistfields.h"

#include "startup/pricetables.h"

namespace testsupport {

std::vector<dbase::FieldInfo> catalistFields(int descriptionWidth)
{
    namespace cl = startup::catalist;
    std::vector<dbase::FieldInfo> fields = {
        { cl::fichierField(), 'C', 3, 0 },
        { cl::descField(), 'C', 30, 0 },
        { cl::utiliserField(), 'L', 1, 0 },
        { cl::dateEffField(), 'D', 8, 0 },
        { cl::dateStkField(), 'D', 8, 0 },
    };
    for (int n = 1; n <= cl::categoryCount; ++n) {
        fields.push_back({ cl::grField(n), 'C', 4, 0 });
        fields.push_back({ cl::grdField(n), 'C', descriptionWidth, 0 });
        fields.push_back({ cl::grlField(n), 'C', 4, 0 });
    }
    return fields;
}

} // namespace testsupport
