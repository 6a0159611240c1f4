/*
 * Picks the QDAPPEL.DBF field for a program and edition, then reads it from the table's first row,
 * turning a missing table, row or field into an error rather than an empty text.
 */
#include "transfer/qdappel.h"

#include "dbase/connection.h"

namespace transfer {

using platform::Error;
using platform::makeError;

QString qdappelField(UpdateParameter parameter, qint16 giInstal)
{
    const bool first = giInstal == 1;
    if (parameter == UpdateParameter::catalogueProgram)
        return first ? QStringLiteral("P_2") : QStringLiteral("P_7");
    return first ? QStringLiteral("P_3") : QStringLiteral("P_8");
}

platform::Result<QString> readQdappel(dbase::Connection &gcnPrg, UpdateParameter parameter, qint16 giInstal)
{
    auto opened = gcnPrg.openRecordset(
        QStringLiteral("QDAPPEL.DBF"), dbase::CursorType::ForwardOnly, dbase::LockType::ReadOnly);
    if (!opened)
        return opened.error();
    dbase::Recordset &rows = **opened;
    const QString field = qdappelField(parameter, giInstal);
    // A new recordset stands on its first row, so being at the end here means the table is empty.
    if (rows.eof())
        return makeError(Error::Code::NotFound, QStringLiteral("QDAPPEL.DBF has no row"));
    if (rows.fieldIndex(field) < 0)
        return makeError(Error::Code::NotFound, QStringLiteral("QDAPPEL.DBF has no field %1").arg(field));
    // A blank field passes as a success, since it means no update. The text is taken before the
    // recordset closes.
    const QString value = rows.value(field).toString();
    rows.close();
    return value;
}

} // namespace transfer
