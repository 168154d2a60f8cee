#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;

// The print-size chooser: three page pictures ("Narrow", "Medium", "Full Page") and "&Cancel",
// closing with the results PrintSizeForResult reads. GUI thread only; lives while shown.
class TPrintSizeForm : public QDialog {
    Q_OBJECT
public:
    explicit TPrintSizeForm(QWidget* parent = nullptr);

private:
    QToolButton* SizeButton(const QString& name, const QString& caption, double widthShare, int result);

    QLabel* PromptLabel;
    QToolButton* NarrowButton;
    QToolButton* MediumButton;
    QToolButton* FullButton;
    QPushButton* CancelButton;
};
