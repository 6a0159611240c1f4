/*
 * Stateless rules that turn the search heading and the limit box's text into search parameters.
 */
#include "parts/searchrules.h"

#include "platform/lenientnumber.h"

#include <algorithm>
#include <limits>

namespace parts {

QString groupCodeFromCaption(const QString &caption)
{
    // The dash must stand fifth from the end: "X-  12" gives "12", "X-12" gives nothing.
    if (caption.size() < 5 || caption.at(caption.size() - 5) != u'-')
        return QString();
    return caption.right(4).trimmed();
}

qint32 lineLimitFromText(const QString &text)
{
    const qint64 rounded = platform::roundHalfEven(platform::readLenientNumber(text));
    // Clamping before the cast keeps huge numbers from wrapping.
    return qint32(std::clamp<qint64>(rounded, 0, std::numeric_limits<qint32>::max()));
}

bool lineLimitKeepsCharacter(QChar character)
{
    return (character >= u'0' && character <= u'9') || character == u'.' || character == u'\b';
}

} // namespace parts
