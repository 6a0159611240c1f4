#include "dbase/codepage.h"

#include "dbase/cp1252.h"

#include <array>

namespace dbase {

namespace {

// Byte to character.
constexpr std::array<char16_t, 256> toUnicode = [] {
    std::array<char16_t, 256> table {};
    for (int byte = 0; byte < 256; ++byte)
        table[size_t(byte)] = cp1252::toUnicode(static_cast<unsigned char>(byte));
    return table;
}();

// Byte to its capital in the code page, accents kept: a-z, the three carons and ligatures of
// 0x9A-0x9E, the accented small letters of 0xE0-0xFE (not the division sign 0xF7), and ÿ to Ÿ.
constexpr unsigned char capitalOf(int byte)
{
    if ((byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7))
        return static_cast<unsigned char>(byte - 0x20);
    if (byte == 0x9A || byte == 0x9C || byte == 0x9E)
        return static_cast<unsigned char>(byte - 0x10);
    if (byte == 0xFF)
        return 0x9F;
    return static_cast<unsigned char>(byte);
}

// The unaccented capital of each capital of 0xC0-0xDF; the multiplication sign 0xD7 is no letter.
constexpr char latinCapitals[] = "AAAAAAACEEEEIIIIDNOOOOO\xD7OUUUUYTS";

// Byte to sort weight: letters of every case and accent weigh as their unaccented capital; other
// bytes weigh as themselves.
constexpr unsigned char weightOf(int byte)
{
    const unsigned char capital = capitalOf(byte);
    switch (capital) {
    case 0x83: // florin
        return 'F';
    case 0x8A: // S caron
        return 'S';
    case 0x8C: // OE ligature
        return 'O';
    case 0x8E: // Z caron
        return 'Z';
    case 0x9F: // Y diaeresis
        return 'Y';
    default:
        break;
    }
    if (capital >= 0xC0 && capital <= 0xDF)
        return static_cast<unsigned char>(latinCapitals[capital - 0xC0]);
    return capital;
}

constexpr std::array<unsigned char, 256> tableOf(unsigned char (*rule)(int))
{
    std::array<unsigned char, 256> table {};
    for (int byte = 0; byte < 256; ++byte)
        table[size_t(byte)] = rule(byte);
    return table;
}

constexpr std::array<unsigned char, 256> primary = tableOf(weightOf);
constexpr std::array<unsigned char, 256> folded = tableOf(capitalOf);

// Character to byte; -1 for a character the code page lacks.
int toByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (cp1252::high[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

QString decodeText(const char *bytes, qsizetype length)
{
    QString text(length, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < length; ++i)
        out[i] = QChar(toUnicode[static_cast<unsigned char>(bytes[i])]);
    return text;
}

platform::Result<QByteArray> encodeText(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const int byte = toByte(c);
        if (byte < 0)
            return platform::makeError(platform::Error::Code::Invalid,
                QStringLiteral("character U+%1 has no place in the table's code page")
                    .arg(uint(c), 4, 16, QLatin1Char('0')));
        bytes[i] = char(byte);
    }
    return bytes;
}

const unsigned char *primaryWeights()
{
    return primary.data();
}
const unsigned char *caseFoldedBytes()
{
    return folded.data();
}

} // namespace dbase
