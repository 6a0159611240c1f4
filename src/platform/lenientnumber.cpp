#include "platform/lenientnumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace platform {

namespace {

bool isIgnored(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

} // namespace

double readLenientNumber(const QString &text)
{
    // The accepted characters are collected into a plain C-locale numeral, then converted once.
    std::string numeral;
    bool haveDigit = false;
    bool havePoint = false;
    bool inExponent = false;
    bool exponentSignAllowed = false;
    bool signAllowed = true;
    for (const QChar c : text) {
        if (isIgnored(c))
            continue;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            numeral.push_back(char(u));
            if (!inExponent)
                haveDigit = true;
            signAllowed = false;
            exponentSignAllowed = false;
        } else if ((u == u'+' || u == u'-') && signAllowed) {
            numeral.push_back(char(u));
            signAllowed = false;
        } else if ((u == u'+' || u == u'-') && exponentSignAllowed) {
            numeral.push_back(char(u));
            exponentSignAllowed = false;
        } else if (u == u'.' && !havePoint && !inExponent) {
            numeral.push_back('.');
            havePoint = true;
            signAllowed = false;
        } else if ((u == u'e' || u == u'E' || u == u'd' || u == u'D') && haveDigit && !inExponent) {
            numeral.push_back('e');
            inExponent = true;
            exponentSignAllowed = true;
            signAllowed = false;
        } else {
            break;
        }
    }
    if (!haveDigit)
        return 0.0;
    // A dangling exponent mark or exponent sign ("12e", "12e-") adds nothing.
    while (!numeral.empty() && (numeral.back() == 'e' || numeral.back() == '+' || numeral.back() == '-'))
        numeral.pop_back();
    // from_chars reads the C numeral whatever the process locale says the decimal point is, and
    // takes no leading "+".
    const char *first = numeral.data();
    const char *const last = numeral.data() + numeral.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    double value = 0.0;
    if (std::from_chars(first, last, value).ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the nearest a double can say.
        const std::string_view digits(first, std::size_t(last - first));
        const auto mark = digits.find('e');
        const bool tiny
            = mark != std::string_view::npos && mark + 1 < digits.size() && digits[mark + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

qint64 roundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9223372036854775807.0; // 2^63, the first double beyond qint64
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    const double below = std::floor(value);
    const double fraction = value - below;
    double rounded = below;
    if (fraction > 0.5)
        rounded = below + 1.0;
    else if (fraction == 0.5)
        rounded = std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
    if (rounded >= limit)
        return std::numeric_limits<qint64>::max();
    return qint64(rounded);
}

} // namespace platform
