/*
 * Decides which typed characters the configuration boxes accept. configKeyPress takes out Enter,
 * upper-cases the key within the tables' code page, then lets textLimit choose between a
 * length-limited text box and the numeric filter. Throughout, a resulting key code of 0 means the
 * key is dropped.
 */
#include "workspace/keyfilter.h"

#include "dbase/codepage.h"

namespace workspace {

namespace {

constexpr int keyBackspace = 8;
constexpr int keyEnter = 13;

// Codes above 0xFFFF are refused first, because the cast to char16_t would cut them down to
// another character.
bool representable(char32_t code)
{
    if (code > 0xFFFF)
        return false;
    return bool(dbase::encodeText(QString(QChar(char16_t(code)))));
}

// The text boxes with a length limit: group code 4, supplier 25, sub-group codes 9, matrix 8.
int textLimit(int index)
{
    if (index == 5)
        return 4;
    if (index == 20)
        return 25;
    if (index >= 21 && index <= 43 && index % 2 == 1)
        return 9;
    if (index == 44)
        return 8;
    return -1;
}

} // namespace

QString OnlyNum(int Source)
{
    // The result is the key's code in decimal, not the character: typing 5 gives "53".
    if (Source == keyBackspace)
        return QString::number(Source);
    if (Source > 0 && Source < 128 && QStringLiteral("0123456789.").contains(QChar(char16_t(Source))))
        return QString::number(Source);
    return QStringLiteral("0");
}

bool configBoxExists(int index)
{
    return (index >= 0 && index <= 5) || (index >= 11 && index <= 14) || (index >= 20 && index <= 40)
        || index == 44 || index == 45;
}

bool configPercentageBox(int index)
{
    return (index >= 12 && index <= 14) || (index >= 22 && index <= 40 && index % 2 == 0);
}

int upperCaseKey(int keyAscii)
{
    // Control codes skip the code page test, so Backspace comes through unchanged.
    if (keyAscii < 32)
        return keyAscii;
    if (!representable(char32_t(keyAscii)))
        return 0;
    const char32_t upper = QChar::toUpper(char32_t(keyAscii));
    return representable(upper) ? int(upper) : keyAscii;
}

ConfigKey configKeyPress(int index, int keyAscii, qsizetype textLength)
{
    if (keyAscii == keyEnter)
        return { 0, true };
    keyAscii = upperCaseKey(keyAscii);
    if (keyAscii == 0)
        return {};
    const int limit = textLimit(index);
    // A limit of -1 marks a numeric box: a comma becomes "0" in OnlyNum and is cancelled.
    if (limit < 0)
        return { OnlyNum(keyAscii).toInt(), false };
    // The box already full refuses the key even with its whole text selected.
    if (keyAscii != keyBackspace && textLength > limit - 1)
        return {};
    return { keyAscii, false };
}

} // namespace workspace
