#pragma once

#include <QString>

namespace parts {

// Where a parts search puts its lines: the column-header line, then one line per part. The main
// window's result list lstPieces implements it (PartsSearchPanel::resultList()); tests collect the
// lines. A search only adds; its callers clear the list first.
class PartsSink
{
public:
    virtual ~PartsSink() = default;
    virtual void addLine(const QString &line) = 0;
    virtual void clear() = 0;
};

} // namespace parts
