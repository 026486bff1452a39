#pragma once

#include <stdexcept>

#include <QString>

/// Errors raised by the program's components. The main window's exception
/// handler shows message() when its own handling fails.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

/// A value outside the range a property takes.
class RangeError : public Error
{
public:
    RangeError() : Error(QStringLiteral("Range check error")) {}
};

/// An index outside a list.
class ListIndexError : public Error
{
public:
    explicit ListIndexError(qint64 index)
        : Error(QStringLiteral("List index out of bounds (%1)").arg(index))
    {
    }
};

/// A file-system call that failed, with its errno.
class InOutError : public Error
{
public:
    explicit InOutError(int code) : Error(QStringLiteral("I/O error %1").arg(code)), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

/// A failure of the error-log database or one of its tables.
class DatabaseError : public Error
{
public:
    using Error::Error;
};

/// The table could not be reached because another program holds it: it is
/// in use, not damaged, and is left as it is.
class TableBusyError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

/// The table's file is damaged or holds no error log.
class TableDamagedError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};
