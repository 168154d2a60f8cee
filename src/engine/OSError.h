#pragma once

#include <stdexcept>

#include <QString>

// An operating-system failure: the errno value and the system's text for it. Raised by the
// volume operations that the callers show to the operator with its message.
class EOSError : public std::runtime_error {
public:
    EOSError(int code, const QString& message);
    int Code() const { return FCode; }

private:
    int FCode;
};

// The system's text for an errno value.
QString SysErrorMessage(int code);
