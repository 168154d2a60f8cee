#include "VelmoCopyDataMod.h"

// Steps of the rebuild whose units are not built yet: injected announcements, signals and
// speech clips, and auto-copy files.
// Until they are, each leaves the plan as it is, so a plan holds the scanned entries laid out
// and nothing else; the units that build them replace these definitions.

bool TVelmoProject::AddSpeech(int, const QString&, const QString&, bool) {
    return false;
}

bool TVelmoProject::AddProjectTitleSpeech(int, int&, const QString&) {
    return false;
}

void TVelmoProject::AddNextFolderSpeech(int, int&, const QString&, const QString&, bool) {}

void TVelmoProject::AddNextTrackSpeech(int, int&, const QString&, const QString&) {}

void TVelmoProject::AddNextFolderAnnouncement(int, int&, const QString&) {}

void TVelmoProject::AddNextFolderEndSignal(int, int&, const QString&) {}

void TVelmoProject::AddNextTrackAnnouncement(int, int&, const QString&, const QString&) {}

void TVelmoProject::AddNextTrackEndSignal(int, int&, const QString&, const QString&) {}

void TVelmoProject::AddAutoCopyFiles(int, const QString&) {}

bool TVelmoProject::PathIsAutoCopyFile(const QString&) {
    return false;
}
