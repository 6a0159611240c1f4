#pragma once

#include "dbase/connection.h"
#include "files.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace fixtures {

struct Field
{
    const char *name;
    char type;
    int length;
    int decimals = 0;
};

// A table file built byte by byte, not by the library: each row gives its fields' texts, padded
// here (numbers to the right, the rest to the left); a row whose first text is "*" is deleted.
QByteArray tableBytes(const std::vector<Field> &fields, const std::vector<std::vector<QByteArray>> &rows,
    unsigned char version = 0x03);

using testsupport::readFile;
using testsupport::writeFile;

// A small price-list table: UTILISER L, DESC C20, FICHIER C3, DATEEFF D, CODEGRO C4,
// PASOBLIGER L, COUTDE N1, PCT1 N6.2. Rows (table order):
//   0 T "Zinc"     "10" 20240101 "AB"  F 1  12.50
//   1 F "alpha"    "11" blank    "AB"  T 2  blank
//   2 T "Écrous"   "12" 20231231 "CD"  F 3  -1.25
//   3 (deleted) "Deleted" "13"
//   4 T "Alpha"    "14" 20240202 "ab " ? 3  0.00
//   5   blank DESC "15" ...      blank F blank
std::vector<Field> priceListFields();
std::vector<std::vector<QByteArray>> priceListRows();
QByteArray priceListBytes();

// A test over a connection to a temporary directory of its own; fillDirectory() writes the tables
// the connection should find when it opens.
class ConnectionTest : public testing::Test
{
protected:
    void SetUp() override;
    virtual void fillDirectory() { }

    QTemporaryDir m_dir;
    std::unique_ptr<dbase::Connection> m_connection;
};

} // namespace fixtures
