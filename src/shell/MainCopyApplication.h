#pragma once

#include <exception>
#include <functional>

#include <QApplication>

// The desktop program's application object. An exception that escapes an event handler on the
// GUI thread reaches the installed handler instead of ending the program.
class TMainCopyApplication : public QApplication {
    Q_OBJECT
public:
    using TExceptionHandler = std::function<void(const std::exception&)>;

    TMainCopyApplication(int& argc, char** argv);
    void SetExceptionHandler(TExceptionHandler handler);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    TExceptionHandler FExceptionHandler;
};
