#include "resources/hiddenstrings.h"

#include "resources/cp1252.h"
#include "resources/hiddenscheme.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace resources::detail {
extern const unsigned char customResource101[];
extern const std::size_t customResource101Size;
extern const unsigned char customResource102[];
extern const std::size_t customResource102Size;
} // namespace resources::detail

namespace resources {
namespace scheme = hiddenscheme;

namespace {

HiddenStringTable &programTable()
{
    static HiddenStringTable table;
    return table;
}

int byteAt(const QByteArray &bytes, qsizetype pos)
{
    return static_cast<unsigned char>(bytes[pos]);
}

// Offset k of the index: bytes 2k (low) and 2k + 1 (high).
int offsetAt(const QByteArray &index, int k)
{
    return byteAt(index, 2 * k) + 256 * byteAt(index, 2 * k + 1);
}

} // namespace

QByteArray customResource(int id)
{
    if (id == 101)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(detail::customResource101),
            qsizetype(detail::customResource101Size));
    if (id == 102)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(detail::customResource102),
            qsizetype(detail::customResource102Size));
    return {};
}

void HiddenStringTable::loadIndex()
{
    loadIndex(customResource(102));
}

void HiddenStringTable::loadIndex(QByteArray index)
{
    gabCustomIndex = std::move(index);
}

void HiddenStringTable::loadData()
{
    loadData(customResource(101));
}

void HiddenStringTable::loadData(QByteArray data)
{
    gabCustomData = std::move(data);
    // The key region starts at offset 28: index bytes 56 (low) and 57 (high).
    gvCustomEnd = gabCustomIndex.size() >= scheme::indexSize ? offsetAt(gabCustomIndex, 28) : 0;
}

QString HiddenStringTable::CustomString(int intIndex) const
{
    if (intIndex < 0 || intIndex >= scheme::entryCount || gabCustomIndex.size() < scheme::indexSize)
        return {};
    const int s = offsetAt(gabCustomIndex, intIndex);
    const int e = offsetAt(gabCustomIndex, intIndex + 1);
    const int length = e - s;
    // A table that does not hold the entry and its key bytes is not ours: read nothing past its end.
    if (length < 2 || e > gabCustomData.size() || gvCustomEnd + length - 2 >= gabCustomData.size())
        return {};

    const int a
        = (byteAt(gabCustomData, s + length - 1) - scheme::amount + scheme::modulus) % scheme::modulus;
    const int b
        = (byteAt(gabCustomData, s) - scheme::amount - byteAt(gabCustomData, gvCustomEnd) + scheme::modulus)
            % scheme::modulus
        - a;
    QString work;
    work.reserve(length - 2);
    for (int i = 1; i <= length - 2; ++i) {
        const int code = (byteAt(gabCustomData, s + i) - byteAt(gabCustomData, gvCustomEnd + i) - b
                             + scheme::addend + scheme::modulus)
            % scheme::modulus;
        // Our encoder never yields a negative code; a foreign table still gets some byte, not a fault.
        work += QChar(cp1252ToUnicode(static_cast<unsigned char>(code)));
    }
    std::reverse(work.begin(), work.end());
    return work;
}

void loadCustomIndex()
{
    programTable().loadIndex();
}

void loadCustomData()
{
    programTable().loadData();
}

QString CustomString(int intIndex)
{
    return programTable().CustomString(intIndex);
}

} // namespace resources
