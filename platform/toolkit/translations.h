#pragma once

class QFileDialog;
class QLocale;

// Qt's own texts (the file dialogs' buttons and labels, the context menus)
// in the language of `locale`, from the system's Qt translations; nothing
// changes when there are none for it.
void installQtTranslations(const QLocale& locale);

// Widens the file dialog's list columns to their headers' texts, which are
// longer in some languages than the dialog's defaults.
void fitFileDialogColumns(QFileDialog& dialog);
