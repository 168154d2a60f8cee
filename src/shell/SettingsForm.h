#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

// A language file's base name as the settings dialog offers it: letters A to Z lower-cased, then
// the first letter and each letter after a blank upper-cased ("spanish" gives "Spanish").
QString LanguageDisplayName(const QString& baseName);
// The languages of the "*.lng" files in folder, offered names, sorted.
QStringList LanguageNames(const QString& folder);

// The "Application Settings" dialog: language, concurrent formats, hash method, sounds, drive
// list options and logging. It edits Settings() and the format limiter only when confirmed.
// GUI thread only; lives while shown.
class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TSettingsForm(QWidget* owner = nullptr);

    void LoadSettings();
    // Copies the controls into the settings, changes the language and reloads the player list.
    void StoreSettings();
    // The present controls depend on no other; kept as the one place such rules would go.
    void UpdateSettingsControls();

private:
    void CreateComponents();

    QGroupBox* LanguageGroup;
    QComboBox* LanguageCombo;
    QGroupBox* ProcessGroup;
    QLabel* MaxFormatLabel;
    QSpinBox* MaxFormatEdit;
    QLabel* HashMethodLabel;
    QComboBox* HashMethodCombo;
    QCheckBox* SoundNotificationsBox;
    QGroupBox* DriveGroup;
    QCheckBox* ShowUSBDetailsBox;
    QCheckBox* HideAbsentDrivesBox;
    QCheckBox* HideMasterDrivesBox;
    QGroupBox* LogGroup;
    QCheckBox* DebugBox;
    QCheckBox* LogToDeviceBox;
    QPushButton* OkButton;
    QPushButton* CancelButton;
};

// Shows the settings dialog owned by owner; true when the operator confirmed it.
bool RunSettingsDialog(QWidget* owner);
