#pragma once
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The bilingual string table compiled into the program (source: resources/strings.txt). String n of
// a language is the entry at the language base plus n: 1000 + n in French, 2000 + n in English.
namespace resources {

inline constexpr int frenchBase = 1000;
inline constexpr int englishBase = 2000;
inline constexpr int lastStringNumber = 145;

// The text of a full id (1076, 2041), or nullopt when the table has no such entry.
std::optional<QString> stringText(int id);

// String n at the language base; when that entry is missing, the French one; "" only when both are.
QString loadString(int base, int n);

// A string-table source read line by line, for the table's own checks.
struct StringTable
{
    QHash<int, QString> texts;
    QStringList errors; // one per faulty line, naming it
};

StringTable parseStringTable(QByteArrayView utf8Source);

// The ids of either half (base + 0 to base + 145) that the table lacks, in ascending order.
QList<int> missingIds(const StringTable &table);

} // namespace resources
