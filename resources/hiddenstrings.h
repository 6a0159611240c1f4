#pragma once
#include <QByteArray>
#include <QString>

// The hidden string table: names the program uses but never keeps as plain text (the companion
// program, some request words of the transfer protocol, some received files, the working
// directory's marker file). Resource 102 is the offset index, resource 101 the scrambled entries
// followed by the key region; CustomString unscrambles an entry anew at every call, nothing is cached.
namespace resources {

// Entries in use. The others, up to 27, are empty.
inline constexpr int hsCompanion = 0;
inline constexpr int hsReqAccountingUpdate = 5;
inline constexpr int hsReqInitial1 = 7;
inline constexpr int hsReqInitial2 = 8;
inline constexpr int hsFileCatalogue1 = 9;
inline constexpr int hsFileCatalogue2 = 10;
inline constexpr int hsFileInitial1 = 11;
inline constexpr int hsFileCatProgram = 14;
inline constexpr int hsReqCatProgram = 15;
inline constexpr int hsMarkerFile = 17;
inline constexpr int hsFilePriceList = 18;
inline constexpr int hsFileInitial3 = 26;
inline constexpr int hsReqInitial3 = 27;

// Resource 101 or 102 as built into the program; empty for any other id.
QByteArray customResource(int id);

// One loaded table. The start routine loads the index early and the data later; an entry asked for
// before both are loaded, outside 0 to 27, or lying outside the data reads as "".
class HiddenStringTable final
{
public:
    void loadIndex(); // built-in resource 102
    void loadIndex(QByteArray index);
    void loadData(); // built-in resource 101; computes the key region's start from the index
    void loadData(QByteArray data);

    QString CustomString(int intIndex) const;

    qint32 customEnd() const { return gvCustomEnd; }

private:
    QByteArray gabCustomIndex;
    QByteArray gabCustomData;
    qint32 gvCustomEnd = 0;
};

// The program's own table, for the start routine's two loading steps and every reader after them.
void loadCustomIndex();
void loadCustomData();
QString CustomString(int intIndex);

} // namespace resources
