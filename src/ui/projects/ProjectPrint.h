#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QPainter>

#include "ProjectSheet.h"

class QPrinter;
class QWidget;
class TVelmoProject;

// The system's printers and print dialog; tests replace them with a printer that writes PDF.
class IPrinterHost {
public:
    virtual ~IPrinterHost() = default;
    virtual bool HasPrinter() const = 0;
    // Shows the print dialog for printer (copies, pages, destination); false when cancelled.
    virtual bool ExecPrintDialog(QPrinter& printer, QWidget* parent) = 0;
};

std::unique_ptr<IPrinterHost> CreateSystemPrinterHost();

// Prints the project's sheet after the print dialog: false without a printer or when the dialog
// was cancelled, true when a job was started.
bool PrintProject(const TVelmoProject& project, TPrintSize size, IPrinterHost& host,
                  QWidget* parent = nullptr);
// The whole job on printer, titled with the project title; false when printing did not start.
bool PrintProjectPages(const TVelmoProject& project, TPrintSize size, QPrinter& printer);

// Sheet pages as images of a paper size at a resolution, white, for pictures of a sheet.
class TImageSheetCanvas : public ISheetCanvas {
public:
    TImageSheetCanvas(QSize pageDots, int dotsPerInch);
    ~TImageSheetCanvas() override;

    QPainter& Painter() override { return FPainter; }
    int Resolution() const override { return FResolution; }
    int PageWidth() const override { return FSize.width(); }
    int PageHeight() const override { return FSize.height(); }
    bool NewPage() override;
    // Ends painting; the pages drawn so far.
    const std::vector<QImage>& Finish();

private:
    void StartPage();

    QSize FSize;
    int FResolution;
    std::vector<QImage> FPages;
    QPainter FPainter;
};
