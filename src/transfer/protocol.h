#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

// The wire format spoken with the vendor's transfer server (docs/protocol.md holds the whole of it):
// five-character reply tokens, requests sent as they stand, acknowledgements that begin with "ENVOI",
// then the announced number of raw file bytes. Text is Windows-1252, one byte a character.
namespace transfer {

inline constexpr int tokenLength = 5;

// The server's replies, by their first five bytes.
enum class Reply {
    Bati1, // header of initial file 1
    Bati2, // header of initial file 2
    Bati3, // header of initial file 3
    Versi, // the server's three versions
    Qdinf, // header of the index archive
    Liste, // header of a price list
    Catax, // header of a catalogue part
    Dexal, // header of the catalogue-program update
    Velmo, // header of the accounting-program update
    Updat, // header of this program's update program
    Error, // the server refuses or fails the request in progress
};

// The reply a message begins with; nullopt for anything else (file data, or the opening message).
std::optional<Reply> replyToken(QByteArrayView message);
// The five characters of a reply ("LISTE").
QByteArray tokenText(Reply reply);
// True for the replies that announce a file.
bool isHeader(Reply reply);

// The opening message: "HELLO", and "HELLO3" when the chain of initial files starts at file 3 (blanks
// and line ends around the 3 do not count). The first message of a conversation is the opening
// whatever it holds; anything else starts at file 1.
inline constexpr char openingWord[] = "HELLO";
bool openingStartsAtFile3(QByteArrayView opening);

// Request words that are not hidden.
inline constexpr char reqVersions[] = "VERSI";
inline constexpr char reqPriceList[] = "LISTE";
inline constexpr char reqCatalogue1[] = "CAT  "; // two blanks
inline constexpr char reqCatalogue2[] = "CATA ";
inline constexpr char reqIndexArchive[] = "QDINFQDNET";
inline constexpr char reqProgramUpdate[] = "UPDA2";
inline constexpr char ackWord[] = "ENVOI";

// The lowest and highest announced size taken; anything else is refused before a file is opened.
inline constexpr qint64 largestFileSize = 2147483647; // 2^31 - 1

// The size a header announces: the text after the token read as a lenient number (blanks, tabs and
// line feeds ignored, reading ends at the first character that cannot continue it, no number is 0),
// rounded halves to even. Invalid when it lies outside 0 to 2^31 - 1.
platform::Result<qint64> headerSize(QByteArrayView header);

// The three versions of a "VERSI" reply: from the sixth character to the first ";", to the next ";",
// then all the rest. Invalid when the reply holds fewer than two ";".
platform::Result<std::array<QString, 3>> splitVersions(QByteArrayView reply);

// Where each header's file goes. Folders end with a backslash (program paths); the program folder is a
// folder of this machine, without one.
struct TargetFolders
{
    QString gvRepPrg; // "C:\PRG\"
    QString gvRepGL; // "C:\QDGL\"
    QString gvRepTravail; // the working directory, "C:\QDQD\" unless the options changed it
    QString programFolder; // this program's own folder
};

// The file a header's data goes into, chosen by the header and, for "CATAX", by the request in
// progress ("CAT" part 1, "CATA" part 2); empty when the header takes no file.
QString targetFile(Reply header, const QString &strRequete, const TargetFolders &folders);

// The acknowledgement of a header: "ENVOI" and the text of the reply table; nullopt when the header
// is not acknowledged (a "CATAX" while no catalogue part is asked for).
std::optional<QString> acknowledgement(
    Reply header, const QString &strRequete, const QString &strFichier, const QString &strCatalogue);

// The error report sent when the file in progress cannot be written or measured:
// "ERROR:" + number + description, nothing between the number and the description.
QString errorReport(int number, const QString &description);

// Text to wire bytes (Windows-1252) and back; characters the code page lacks are refused.
platform::Result<QByteArray> wireText(const QString &text);
QString fromWire(QByteArrayView bytes);

// ProgressBar1's value: lngRecu / lngTaille x 100 in single precision, 100 for an empty file, and never
// 100 or more before the last byte (single precision rounds 99.99999 up).
float progressPercent(qint64 lngRecu, qint64 lngTaille);

// The download label: the byte count, a blank, string 88, " (%", the percentage rounded halves to
// even, ")", CR LF, the rate with the format "##.00" and " k/s".
QString transferLabel(qint64 lngRecu, const QString &bytesWord, float percent, double rateKilobytes);
// "##.00": two decimals, no leading zero below 1 (0.5 gives ".50").
QString formatRate(double rateKilobytes);

// The platform's socket errors the transfer answers, as numbers.
enum SocketErrorNumber {
    errConnectionReset = 10054,
    errTimedOut = 10060,
    errConnectionRefused = 10061,
    errHostNotFound = 11001,
    errNoAddress = 11004,
};

} // namespace transfer
