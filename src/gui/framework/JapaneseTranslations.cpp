/*
 * Hands the translator back only if both loading and installing succeed; a failed one is deleted
 * at once instead of lingering as the application's child.
 */
#include "JapaneseTranslations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator* InstallJapaneseTranslations(QApplication& application) {
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}
