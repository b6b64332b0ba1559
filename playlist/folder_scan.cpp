#include "playlist/folder_scan.h"

#include "platform/audio/playable_types.h"
#include "platform/text/file_names.h"

#include <QCollator>

#include <algorithm>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace {

struct Entries {
    QStringList files;
    QStringList folders;
};

// The folder's visible entries by kind, read by their real bytes.
Entries readFolder(const QByteArray& diskPath, const QString& path)
{
    Entries entries;
    DIR* folder = ::opendir(diskPath.constData());
    if (!folder)
        return entries;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArrayView name(entry->d_name);
        if (name.startsWith('.'))
            continue;
        const QString text = fileNameText(name);
        bool directory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            directory = ::stat((diskPath + '/' + name.toByteArray()).constData(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (directory)
            entries.folders << path + u'/' + text;
        else if (audio::isPlayableName(text))
            entries.files << path + u'/' + text;
    }
    ::closedir(folder);
    return entries;
}

class FolderScan {
public:
    QStringList run(const QString& folder)
    {
        collator_.setNumericMode(true);
        collator_.setCaseSensitivity(Qt::CaseInsensitive);
        QString root = folder;
        while (root.size() > 1 && root.endsWith(u'/'))
            root.chop(1);
        visit(root);
        return std::move(found_);
    }

private:
    void visit(const QString& path)
    {
        const QByteArray diskPath = diskName(path);
        struct stat info {};
        if (::stat(diskPath.constData(), &info) != 0 || !seen_.insert({info.st_dev, info.st_ino}).second)
            return;
        Entries entries = readFolder(diskPath, path);
        const auto natural = [this](const QString& a, const QString& b) { return collator_.compare(a, b) < 0; };
        std::sort(entries.files.begin(), entries.files.end(), natural);
        std::sort(entries.folders.begin(), entries.folders.end(), natural);
        found_ += entries.files;
        for (const QString& sub : std::as_const(entries.folders))
            visit(sub);
    }

    QCollator collator_;
    std::set<std::pair<dev_t, ino_t>> seen_;
    QStringList found_;
};

}  // namespace

QStringList playableFilesUnder(const QString& folder)
{
    return FolderScan().run(folder);
}

bool isFolder(const QString& path)
{
    struct stat info {};
    return ::stat(diskName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}
