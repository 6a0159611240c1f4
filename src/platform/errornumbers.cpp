/*
 * Reduces an Error to the number shown for it: a number of its own wins, and 0 means it has none,
 * so the code decides.
 */
#include "platform/errornumbers.h"

namespace platform {

int errorNumber(const Error &error)
{
    if (error.number != 0)
        return error.number;
    switch (error.code) {
    case Error::Code::NotFound:
        return errFileNotFound;
    case Error::Code::Locked:
        return errPermissionDenied;
    case Error::Code::Io:
        return errDeviceError;
    case Error::Code::Corrupt:
        return errDamagedFile;
    case Error::Code::Unsupported:
        return errNotSupported;
    case Error::Code::Invalid:
        return errInvalidValue;
    case Error::Code::Failed:
        return errOther;
    }
    // Reached only when the code matches no case above.
    return errOther;
}

} // namespace platform
