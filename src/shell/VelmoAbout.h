#pragma once

#include <functional>

#include <QDialog>
#include <QUrl>

#include "AboutPage.h"

class QPushButton;
class QTextBrowser;

// Opens a link, the user guide or its address with the desktop's default application; failures
// are not reported.
using TUrlOpener = std::function<void(const QUrl&)>;

// The about dialog: the about page beside the program with its folder and version filled in, and
// a button that opens the user guide. Created by the main window's Help command, shown modally.
// GUI thread only.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    // A page that cannot be read is reported as an error and leaves the page empty. opener
    // defaults to QDesktopServices.
    explicit TAboutForm(const TAboutFiles& files, QWidget* parent = nullptr, TUrlOpener opener = {});

    QTextBrowser* DetailInfo;
    QPushButton* HelpButton;
    QPushButton* CloseButton;

private:
    void FormCreate();
    void DetailInfoHotSpotClick(const QUrl& url);
    void HelpButtonClick();

    TAboutFiles FFiles;
    TUrlOpener FOpener;
};
