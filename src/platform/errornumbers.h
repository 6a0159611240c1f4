#pragma once

#include "platform/result.h"

namespace platform {

// The numbers the clerk's boxes show before an error's description: the one table of them.
inline constexpr int errFileNotFound = 53;
inline constexpr int errPermissionDenied = 70; // a table held by another program
inline constexpr int errDeviceError = 57;
inline constexpr int errDamagedFile = 3;
inline constexpr int errNotSupported = 445;
inline constexpr int errInvalidValue = 5;
inline constexpr int errOther = 51;
inline constexpr int errNoCurrentRecord = 3021;
inline constexpr int errObjectNotSet = 91;
inline constexpr int errNoControlElement = 340;
inline constexpr int errElementNotFound = 35601;
inline constexpr int errClosedObject = 3704; // an operation on a closed recordset
inline constexpr int errItemNotFound = 3265; // no such field
inline constexpr int errInvalidUseOfNull = 94;
inline constexpr int errNotConnected = 40006; // a request that could not be sent
inline constexpr int errSubscript = 9; // no such row of a table of the program's own

// The number of an error: its own when it has one, else the number of its code (53 not found,
// 70 locked, 57 input or output, 3 damaged, 445 not supported, 5 invalid, 51 anything else).
int errorNumber(const Error &error);

} // namespace platform
