/*
 * Installs Qt's translated texts for a locale and widens a file dialog's columns to fit their
 * headers.
 */
#include "platform/toolkit/translations.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QTreeView>

void installQtTranslations(const QLocale& locale)
{
    // Owned by the application object, which must exist by now; an installed translator has to
    // outlive this call.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

void fitFileDialogColumns(QFileDialog& dialog)
{
    // Only Qt's own dialog has them; a desktop's dialog sizes its own.
    for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = view->header();
        // A 100-pixel column whose header needs 140 grows to 140; one of 200 keeps its width.
        for (int section = 0; section < header->count(); ++section)
            header->resizeSection(section, std::max(header->sectionSize(section), header->sectionSizeHint(section)));
    }
}
