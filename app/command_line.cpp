/*
 * Sorts the program's arguments in one pass into files, Qt's own options and an early answer:
 * help, version or refusal. It needs no application object, only string comparison and a stat of
 * each argument that starts with a dash. The first early answer ends the pass, so later arguments
 * go unread. The text functions only build strings; printing them is the caller's part.
 */
#include "app/command_line.h"

#include "ui/about/version_info.h"

#include <cstring>
#include <sys/stat.h>

namespace {

// Qt's own options that take a value, and those that do not; Qt takes
// them with one dash or two.
const char* const kQtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                           "qwindowgeometry", "qwindowicon", "qwindowtitle", "style",
                                           "stylesheet", "session", "display", "geometry", "name", "title",
                                           "visual"};
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

bool isOneOf(const char* name, const char* const* list, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (std::strcmp(name, list[i]) == 0)
            return true;
    return false;
}

// Follows symbolic links and counts folders too. Any stat failure, such as a dangling link, reads
// as absent.
bool exists(const char* path)
{
    struct stat info {};
    return ::stat(path, &info) == 0;
}

}  // namespace

CommandLine readCommandLine(int argc, char** argv)
{
    CommandLine line;
    if (argc > 0)
        line.qtArguments.push_back(argv[0]);
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        char* const argument = argv[i];
        // The order matters: an empty argument fails the first-character test and becomes a file
        // before its second character is read. A lone "-" is a file too, and only other dash
        // arguments cost a stat.
        if (optionsEnded || argument[0] != '-' || argument[1] == '\0' || exists(argument)) {
            line.files << QByteArray(argument);
            continue;
        }
        if (std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            // Early answers return without the closing null, so qtArguments is ready for Qt only
            // when asked is Play.
            line.asked = CommandLine::Asked::Help;
            return line;
        } else if (std::strcmp(argument, "--version") == 0) {
            line.asked = CommandLine::Asked::Version;
            return line;
        } else {
            // Both "-style" and "--style" give "style".
            const char* name = argument + (argument[1] == '-' ? 2 : 1);
            if (isOneOf(name, kQtFlags, std::size(kQtFlags))) {
                // An option that needs a value but comes last fails the bounds test and is
                // refused.
                line.qtArguments.push_back(argument);
            } else if (isOneOf(name, kQtOptionsWithValue, std::size(kQtOptionsWithValue)) && i + 1 < argc) {
                line.qtArguments.push_back(argument);
                // The value is taken unread: in "-title --help" the title is "--help" and no help
                // is asked for.
                line.qtArguments.push_back(argv[++i]);
            } else {
                line.asked = CommandLine::Asked::Refused;
                line.refused = QString::fromLocal8Bit(argument);
                return line;
            }
        }
    }
    // The null counts in the vector's size: a name, "-style" and "fusion" make size 4 but an
    // argument count of 3.
    line.qtArguments.push_back(nullptr);
    return line;
}

QString helpText()
{
    return QStringLiteral(
        "Kullanım: ezgilik [SEÇENEK]... [DOSYA]...\n"
        "Ezgilik: MP3, WAV, MIDI ve daha pek çok türü çalan küçük bir müzik çalar.\n"
        "\n"
        "Verilen dosyalar çalma listesine eklenir ve ilki çalınır. Bir klasör\n"
        "içindeki çalınabilen dosyalar, başka bir çaların listesi (M3U, M3U8, PLS,\n"
        "XSPF) girdileri, bir CUE dosyası albümün parçaları olur; bir \".ml\" listesi\n"
        "çalma listesinin yerini alır. Ezgilik çalışıyorsa dosyalar ona verilir.\n"
        "\n"
        "  -h, --help     bu yardımı gösterir ve çıkar\n"
        "      --version  sürümü gösterir ve çıkar\n"
        "      --         ardından gelen her şey dosyadır\n"
        "\n"
        "Var olan bir dosyanın adı, seçeneğe benzese de dosyadır. Qt'nin kendi\n"
        "seçenekleri de geçerlidir (-platform AD, -display AD, -style AD ...).\n"
        "Ayrıntılar: man ezgilik\n");
}

QString versionText()
{
    return QStringLiteral("Ezgilik %1\n").arg(QString::fromLatin1(version_info::kRelease));
}

QString refusedText(const QString& option)
{
    return QStringLiteral("ezgilik: bilinmeyen seçenek: %1\n"
                          "Seçenekleri 'ezgilik --help' gösterir.\n")
        .arg(option);
}
