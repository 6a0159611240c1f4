#pragma once

#include "platform/result.h"

#include <QString>

namespace dbase {
class Connection;
}

namespace transfer {

// The request parameters of the store programs' updates: QDAPPEL.DBF in "\PRG\", written by the
// store system and only read here. One field of its first row, chosen by the program and the
// installed edition:
//
//   catalogue-program update    P_2 in edition 1, P_7 in any other
//   accounting-program update   P_3 in edition 1, P_8 in any other
//
// An empty (blank) value means there is no update to fetch.
enum class UpdateParameter { catalogueProgram, accountingProgram };

QString qdappelField(UpdateParameter parameter, qint16 giInstal);

// The parameter as text, blanks at either end as stored ("" for a blank field). A missing table, a
// table without rows or without the field is an error: the parameter is absent, not empty.
platform::Result<QString> readQdappel(dbase::Connection &gcnPrg, UpdateParameter parameter, qint16 giInstal);

} // namespace transfer
