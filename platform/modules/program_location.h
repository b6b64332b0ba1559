#pragma once

#include <QString>

// Where the program's own files are, found from the running executable, so
// that it works from any working folder, installed under any prefix (or
// DESTDIR), and before Qt's application object exists.

// The folder of the program file.
QString programFolder();

// A file of the installed program's data (below share/ezgilik beside the
// program's bin/), such as "yardim/yardim.htm".
QString installedDataFile(const QString& relativePath);

// Loads one of the program's run-time modules, from beside the program (a
// build tree) or from the installed module folder, and returns its entry
// point `symbol`. Modules stay loaded until the process ends. Returns nullptr
// and sets `error` (for the user) when the module or its entry cannot be
// had.
void* programModuleEntry(const char* fileName, const char* symbol, QString& error);
