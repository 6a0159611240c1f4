#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace dbase {

// The tables' single-byte code page (Windows-1252), both ways, exactly: every byte has one
// character; the five bytes the code page leaves undefined map to the C1 controls of the same
// value, so any byte read is written back unchanged.
QString decodeText(const char *bytes, qsizetype length);
inline QString decodeText(const QByteArray &bytes)
{
    return decodeText(bytes.constData(), bytes.size());
}

// Fails (Error::Code::Invalid) on a character the code page cannot hold; never substitutes.
platform::Result<QByteArray> encodeText(const QString &text);

// Sort weights of a byte: case and accents folded to the base letter ("é" and "E" weigh as "E").
const unsigned char *primaryWeights();
// Case folded, accents kept: breaks ties between texts that differ only by accents.
const unsigned char *caseFoldedBytes();

} // namespace dbase
