/*
 * Builds dBASE table images in memory, byte by byte, and opens a connection over a directory
 * holding whatever tables a test put there. The price-list fields and rows feed the general
 * builder, which works out header and record sizes from the fields, fills the header, then appends
 * one fixed-width record per row. The set-up fills the directory before it opens the connection,
 * and a failed check ends it there.
 */
#include "fixtures.h"

#include <QFile>

#include <cstring>

namespace fixtures {

QByteArray tableBytes(
    const std::vector<Field> &fields, const std::vector<std::vector<QByteArray>> &rows, unsigned char version)
{
    // Starts at 1 for the deletion flag ahead of the fields; the price list comes to 1 + 44 = 45.
    int recordLength = 1;
    for (const Field &field : fields)
        recordLength += field.length;
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    QByteArray bytes(headerLength, '\0');
    bytes[0] = char(version);
    bytes[1] = char(124);
    bytes[2] = char(1);
    bytes[3] = char(1);
    const quint32 count = quint32(rows.size());
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char((count >> (8 * i)) & 0xFF);
    // Low byte first: eight fields give 32 + 256 + 1 = 289, stored as 0x21, 0x01.
    bytes[8] = char(headerLength & 0xFF);
    bytes[9] = char(headerLength >> 8);
    bytes[10] = char(recordLength & 0xFF);
    bytes[11] = char(recordLength >> 8);
    for (size_t f = 0; f < fields.size(); ++f) {
        char *descriptor = bytes.data() + 32 + 32 * f;
        // The zero fill pads the name; ten bytes, as in PASOBLIGER, still leave a terminator
        // before the type.
        std::memcpy(descriptor, fields[f].name, std::strlen(fields[f].name));
        descriptor[11] = fields[f].type;
        descriptor[16] = char(fields[f].length);
        descriptor[17] = char(fields[f].decimals);
    }
    bytes[headerLength - 1] = 0x0D;
    for (const auto &row : rows) {
        const bool deleted = !row.empty() && row[0] == "*";
        bytes.append(deleted ? '*' : ' ');
        for (size_t f = 0; f < fields.size(); ++f) {
            // A deleted row's texts sit one place later, after its "*".
            const size_t at = deleted ? f + 1 : f;
            QByteArray text = at < row.size() ? row[at] : QByteArray();
            const bool right = fields[f].type == 'N' || fields[f].type == 'F' || fields[f].type == 'M';
            // The last argument cuts longer texts to the width, so records keep recordLength.
            text = right ? text.rightJustified(fields[f].length, ' ', true)
                         : text.leftJustified(fields[f].length, ' ', true);
            bytes.append(text);
        }
    }
    bytes.append(char(0x1A));
    return bytes;
}

std::vector<Field> priceListFields()
{
    return { { "UTILISER", 'L', 1 }, { "DESC", 'C', 20 }, { "FICHIER", 'C', 3 }, { "DATEEFF", 'D', 8 },
        { "CODEGRO", 'C', 4 }, { "PASOBLIGER", 'L', 1 }, { "COUTDE", 'N', 1 }, { "PCT1", 'N', 6, 2 } };
}

std::vector<std::vector<QByteArray>> priceListRows()
{
    return {
        { "T", "Zinc", "10", "20240101", "AB", "F", "1", "12.50" },
        { "F", "alpha", "11", "", "AB", "T", "2", "" },
        { "T",
            "\xC9"
            "crous",
            "12", "20231231", "CD", "F", "3", "-1.25" },
        { "*", "T", "Deleted", "13", "20240101", "AB", "F", "1", "1.00" },
        { "T", "Alpha", "14", "20240202", "ab ", "?", "3", "0.00" },
        { " ", "", "15", "", "", "F", "", "" },
    };
}

QByteArray priceListBytes()
{
    return tableBytes(priceListFields(), priceListRows());
}

void ConnectionTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    fillDirectory();
    auto connection = dbase::Connection::open(m_dir.path());
    ASSERT_TRUE(connection);
    m_connection = std::move(*connection);
}

} // namespace fixtures
