#pragma once

#include <cerrno>
#include <stdexcept>

#include <QString>

#include "QelSysUtils.h"

// An operating-system failure: the errno value and the system's text for it. Raised by the
// volume operations that the callers show to the operator with its message.
class EOSError : public std::runtime_error {
public:
    EOSError(int code, const QString& message);
    int Code() const { return FCode; }

private:
    int FCode;
};

// The fixed failure codes a job reports where no call supplied one, as errno values.
constexpr int errFileNotFound = ENOENT;    // no such file
constexpr int errAccessDenied = EACCES;    // access denied
constexpr int errInvalidData = EIO;        // data read back differs from what was written
constexpr int errCurrentDirectory = EBUSY; // the folder is in use and cannot be removed
constexpr int errWriteProtect = EROFS;     // the medium is write protected
constexpr int errCannotMake = EIO;         // the file or folder cannot be created
constexpr int errDirNotEmpty = ENOTEMPTY;  // the folder is not empty
constexpr int errAlreadyExists = EEXIST;   // the file or folder already exists
constexpr int errAborted = ECANCELED;      // the operation was cancelled
