#pragma once

class QApplication;
class QTranslator;

// Loads Qt's own Japanese texts (dialog buttons and the like) from Qt's
// translations folder and installs them on `application`, which owns the
// translator. Null when the translation is not installed; the program then
// runs with Qt's English button texts.
QTranslator* InstallJapaneseTranslations(QApplication& application);
