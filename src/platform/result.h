#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace platform {

// What went wrong when reading outside input: a code to branch on and a message for maintainers.
// The clerk's text is chosen by the caller from the string table.
struct Error
{
    enum class Code {
        NotFound,
        Locked, // held by another process
        Corrupt, // a file whose bytes do not make sense
        Io, // read, write, rename failed
        Unsupported, // a statement or feature this layer does not offer
        Invalid, // a value or argument that cannot be used
        Failed, // anything else
    };
    Code code = Code::Failed;
    QString message;
    // The number the clerk's box shows when the condition has one of its own (3704 an operation
    // on a closed recordset); 0: the number of the code (see errorNumber()).
    int number = 0;
};

template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value)
        : m_state(std::move(value))
    {
    }
    Result(Error error)
        : m_state(std::move(error))
    {
    }

    explicit operator bool() const { return std::holds_alternative<T>(m_state); }
    bool ok() const { return std::holds_alternative<T>(m_state); }
    T &value() { return std::get<T>(m_state); }
    const T &value() const { return std::get<T>(m_state); }
    T &operator*() { return value(); }
    const T &operator*() const { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    const Error &error() const { return std::get<Error>(m_state); }

private:
    std::variant<T, Error> m_state;
};

// A result with no value.
template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error))
    {
    }

    explicit operator bool() const { return !m_error; }
    bool ok() const { return !m_error; }
    const Error &error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

inline Error makeError(Error::Code code, QString message)
{
    return Error { code, std::move(message) };
}

// An error whose box shows a number of its own.
inline Error makeNumberedError(int number, QString message)
{
    return Error { Error::Code::Failed, std::move(message), number };
}

} // namespace platform
