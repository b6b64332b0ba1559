/*
 * Loads a shared module that lies beside the running executable and looks up one symbol in it.
 */
#include "platform/modules/program_module.h"

#include <QFile>
#include <dlfcn.h>

void* programModuleEntry(const char* fileName, const char* symbol, QString& error)
{
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    // The + 1 keeps the slash, so "/opt/x/app" gives "/opt/x/" and the file name follows directly.
    const QString file = program.left(program.lastIndexOf(u'/') + 1) + QLatin1String(fileName);
    void* module = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        error = QStringLiteral("Ses kitaplığı yüklenemedi: %1").arg(QString::fromLocal8Bit(dlerror()));
        return nullptr;
    }
    void* entry = dlsym(module, symbol);
    if (!entry)
        error = QStringLiteral("Ses kitaplığı bozuk: %1").arg(file);
    return entry;
}
