/*
 * Keeps the errno value beside the message that std::runtime_error holds.
 */
#include "OSError.h"

EOSError::EOSError(int code, const QString& message)
    : std::runtime_error(message.toStdString()), FCode(code) {}
