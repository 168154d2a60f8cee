#pragma once

#include <exception>

#include <QObject>
#include <QString>

// Application-wide services of the desktop program that outlive every window: the handler of
// unexpected errors on the GUI thread and the file filter of the project dialogs. Created once
// after the language is chosen; GUI thread only.
class TMainCopyDataModule : public QObject {
    Q_OBJECT
public:
    explicit TMainCopyDataModule(QObject* parent = nullptr);
    ~TMainCopyDataModule() override;

    // "DNXCopy Projects (*.dnxcopy);;All files (*)", for the open and save dialogs.
    static QString ProjectFileFilter();

    // An unexpected error: logged, then shown (and logged once more with "ERROR: ").
    void QelHandleException(const std::exception& error);
    void QelHandleExceptionMessage(const QString& text);
};
