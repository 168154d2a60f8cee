#include "OSError.h"

#include <cstring>

EOSError::EOSError(int code, const QString& message)
    : std::runtime_error(message.toStdString()), FCode(code) {}

QString SysErrorMessage(int code) {
    char buffer[256];
    // The GNU form returns the text, which need not be in the buffer.
    return QString::fromLocal8Bit(strerror_r(code, buffer, sizeof buffer));
}
