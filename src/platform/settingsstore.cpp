/*
 * Reads and writes settings as a list of raw lines, so a write can put back the bytes it has no
 * business with. Both the read and the write parse the whole file afresh at each call, and nothing
 * is kept in memory between calls. They share the same small parsers, which decide whether a line
 * opens a key, holds a value or is passed over, so a stored value is found again by the same
 * rules. A write edits the list, joins it and replaces the file.
 */
#include "platform/settingsstore.h"

#include "platform/filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace platform {

namespace {

// Callers see the default value under an empty name: valueOf() turns this mark into one and
// setValue() turns it back, which is why setValue() refuses the mark itself as a name.
const char defaultValueName[] = "@";

// One line of the file without its line break; `ending` keeps the break as it was ("\n", "\r\n", "").
struct Line
{
    QByteArray text;
    QByteArray ending;
};

// Joining text and ending of all the lines gives the content back byte for byte, which setValue()
// relies on. "a=1\r\nb" becomes {"a=1", "\r\n"} and {"b", ""}. Empty content gives no lines, and a
// final line break adds no empty line after it.
std::vector<Line> splitLines(const QByteArray &content)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0) {
            lines.push_back({ content.mid(start), QByteArray() });
            break;
        }
        qsizetype textEnd = end;
        // The comparison with start keeps an empty line from looking at the byte before it. One
        // "\r" at most goes to the ending; another before it stays in the text.
        if (textEnd > start && content.at(textEnd - 1) == '\r')
            --textEnd;
        lines.push_back({ content.mid(start, textEnd - start), content.mid(textEnd, end + 1 - textEnd) });
        start = end + 1;
    }
    return lines;
}

// The key path of a "[...]" line, or nothing.
std::optional<QString> sectionOf(const QByteArray &line)
{
    // Blanks around the brackets are ignored, those inside are kept. "[]" gives an empty key path,
    // which is not the same as no section.
    const QByteArray trimmed = line.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith('[') && trimmed.endsWith(']'))
        return QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2));
    return std::nullopt;
}

// The first byte alone decides, with no trimming: a line with a blank before the ";" is not a
// comment here.
bool isComment(const QByteArray &line)
{
    return line.startsWith(';') || line.startsWith('#');
}

// The value of a "name=data" line, or nothing.
std::optional<std::pair<QString, QString>> valueOf(const QByteArray &line)
{
    // A section line may hold an "=" too: "[a=b]" opens a key and must not be read as a value.
    if (isComment(line) || sectionOf(line))
        return std::nullopt;
    const qsizetype equals = line.indexOf('=');
    // At 0 the line has no name before the "=", so "=x" is skipped like a line without "=".
    if (equals <= 0)
        return std::nullopt;
    QString name = QString::fromUtf8(line.left(equals));
    if (name == QLatin1String(defaultValueName))
        name.clear();
    return std::make_pair(name, QString::fromUtf8(line.mid(equals + 1)));
}

bool sameKey(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

SettingsStore::SettingsStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString SettingsStore::defaultFilePath()
{
    return configFilePath("TORNBELLE_SETTINGS", QStringLiteral("settings.ini"));
}

Result<SettingsStore::Values> SettingsStore::values(const QString &keyPath) const
{
    QFile file(m_filePath);
    if (!file.exists())
        return makeError(Error::Code::NotFound, QStringLiteral("no settings file at %1").arg(m_filePath));
    if (!file.open(QIODevice::ReadOnly))
        return makeError(
            Error::Code::Io, QStringLiteral("cannot read %1: %2").arg(m_filePath, file.errorString()));
    const std::vector<Line> lines = splitLines(file.readAll());

    bool inKey = false;
    // Kept apart from the result so that a key without values gives an empty list, not NotFound. A
    // key whose header stands several times gathers the values of all its sections.
    bool keyFound = false;
    Values result;
    for (const Line &line : lines) {
        if (const auto section = sectionOf(line.text)) {
            inKey = sameKey(*section, keyPath);
            keyFound = keyFound || inKey;
            continue;
        }
        if (!inKey)
            continue;
        if (auto value = valueOf(line.text)) {
            // A name that stands twice keeps its first place and its last data, as a rewrite would.
            auto existing = std::find_if(
                result.begin(), result.end(), [&](const auto &row) { return row.first == value->first; });
            if (existing != result.end())
                existing->second = value->second;
            else
                result.push_back(std::move(*value));
        }
    }
    if (!keyFound)
        return makeError(Error::Code::NotFound, QStringLiteral("no key %1 in %2").arg(keyPath, m_filePath));
    return result;
}

Result<void> SettingsStore::setValue(const QString &keyPath, const QString &name, const QString &data)
{
    const auto unfit = [](const QString &text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
            || text.contains(QChar(0));
    };
    // These refusals keep a stored line readable as what it was. The name "a=b" with data "c"
    // would be written "a=b=c" and read back as "a" with data "b=c". An "=" in the data does no
    // harm, since the first one splits the line.
    if (unfit(keyPath) || keyPath.contains(QLatin1Char(']')) || unfit(name) || name.contains(QLatin1Char('='))
        || name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char(';'))
        || name.startsWith(QLatin1Char('#')) || name == QLatin1String(defaultValueName) || unfit(data))
        return makeError(Error::Code::Invalid, QStringLiteral("a settings value must fit on one line"));

    QByteArray content;
    QFile existing(m_filePath);
    // With no file yet the content stays empty, so the code below appends the key and its value to
    // an empty list.
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return makeError(Error::Code::Io,
                QStringLiteral("cannot read %1: %2").arg(m_filePath, existing.errorString()));
        content = existing.readAll();
        // Closed before the new file takes its place, as Windows can refuse to replace a file that
        // is open.
        existing.close();
    }
    std::vector<Line> lines = splitLines(content);

    const QByteArray storedName = name.isEmpty() ? QByteArray(defaultValueName) : name.toUtf8();
    const QByteArray newLine = storedName + '=' + data.toUtf8();

    bool inKey = false;
    std::optional<size_t> keyLine;
    std::optional<size_t> lastOfKey; // the key's last value line, where a new value goes
    std::optional<size_t> valueLine;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (const auto section = sectionOf(lines[i].text)) {
            inKey = sameKey(*section, keyPath);
            if (inKey && !keyLine) {
                keyLine = i;
                // Starting at the header lets a key without values take its first one right below
                // it. With the header at 0, values at 1 and 2 and a blank line at 3, the new line
                // goes in at 3, before the blank.
                lastOfKey = i;
            }
            continue;
        }
        if (!inKey)
            continue;
        if (const auto value = valueOf(lines[i].text)) {
            lastOfKey = i;
            if (value->first == name)
                valueLine = i; // the last one, the one a read sees
        }
    }

    // New lines take the break of the file's first line, so a "\r\n" file gets "\r\n"; "\n" serves
    // when there is none to copy.
    QByteArray ending = "\n";
    if (!lines.empty() && !lines.front().ending.isEmpty())
        ending = lines.front().ending;
    if (valueLine) {
        lines[*valueLine].text = newLine;
    } else if (lastOfKey) {
        // A last line without a break would run into the new one: "A=1" and "B=2" would become
        // "A=1B=2".
        if (lines[*lastOfKey].ending.isEmpty())
            lines[*lastOfKey].ending = ending;
        lines.insert(lines.begin() + qsizetype(*lastOfKey) + 1, Line { newLine, ending });
    } else {
        if (!lines.empty() && lines.back().ending.isEmpty())
            lines.back().ending = ending;
        lines.push_back({ '[' + keyPath.toUtf8() + ']', ending });
        lines.push_back({ newLine, ending });
    }

    QByteArray out;
    for (const Line &line : lines)
        out += line.text + line.ending;

    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder))
        return makeError(Error::Code::Io, QStringLiteral("cannot create %1").arg(folder));
    QSaveFile file(m_filePath);
    // The order matters: a failed or short write never reaches commit(), and a QSaveFile destroyed
    // without it drops its temporary file and leaves the old settings in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        return makeError(
            Error::Code::Io, QStringLiteral("cannot write %1: %2").arg(m_filePath, file.errorString()));
    return {};
}

} // namespace platform
