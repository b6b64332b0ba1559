#pragma once

#include <QString>

// Loads one of the program's run-time modules from the folder of the
// program file (found from the running executable, so it works from any
// working folder and before Qt's application object exists) and returns
// its entry point `symbol`. Modules stay loaded until the process ends.
// Returns nullptr and sets `error` (for the user) when the module or its
// entry cannot be had.
void* programModuleEntry(const char* fileName, const char* symbol, QString& error);
