#pragma once

#include "dbase/recordset.h"
#include "dbase/value.h"
#include "platform/result.h"

#include <QList>
#include <QString>

// Small pieces the workspace actions share: field texts, typed criteria and the error texts the
// actions show.
namespace workspace::actions {

// A field's text without the blanks a fixed-width field pads it with; Null reads as "".
QString fieldText(const dbase::Value &value);

// The error a field access on no current record gives (a find that found nothing).
platform::Error noCurrentRecord();

// A criterion with typed values; a fixed expression of ours that does not parse is our fault.
dbase::Criteria criteria(const QString &expression, const QList<dbase::Value> &values = {});

// Filters, moves and writes that report what failed, for the actions' error boxes.
platform::Result<void> setFilter(
    dbase::Recordset &rs, const QString &expression, const QList<dbase::Value> &values);
bool findFirst(dbase::Recordset &rs, const QString &expression, const QList<dbase::Value> &values);

// The error number and the description, as the error boxes show them ("5 a text of ...").
QString numberAndDescription(const platform::Error &error);

} // namespace workspace::actions
