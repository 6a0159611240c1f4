/*
 * Translates between the bytes of the transfer conversation and the values the program works with,
 * and keeps no state of its own. replyToken recognises the word a message opens with, and
 * headerSize or splitVersions reads what follows that word. The resulting Reply, together with the
 * request word where one reply serves two requests, selects both the file to write in targetFile
 * and the answer in acknowledgement. The remaining functions convert text and format the progress
 * display.
 */
#include "transfer/protocol.h"

#include "dbase/codepage.h"
#include "platform/lenientnumber.h"
#include "resources/hiddenstrings.h"

#include <cmath>

namespace transfer {

namespace {

struct TokenRow
{
    Reply reply;
    const char *text;
};

// Read in both directions, by replyToken and tokenText. Both take tokenLength bytes from the text
// without looking for its end, so a new row needs a word of at least that length.
constexpr TokenRow tokens[] = {
    { Reply::Bati1, "BATI1" },
    { Reply::Bati2, "BATI2" },
    { Reply::Bati3, "BATI3" },
    { Reply::Versi, "VERSI" },
    { Reply::Qdinf, "QDINF" },
    { Reply::Liste, "LISTE" },
    { Reply::Catax, "CATAX" },
    { Reply::Dexal, "DEXAL" },
    { Reply::Velmo, "VELMO" },
    { Reply::Updat, "UPDAT" },
    { Reply::Error, "ERROR" },
};

QString ack(const QString &rest)
{
    return QLatin1StringView(ackWord) + rest;
}

} // namespace

std::optional<Reply> replyToken(QByteArrayView message)
{
    // first() requires that many bytes, so a shorter message is turned away here. Whatever follows
    // the word is ignored, which lets a header match with its size attached.
    if (message.size() < tokenLength)
        return std::nullopt;
    const QByteArrayView head = message.first(tokenLength);
    for (const TokenRow &row : tokens) {
        if (head == QByteArrayView(row.text, tokenLength))
            return row.reply;
    }
    return std::nullopt;
}

QByteArray tokenText(Reply reply)
{
    for (const TokenRow &row : tokens) {
        if (row.reply == reply)
            return QByteArray(row.text, tokenLength);
    }
    return QByteArray();
}

bool isHeader(Reply reply)
{
    // These two replies carry their whole content in the message itself, with no file size to
    // read. A value added to Reply counts as a header unless it is excluded here too.
    return reply != Reply::Versi && reply != Reply::Error;
}

bool openingStartsAtFile3(QByteArrayView opening)
{
    const QByteArrayView word(openingWord);
    // Spaces around the digit are tolerated, but the rest must be exactly "3": " 3 " matches,
    // while "30" and an empty rest do not.
    return opening.startsWith(word) && opening.sliced(word.size()).trimmed() == QByteArrayView("3");
}

platform::Result<qint64> headerSize(QByteArrayView header)
{
    const QByteArrayView rest = header.size() > tokenLength ? header.sliced(tokenLength) : QByteArrayView();
    const double read = platform::readLenientNumber(fromWire(rest));
    // Checked while still a double, because converting NaN, infinity or a huge number to qint64
    // would be undefined. The half-unit margins admit what rounds into range: -0.5 passes and
    // becomes 0, and -0.6 is refused.
    if (!std::isfinite(read) || read < -0.5 || read >= double(largestFileSize) + 0.5)
        return platform::makeError(platform::Error::Code::Invalid,
            QStringLiteral("announced size out of range: %1")
                .arg(fromWire(rest.first(qMin(rest.size(), 40)))));
    const qint64 size = platform::roundHalfEven(read);
    if (size < 0 || size > largestFileSize)
        return platform::makeError(
            platform::Error::Code::Invalid, QStringLiteral("announced size out of range"));
    return size;
}

platform::Result<std::array<QString, 3>> splitVersions(QByteArrayView reply)
{
    // Only the first two semicolons divide the text, so "VERSI1.2;3;4;5" gives "1.2", "3" and
    // "4;5". Empty parts are accepted: "VERSI;;" succeeds with three empty strings.
    const QString rest = reply.size() > tokenLength ? fromWire(reply.sliced(tokenLength)) : QString();
    const qsizetype first = rest.indexOf(QLatin1Char(';'));
    const qsizetype second = first < 0 ? -1 : rest.indexOf(QLatin1Char(';'), first + 1);
    if (second < 0)
        return platform::makeError(
            platform::Error::Code::Invalid, QStringLiteral("version reply without two semicolons"));
    return std::array<QString, 3> { rest.left(first), rest.mid(first + 1, second - first - 1),
        rest.mid(second + 1) };
}

QString targetFile(Reply header, const QString &strRequete, const TargetFolders &folders)
{
    using resources::CustomString;
    switch (header) {
    case Reply::Bati1:
        return folders.gvRepPrg + CustomString(resources::hsFileInitial1);
    case Reply::Bati2:
        return folders.gvRepGL + QStringLiteral("ALS.DBF");
    case Reply::Bati3:
        return folders.gvRepPrg + CustomString(resources::hsFileInitial3);
    case Reply::Qdinf:
        return folders.gvRepTravail + QStringLiteral("QDINFO.ARJ");
    case Reply::Liste:
        return folders.gvRepPrg + CustomString(resources::hsFilePriceList);
    case Reply::Catax:
        // One reply word serves both parts of a catalogue, so strRequete decides which file is
        // written. With any other request word the name is empty, and acknowledgement likewise
        // returns nullopt.
        if (strRequete == QLatin1StringView("CAT"))
            return folders.gvRepPrg + CustomString(resources::hsFileCatalogue1);
        if (strRequete == QLatin1StringView("CATA"))
            return folders.gvRepPrg + CustomString(resources::hsFileCatalogue2);
        return QString();
    case Reply::Dexal:
        return folders.gvRepTravail + CustomString(resources::hsFileCatProgram);
    case Reply::Velmo:
        return folders.gvRepTravail + QStringLiteral("VELMVERS.ARJ");
    case Reply::Updat:
        return folders.programFolder + QStringLiteral("/UPDATE.EXE");
    case Reply::Versi:
    case Reply::Error:
        break;
    }
    return QString();
}

// Pairs with targetFile: the same header and strRequete pick the answer here. strFichier or
// strCatalogue is appended as it is, so an empty one leaves the bare request word.
std::optional<QString> acknowledgement(
    Reply header, const QString &strRequete, const QString &strFichier, const QString &strCatalogue)
{
    using resources::CustomString;
    switch (header) {
    case Reply::Bati1:
        return ack(CustomString(resources::hsReqInitial1));
    case Reply::Bati2:
        return ack(CustomString(resources::hsReqInitial2));
    case Reply::Bati3:
        return ack(CustomString(resources::hsReqInitial3));
    case Reply::Qdinf:
        return ack(QStringLiteral("QDINF"));
    case Reply::Liste:
        return ack(QStringLiteral("LISTE") + strFichier);
    case Reply::Catax:
        if (strRequete == QLatin1StringView("CAT"))
            return ack(QLatin1StringView(reqCatalogue1) + strCatalogue);
        if (strRequete == QLatin1StringView("CATA"))
            return ack(QLatin1StringView(reqCatalogue2) + strCatalogue);
        return std::nullopt;
    case Reply::Dexal:
        return ack(QStringLiteral("DEXAL") + strFichier);
    case Reply::Velmo:
        return ack(QStringLiteral("VELMO") + strFichier);
    case Reply::Updat:
        return ack(QStringLiteral("UPDAT"));
    case Reply::Versi:
    case Reply::Error:
        break;
    }
    return std::nullopt;
}

QString errorReport(int number, const QString &description)
{
    return QStringLiteral("ERROR:") + QString::number(number) + description;
}

platform::Result<QByteArray> wireText(const QString &text)
{
    return dbase::encodeText(text);
}

QString fromWire(QByteArrayView bytes)
{
    return dbase::decodeText(bytes.constData(), bytes.size());
}

float progressPercent(qint64 lngRecu, qint64 lngTaille)
{
    // An empty file counts as complete at once, which also avoids dividing by zero.
    if (lngTaille <= 0)
        return 100.0f;
    const float percent = float(double(lngRecu) / double(lngTaille) * 100.0);
    // A waiting step takes 100 as the end of the file, so rounding to float must not reach it
    // early. With 999999999 of 1000000000 bytes, 99.9999999 becomes 100.0f, and the largest float
    // below 100 is returned instead.
    if (lngRecu < lngTaille && percent >= 100.0f)
        return std::nextafter(100.0f, 0.0f);
    return percent;
}

QString formatRate(double rateKilobytes)
{
    if (!std::isfinite(rateKilobytes) || rateKilobytes < 0)
        rateKilobytes = 0;
    QString text = QString::number(rateKilobytes, 'f', 2);
    // Drops the leading zero of a rate below one: 0.5 shows as ".50" and 0 as ".00", while 12.5
    // stays "12.50".
    if (text.startsWith(QLatin1Char('0')))
        text.remove(0, 1);
    return text;
}

QString transferLabel(qint64 lngRecu, const QString &bytesWord, float percent, double rateKilobytes)
{
    // The percentage is rounded only for display, so the label can read (%100) while
    // progressPercent still reports slightly less.
    return QString::number(lngRecu) + QLatin1Char(' ') + bytesWord + QStringLiteral(" (%")
        + QString::number(platform::roundHalfEven(double(percent))) + QStringLiteral(")\r\n")
        + formatRate(rateKilobytes) + QStringLiteral(" k/s");
}

} // namespace transfer
