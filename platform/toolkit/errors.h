#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The error classes the program's handlers raise. Every one carries the
// message the default error box shows; none is ever caught by the program's
// own code, only by the guard at the event boundary.
class Exception : public std::exception {
public:
    explicit Exception(const QString& message);
    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A media device could not be opened or has none open.
class EMCIDeviceError : public Exception {
public:
    using Exception::Exception;
};

// A string list was read outside its entries.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

// A control refused to take another entry.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
