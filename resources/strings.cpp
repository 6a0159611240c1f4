/*
 * Turns the string table's embedded UTF-8 source into a hash from id to text and answers the
 * program's lookups from it. The first lookup parses the bytes; later ones share the same constant
 * table. The parser works line by line and gathers faults instead of stopping, so one bad line
 * costs only its own entry. A lookup that finds nothing yields nullopt, which the language-level
 * lookup uses to fall back to French.
 */
#include "resources/strings.h"

#include <QStringDecoder>

#include <cstddef>

namespace resources::detail {
extern const unsigned char stringTableBytes[];
extern const std::size_t stringTableBytesSize;
} // namespace resources::detail

namespace resources {
namespace {

bool isKnownId(int id)
{
    // Both ends count: 1145 and 2145 pass, 1146 and 2146 do not.
    return (id >= frenchBase && id <= frenchBase + lastStringNumber)
        || (id >= englishBase && id <= englishBase + lastStringNumber);
}

// Reads the quoted text starting at line[pos] (the opening quote); leaves pos after the closing one.
std::optional<QString> readQuoted(QStringView line, qsizetype &pos)
{
    QString text;
    // The first step skips the opening quote: for "a" at the start of a line, the loop reads the
    // letter at pos 1 and returns with pos at 3.
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return text;
        }
        if (c != u'\\') {
            text += c;
            continue;
        }
        // A backslash at the line's end has nothing to escape; the switch would otherwise read
        // past the view.
        if (++pos == line.size())
            return std::nullopt;
        switch (line[pos].unicode()) {
        case u'"':
            text += u'"';
            break;
        case u'\\':
            text += u'\\';
            break;
        case u'n':
            text += u'\n';
            break;
        case u'r':
            text += u'\r';
            break;
        case u't':
            text += u'\t';
            break;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

const StringTable &builtInTable()
{
    static const StringTable table = parseStringTable(QByteArrayView(
        reinterpret_cast<const char *>(detail::stringTableBytes), qsizetype(detail::stringTableBytesSize)));
    Q_ASSERT(table.errors.isEmpty());
    return table;
}

} // namespace

StringTable parseStringTable(QByteArrayView utf8Source)
{
    StringTable table;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString source = decoder(utf8Source);
    // The conversion to QString above does the decoding, so the error state means something only
    // from here on.
    if (decoder.hasError()) {
        table.errors << QStringLiteral("the table is not valid UTF-8");
        return table;
    }
    int lineNumber = 0;
    for (QStringView line : QStringTokenizer(source, u'\n')) {
        ++lineNumber;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const auto fault = [&](const char *what) {
            table.errors << QStringLiteral("line %1: %2").arg(lineNumber).arg(QLatin1StringView(what));
        };
        qsizetype pos = 0;
        // Six digits at most keep toInt far from overflow; a seventh lands on the tab check below
        // and is refused.
        while (pos < line.size() && line[pos].isDigit() && pos < 6)
            ++pos;
        if (pos == 0 || pos >= line.size() || line[pos] != u'\t') {
            fault("expected an id and a tab");
            continue;
        }
        const int id = line.first(pos).toInt();
        while (pos < line.size() && line[pos] == u'\t')
            ++pos;
        if (pos >= line.size() || line[pos] != u'"') {
            fault("expected a quoted text");
            continue;
        }
        const auto text = readQuoted(line, pos);
        if (!text) {
            fault("unterminated text or unknown escape");
            continue;
        }
        const QStringView rest = line.sliced(pos).trimmed();
        if (!rest.isEmpty() && !rest.startsWith(u'#')) {
            fault("unexpected text after the closing quote");
            continue;
        }
        if (!isKnownId(id)) {
            fault("id outside 1000-1145 and 2000-2145");
            continue;
        }
        // The first entry stays; insert would silently replace it.
        if (table.texts.contains(id)) {
            fault("id given twice");
            continue;
        }
        table.texts.insert(id, *text);
    }
    return table;
}

QList<int> missingIds(const StringTable &table)
{
    QList<int> missing;
    for (int base : { frenchBase, englishBase }) {
        for (int n = 0; n <= lastStringNumber; ++n) {
            if (!table.texts.contains(base + n))
                missing << base + n;
        }
    }
    return missing;
}

std::optional<QString> stringText(int id)
{
    const auto &texts = builtInTable().texts;
    const auto found = texts.constFind(id);
    if (found == texts.constEnd())
        return std::nullopt;
    return *found;
}

QString loadString(int base, int n)
{
    // Base 2000 with n 41 tries 2041, then 1041. An entry that is present but empty counts as
    // found and does not fall back.
    if (auto text = stringText(base + n))
        return *text;
    return stringText(frenchBase + n).value_or(QString());
}

} // namespace resources
