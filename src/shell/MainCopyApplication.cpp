/*
 * Wraps QApplication::notify so that exceptions thrown while an event is delivered go to the
 * installed handler. With no handler installed, they are rethrown unchanged.
 */
#include "MainCopyApplication.h"

#include <stdexcept>

TMainCopyApplication::TMainCopyApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TMainCopyApplication::SetExceptionHandler(TExceptionHandler handler) {
    FExceptionHandler = std::move(handler);
}

bool TMainCopyApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        if (!FExceptionHandler)
            throw;
        FExceptionHandler(error);
    } catch (...) {
        if (!FExceptionHandler)
            throw;
        // Exceptions that are not std::exception reach the handler as a runtime_error with fixed
        // text.
        FExceptionHandler(std::runtime_error("Unknown error"));
    }
    // After the handler has run, the event is reported as not handled.
    return false;
}
