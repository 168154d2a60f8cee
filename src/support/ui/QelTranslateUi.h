#pragma once

class QObject;
class QWidget;

// Translation of windows by object name. A component's texts are looked up under the name of
// its owner: the window it is in, or the nearest enclosing widget marked as a translation owner
// (a frame that is repeated, such as one row of a list). Components without an entry keep their
// designed texts. GUI thread only.

// Marks a widget whose components take their texts under its own name.
void SetTranslationOwner(QWidget* widget);
// Applies the language file's texts to component and everything inside it: captions, hints,
// placeholders, shortcuts, tab and header texts, radio group items.
void TranslateComponent(QObject* component);
// Lets every language change retranslate all open windows.
void InstallWindowTranslation();
