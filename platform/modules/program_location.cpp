/*
 * Builds paths from the folder of the running executable, which programFolder() reads from /proc.
 * The data lookup and the module loader both start there, and the loader turns a failure into a
 * text for the user.
 */
#include "platform/modules/program_location.h"

#include "platform/modules/install_dirs.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

QString programFolder()
{
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    // "/opt/x/bin/app" gives "/opt/x/bin": no slash at the end, so callers add their own.
    return program.left(program.lastIndexOf(u'/'));
}

QString installedDataFile(const QString& relativePath)
{
    return QFileInfo(programFolder() + u'/' + QLatin1String(install_dirs::kDataFromProgram) + u'/' + relativePath)
        .absoluteFilePath();
}

void* programModuleEntry(const char* fileName, const char* symbol, QString& error)
{
    const QString folder = programFolder();
    const QString beside = folder + u'/' + QLatin1String(fileName);
    const QString installed =
        folder + u'/' + QLatin1String(install_dirs::kModulesFromProgram) + u'/' + QLatin1String(fileName);
    const QString file = QFileInfo::exists(beside) ? beside : installed;
    // RTLD_NOW makes an unresolved symbol fail here, where it can still be reported, not at some
    // later call.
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
