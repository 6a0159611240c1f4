#pragma once

#include <QString>

namespace startup {

// The splash window as the start routine and the conversion see it: one line of progress text,
// shown at once. The program's splash window implements it; tests record what it was given.
class StatusDisplay
{
public:
    virtual ~StatusDisplay() = default;
    virtual void setStatus(const QString &text) = 0;
};

} // namespace startup
