/*
 * Builds the application settings dialog and moves values between it and the shared settings. The
 * constructor creates the controls, translates them, and LoadSettings fills them from Settings()
 * and from the language files beside the program. Nothing is written back until RunSettingsDialog
 * sees the dialog accepted and calls StoreSettings, which also passes the format limit to the
 * limiter, switches the language and reloads the player list. Cancelling leaves every setting as
 * it was.
 */
#include "SettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ConcurrentLimiter.h"
#include "PlayerList.h"
#include "QelApplication.h"
#include "QelTranslate.h"
#include "QelTranslateUi.h"
#include "VelmoConst.h"

QString LanguageDisplayName(const QString& baseName) {
    QString name = baseName;
    // Only ASCII A to Z are changed, by code arithmetic, so other letters keep their case whatever
    // the locale.
    for (QChar& c : name)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    // A letter is raised when it is first or follows a blank: "NEW ZEALAND" is lowered and then
    // gives "New Zealand", while "pt-br" gives "Pt-br" because a hyphen does not count.
    for (qsizetype i = 0; i < name.size(); ++i)
        if ((i == 0 || name[i - 1] == u' ') && name[i] >= u'a' && name[i] <= u'z')
            name[i] = QChar(name[i].unicode() - (u'a' - u'A'));
    return name;
}

QStringList LanguageNames(const QString& folder) {
    QStringList names;
    // completeBaseName drops only the last suffix, so "english.lng" is offered as "English";
    // folders are left out by the Files filter.
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.lng")}, QDir::Files))
        names << LanguageDisplayName(file.completeBaseName());
    names.sort();
    return names;
}

TSettingsForm::TSettingsForm(QWidget* owner) : QDialog(owner) {
    CreateComponents();
    // Runs once every control exists with its object name, and before LoadSettings fills in the
    // values.
    TranslateComponent(this);
    LoadSettings();
    // No smaller than the layout asks, so that every text can be read in any language.
    resize(QSize(802, 276).expandedTo(sizeHint()));
}

void TSettingsForm::CreateComponents() {
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(QStringLiteral("Application Settings"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(236, 255, 232));
    setPalette(pal);

    // Both helpers give each control a fixed object name next to its English caption and parent it
    // to the dialog.
    const auto box = [this](const char* name, const char* text) {
        auto* b = new QCheckBox(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    const auto group = [this](const char* name, const char* title) {
        auto* g = new QGroupBox(QString::fromUtf8(title), this);
        g->setObjectName(QString::fromLatin1(name));
        return g;
    };

    LanguageGroup = group("LanguageGroup", "Language");
    LanguageCombo = new QComboBox(LanguageGroup);
    LanguageCombo->setObjectName(QStringLiteral("LanguageCombo"));
    (new QVBoxLayout(LanguageGroup))->addWidget(LanguageCombo);

    ProcessGroup = group("ProcessGroup", "Process Settings");
    MaxFormatEdit = new QSpinBox(ProcessGroup);
    MaxFormatEdit->setObjectName(QStringLiteral("MaxFormatEdit"));
    // 0 is allowed and means no limit, as the label tells the operator.
    MaxFormatEdit->setRange(0, 20);
    MaxFormatLabel =
        new QLabel(QStringLiteral("Maximum concurrent drive formatting (0 is unlimited)"), ProcessGroup);
    MaxFormatLabel->setObjectName(QStringLiteral("MaxFormatLabel"));
    MaxFormatLabel->setBuddy(MaxFormatEdit);
    HashMethodCombo = new QComboBox(ProcessGroup);
    HashMethodCombo->setObjectName(QStringLiteral("HashMethodCombo"));
    // The combo's index is the stored hash method number, so LoadSettings and StoreSettings can
    // copy it directly; the entries must stay in method order.
    for (int method = 0; method < 4; ++method)
        HashMethodCombo->addItem(HashMethodName(method));
    HashMethodLabel = new QLabel(QStringLiteral("Hash Method for Verification"), ProcessGroup);
    HashMethodLabel->setObjectName(QStringLiteral("HashMethodLabel"));
    HashMethodLabel->setBuddy(HashMethodCombo);
    SoundNotificationsBox = box("SoundNotificationsBox", "Sound Notifications when checking and copying");
    auto* process = new QGridLayout(ProcessGroup);
    process->addWidget(MaxFormatEdit, 0, 0);
    process->addWidget(MaxFormatLabel, 0, 1);
    process->addWidget(HashMethodCombo, 1, 0);
    process->addWidget(HashMethodLabel, 1, 1);
    // The sound box spans both columns under the two value-and-label rows.
    process->addWidget(SoundNotificationsBox, 2, 0, 1, 2);

    DriveGroup = group("DriveGroup", "Drive Settings");
    ShowUSBDetailsBox = box("ShowUSBDetailsBox", "Show USB Device Serial Number for removable drives");
    HideAbsentDrivesBox = box("HideAbsentDrivesBox", "Hide disabled and absent drives");
    HideMasterDrivesBox = box("HideMasterDrivesBox", "Hide drives Set as Master");
    auto* drives = new QVBoxLayout(DriveGroup);
    for (QCheckBox* b : {ShowUSBDetailsBox, HideAbsentDrivesBox, HideMasterDrivesBox})
        drives->addWidget(b);

    LogGroup = group("LogGroup", "Log Settings");
    DebugBox = box("DebugBox", "Debug / Verbose Logging Mode");
    LogToDeviceBox = box("LogToDeviceBox", "Write individual log to device");
    auto* logs = new QVBoxLayout(LogGroup);
    logs->addWidget(DebugBox);
    logs->addWidget(LogToDeviceBox);
    // clicked fires only on user action, so LoadSettings calls UpdateSettingsControls itself after
    // setting the box.
    connect(DebugBox, &QCheckBox::clicked, this, &TSettingsForm::UpdateSettingsControls);

    OkButton = new QPushButton(QStringLiteral("&OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    // Default makes Enter accept the dialog.
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Two by two: language over process settings on the left, drive over log settings on the
    // right, with the buttons right-aligned below.
    auto* grid = new QGridLayout;
    grid->addWidget(LanguageGroup, 0, 0);
    grid->addWidget(ProcessGroup, 1, 0);
    grid->addWidget(DriveGroup, 0, 1);
    grid->addWidget(LogGroup, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void TSettingsForm::LoadSettings() {
    LanguageCombo->clear();
    LanguageCombo->addItems(LanguageNames(ProgFilesDir()));
    // MatchFixedString compares case-insensitively, so a stored language in any case finds its
    // offered name; a language with no file gives index -1 and nothing selected.
    LanguageCombo->setCurrentIndex(LanguageCombo->findText(CurrentLanguage(), Qt::MatchFixedString));
    const TVelmoSettings& s = Settings();
    MaxFormatEdit->setValue(s.MaxConcurrentFormats);
    HashMethodCombo->setCurrentIndex(
        s.HashMethod >= 0 && s.HashMethod < HashMethodCombo->count() ? s.HashMethod : -1);
    SoundNotificationsBox->setChecked(s.SoundNotifications);
    ShowUSBDetailsBox->setChecked(s.ShowUSBDetails);
    HideAbsentDrivesBox->setChecked(s.HideAbsentDrives);
    HideMasterDrivesBox->setChecked(s.HideMasterDrives);
    // Any Debug level above 0 shows as checked; StoreSettings writes back 1 or 0, so a higher
    // level becomes 1 once the dialog is confirmed.
    DebugBox->setChecked(s.Debug > 0);
    LogToDeviceBox->setChecked(s.LogToDevice);
    UpdateSettingsControls();
}

void TSettingsForm::StoreSettings() {
    TVelmoSettings& s = Settings();
    s.SoundNotifications = SoundNotificationsBox->isChecked();
    s.ShowUSBDetails = ShowUSBDetailsBox->isChecked();
    s.HideAbsentDrives = HideAbsentDrivesBox->isChecked();
    s.HideMasterDrives = HideMasterDrivesBox->isChecked();
    s.LogToDevice = LogToDeviceBox->isChecked();
    s.Debug = DebugBox->isChecked() ? 1 : 0;
    // With no selection the stored method is kept as it was.
    if (HashMethodCombo->currentIndex() >= 0)
        s.HashMethod = HashMethodCombo->currentIndex();
    s.MaxConcurrentFormats = MaxFormatEdit->value();
    // The limiter takes the new maximum at once, not only at the next start.
    FormatLimiter().SetMaxConcurrentActions(s.MaxConcurrentFormats);
    SetLanguage(LanguageCombo->currentText(), SettingsFile());
    LoadPlayerList(QString());
}

void TSettingsForm::UpdateSettingsControls() {}

bool RunSettingsDialog(QWidget* owner) {
    TSettingsForm form(owner);
    // The form lives on the stack and is destroyed on return; settings change only when the dialog
    // was accepted.
    if (form.exec() != QDialog::Accepted)
        return false;
    form.StoreSettings();
    return true;
}
