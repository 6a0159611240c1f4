/*
 * Writes parts files in dBASE format and fills them with repeatable sample parts. A
 * StockFileWriter is used in the order open, append for each part, finish: open writes a header
 * with a count of zero, append adds fixed-width records, and finish goes back to put in the real
 * count. All of it goes through a QSaveFile, so the target path changes only when finish commits.
 * The generator derives part numbers from index and seed by arithmetic and draws the other values
 * from a seeded random engine.
 */
#include "parts/stockfile.h"

#include "parts/stocklayout.h"

#include <QDate>
#include <QSaveFile>

#include <random>

namespace parts {

namespace {

struct FieldDescriptor
{
    const char *name;
    char type;
    int length;
    int decimals;
};

// The fields of the fixed record layout, in order after the deletion flag.
constexpr FieldDescriptor stockFields[] = {
    { "MAGASIN", 'C', 2, 0 },
    { "NUMERO", 'C', 15, 0 },
    { "DESC", 'C', 30, 0 },
    { "DESC2", 'C', 30, 0 },
    { "PRIX1", 'N', 9, 2 },
    { "PRIX2", 'N', 9, 2 },
    { "PRIX3", 'N', 9, 2 },
    { "PRIX4", 'N', 9, 2 },
    { "COUTANT", 'N', 10, 2 },
    { "RESERVE", 'C', 77, 0 },
    { "FAMILLE", 'C', 5, 0 },
};
constexpr int fieldCount = int(std::size(stockFields));
// A 32-byte file header, 32 bytes per field and one terminator byte: 32 + 32 * 11 + 1 = 385.
constexpr int headerLength = 32 + 32 * fieldCount + 1;

// Stores the low byte first, as the format requires: 385 (0x0181) becomes 81 01. The bytes must
// already exist in the array.
void putUInt16(QByteArray &bytes, int offset, quint16 value)
{
    bytes[offset] = char(value & 0xff);
    bytes[offset + 1] = char(value >> 8);
}

void putUInt32(QByteArray &bytes, int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xff);
}

// Builds the whole header for a given record count. Its length does not depend on the count, so
// finish can overwrite the header open wrote without moving a record.
QByteArray headerBytes(quint32 count)
{
    QByteArray header(headerLength, '\0');
    const QDate today = QDate::currentDate();
    header[0] = char(0x03); // dBASE table without memo
    // The year is one byte counted from 1900, so 2000 is stored as 100.
    header[1] = char(today.year() - 1900);
    header[2] = char(today.month());
    header[3] = char(today.day());
    putUInt32(header, 4, count);
    putUInt16(header, 8, headerLength);
    putUInt16(header, 10, stock::recordLength);
    for (int i = 0; i < fieldCount; ++i) {
        const int at = 32 + 32 * i;
        const QByteArray name(stockFields[i].name);
        // Overwrites just the name's own bytes. The zeros after it pad the 11-byte name slot, so a
        // field name may have at most 10 characters.
        header.replace(at, name.size(), name);
        header[at + 11] = stockFields[i].type;
        header[at + 16] = char(stockFields[i].length);
        header[at + 17] = char(stockFields[i].decimals);
    }
    header[headerLength - 1] = char(0x0d);
    return header;
}

platform::Error invalid(const QString &message)
{
    return platform::makeError(platform::Error::Code::Invalid, message);
}

// Writes text left-aligned and relies on the record being filled with blanks beforehand. Text that
// cannot be encoded or is too long gives false and leaves the record as it was; nothing is
// truncated.
bool putText(QByteArray &record, int offset, int length, const QString &text)
{
    const auto bytes = stock::encodeText(text);
    if (!bytes || bytes->size() > length)
        return false;
    record.replace(offset, bytes->size(), *bytes);
    return true;
}

// Writes a right-aligned number with two decimals: 12.5 in a width of 9 becomes four blanks and
// "12.50". rightJustified does not shorten a longer number, so the size check catches it;
// 999999.99 is the largest that fits 9.
bool putNumber(QByteArray &record, int offset, int length, double value)
{
    const QByteArray bytes = QByteArray::number(value, 'f', 2).rightJustified(length, ' ');
    if (bytes.size() > length)
        return false;
    record.replace(offset, length, bytes);
    return true;
}

} // namespace

StockFileWriter::StockFileWriter() = default;
StockFileWriter::~StockFileWriter() = default;

platform::Result<void> StockFileWriter::open(const QString &path)
{
    // Replacing an earlier QSaveFile that was not committed discards what was written to it.
    m_file = std::make_unique<QSaveFile>(path);
    m_count = 0;
    if (!m_file->open(QIODevice::WriteOnly))
        return platform::makeError(
            platform::Error::Code::Io, path + QStringLiteral(": ") + m_file->errorString());
    if (m_file->write(headerBytes(0)) != headerLength)
        return platform::makeError(platform::Error::Code::Io, m_file->errorString());
    return {};
}

// Needs a successful open first. The record is built and checked in memory before the write, so a
// refused part adds no bytes and is not counted. Fields that StockPart does not supply stay blank.
platform::Result<void> StockFileWriter::append(const StockPart &part)
{
    Q_ASSERT(m_file);
    QByteArray record(stock::recordLength, ' ');
    record[0] = part.deleted ? '*' : ' ';
    if (!putText(record, stock::partNumberOffset, stock::partNumberLength, part.partNumber))
        return invalid(QStringLiteral("part number longer than 15 characters or not in the code page: ")
            + part.partNumber);
    if (!putText(record, stock::descriptionOffset, stock::descriptionLength, part.description))
        return invalid(QStringLiteral("description longer than 30 characters or not in the code page: ")
            + part.description);
    if (!putText(record, stock::familyOffset, stock::familyLength, part.family))
        return invalid(
            QStringLiteral("family code longer than 5 characters or not in the code page: ") + part.family);
    for (int i = 0; i < 4; ++i) {
        if (!putNumber(
                record, stock::pricesOffset + i * stock::priceLength, stock::priceLength, part.prices[i]))
            return invalid(QStringLiteral("price too wide for its field"));
    }
    if (!putNumber(record, stock::costOffset, stock::costLength, part.cost))
        return invalid(QStringLiteral("cost too wide for its field"));
    if (m_file->write(record) != record.size())
        return platform::makeError(platform::Error::Code::Io, m_file->errorString());
    ++m_count;
    return {};
}

platform::Result<void> StockFileWriter::finish()
{
    Q_ASSERT(m_file);
    // The message is copied first because it belongs to the file object that is then destroyed.
    const auto failed = [this] {
        const QString message = m_file->errorString();
        m_file->cancelWriting();
        m_file.reset();
        return platform::makeError(platform::Error::Code::Io, message);
    };
    // The order matters: the end-of-file byte goes after the last record, and only then does the
    // position return to the start for the final header.
    if (!m_file->putChar(char(0x1a)) || !m_file->seek(0)
        || m_file->write(headerBytes(m_count)) != headerLength)
        return failed();
    if (!m_file->commit()) {
        const QString message = m_file->errorString();
        m_file.reset();
        return platform::makeError(platform::Error::Code::Io, message);
    }
    m_file.reset();
    return {};
}

platform::Result<void> StockFileWriter::write(const QString &path, const std::vector<StockPart> &parts)
{
    StockFileWriter writer;
    if (auto opened = writer.open(path); !opened)
        return opened;
    // On an early return the writer's destructor drops the uncommitted file, so a file already at
    // path survives.
    for (const StockPart &part : parts) {
        if (auto appended = writer.append(part); !appended)
            return appended;
    }
    return writer.finish();
}

namespace {

// The weights must sum to 1000, because brandOf draws from 0 to 999.
struct Brand
{
    const char *code;
    int weight; // share of the parts file, in thousandths
    bool dashed; // "VEL-447-1203" rather than "VEL4471203"
};

// Invented brand prefixes with uneven shares, as a store's stock has.
constexpr Brand brands[] = {
    { "VEL", 140, false },
    { "TOR", 110, true },
    { "KAB", 95, false },
    { "MIR", 80, false },
    { "ZAN", 70, true },
    { "PEL", 60, false },
    { "ORV", 55, false },
    { "SUD", 50, true },
    { "BRA", 45, false },
    { "LUM", 40, false },
    { "FEX", 38, false },
    { "GAR", 35, true },
    { "HOL", 32, false },
    { "JET", 30, false },
    { "NOR", 28, false },
    { "RIV", 25, true },
    { "SOL", 22, false },
    { "TAL", 20, false },
    { "QX", 15, false },
    { "VAN", 10, false },
};

struct Family
{
    const char *code;
    const char *descriptions[4];
};

constexpr Family families[] = {
    { "FREIN",
        { "PLAQUETTES DE FREIN AVANT", "DISQUE DE FREIN VENTILE", "ETRIER DE FREIN ARRIERE",
            "MACHOIRES DE FREIN" } },
    { "FILT", { "FILTRE A HUILE", "FILTRE A AIR", "FILTRE A ESSENCE", "FILTRE HABITACLE" } },
    { "ELEC", { "ALTERNATEUR RECONDITIONNE", "DEMARREUR", "BOUGIE D'ALLUMAGE", "BATTERIE 12V 650A" } },
    { "SUSP", { "AMORTISSEUR AVANT", "ROTULE DE DIRECTION", "BRAS DE SUSPENSION", "SILENTBLOC DE BRAS" } },
    { "MOT", { "COURROIE DE DISTRIBUTION", "POMPE A EAU", "JOINT DE CULASSE", "THERMOSTAT 82C" } },
    { "ECH", { "SILENCIEUX ARRIERE", "CATALYSEUR", "COLLIER D'ECHAPPEMENT", "TUYAU INTERMEDIAIRE" } },
    { "CARR", { "RETROVISEUR GAUCHE", "PHARE AVANT DROIT", "BALAI ESSUIE-GLACE 20PO", "POIGNEE DE PORTE" } },
};

// Scrambles the bits so that neighbouring indexes give unrelated values. Unsigned overflow wraps
// by definition here. Changing a constant changes the brands generated for a given seed.
quint64 mix(quint64 x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

const Brand &brandOf(int index, quint32 seed)
{
    // The index fills the high half and the seed the low half, so two different pairs do not share
    // an input.
    int pick = int(mix((quint64(index) << 32) ^ seed) % 1000);
    // Walks the weights as consecutive ranges: a pick of 300 loses 140 for VEL and 110 for TOR,
    // and the remaining 50 is below KAB's 95.
    for (const Brand &brand : brands) {
        if (pick < brand.weight)
            return brand;
        pick -= brand.weight;
    }
    return brands[0];
}

} // namespace

QString generatedPartNumber(int index, quint32 seed, const QStringList &groupCodes)
{
    // An affine map that is one-to-one on 0 .. 10^7 - 1 (the factor is prime to 10), so the
    // seven digits, and with them the part numbers, never repeat.
    constexpr quint64 modulus = 10'000'000;
    // With seed 0, index 3 gives 10370367 modulo 10^7, padded to "0370367"; a dashed brand such as
    // TOR would show it as "TOR-037-0367".
    const quint64 digits = (quint64(index) * 3'456'789 + seed % modulus) % modulus;
    const QString text = QStringLiteral("%1").arg(digits, 7, 10, QLatin1Char('0'));
    if (!groupCodes.isEmpty()) {
        // A multiplicative hash of the index picks the code, so that each code's numbers spread
        // over the whole range of digits.
        const quint32 pick = (quint32(index) * 2654435761u) ^ seed;
        // The modulo is taken unsigned so that the list position cannot be negative. A code of
        // more than 8 characters would push the number past the 15 that append accepts.
        return groupCodes.at(qsizetype((pick >> 8) % quint32(groupCodes.size()))) + text;
    }
    const Brand &brand = brandOf(index, seed);
    const QString code = QString::fromLatin1(brand.code);
    if (brand.dashed)
        return code + u'-' + text.left(3) + u'-' + text.mid(3);
    return code + text;
}

platform::Result<void> generateStockFile(
    const QString &path, int count, quint32 seed, const QStringList &groupCodes)
{
    // The upper limit equals the modulus in generatedPartNumber; beyond it numbers would repeat. A
    // count of 0 gives a table without records.
    if (count < 0 || count > 10'000'000)
        return invalid(QStringLiteral("part count out of range"));
    // The order of the draws below decides which part each index gets. The standard does not fix
    // how the distributions map engine output, so another library may give other parts for the
    // same seed.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> familyPick(0, int(std::size(families)) - 1);
    std::uniform_int_distribution<int> descriptionPick(0, 3);
    std::uniform_int_distribution<int> centsPick(150, 60000);
    StockFileWriter writer;
    if (auto opened = writer.open(path); !opened)
        return opened;
    for (int i = 0; i < count; ++i) {
        const Family &family = families[familyPick(random)];
        StockPart part;
        part.partNumber = generatedPartNumber(i, seed, groupCodes);
        part.description = QString::fromLatin1(family.descriptions[descriptionPick(random)]);
        part.family = QString::fromLatin1(family.code);
        const int cents = centsPick(random);
        part.cost = cents / 100.0;
        const double markups[4] = { 1.45, 1.35, 1.25, 1.15 };
        // Each price is rounded to whole cents before the division: a cost of 1000 cents at 1.45
        // gives 14.50.
        for (int p = 0; p < 4; ++p)
            part.prices[p] = std::round(cents * markups[p]) / 100.0;
        if (auto appended = writer.append(part); !appended)
            return appended;
    }
    return writer.finish();
}

} // namespace parts
