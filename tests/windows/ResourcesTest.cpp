// SPDX-License-Identifier: GPL-3.0-or-later
// What Explorer and Windows read from Mercat.exe: the version information, the icon's sizes and
// the manifest, read back through Win32 as they do. Usage: ResourcesTest PATH-TO-Mercat.exe
#include "About/AboutSettings.h"

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

static int failures = 0;

static void check(bool passed, const char *what)
{
    std::printf("%s: %s\n", passed ? "PASS" : "FAIL", what);
    failures += passed ? 0 : 1;
}

static std::wstring wide(std::string_view utf8)
{
    std::wstring text(utf8.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(),
                                    int(text.size())));
    return text;
}

// One string of the version information's Russian block, empty where there is none.
static std::wstring versionString(std::vector<char> &info, const wchar_t *name)
{
    void *value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(LR"(\StringFileInfo\041904B0\)") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0)
        return {};
    return std::wstring(static_cast<const wchar_t *>(value), length - 1);
}

#pragma pack(push, 2)
struct IconEntry
{
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
};
struct IconGroup
{
    WORD reserved, type, count;
    IconEntry entries[1];
};
#pragma pack(pop)

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::printf("Usage: ResourcesTest PATH-TO-Mercat.exe\n");
        return 2;
    }
    const std::wstring program = wide(argv[1]);

    DWORD unused = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(program.c_str(), &unused));
    check(!info.empty() && GetFileVersionInfoW(program.c_str(), 0, DWORD(info.size()), info.data()),
          "the program has version information");
    struct Translation
    {
        WORD language, codePage;
    } *translation = nullptr;
    UINT length = 0;
    check(VerQueryValueW(info.data(), LR"(\VarFileInfo\Translation)",
                         reinterpret_cast<void **>(&translation), &length) &&
              length >= sizeof *translation && translation->language == 0x0419 &&
              translation->codePage == 1200,
          "in Russian, in Unicode");
    check(versionString(info, L"ProductName") == L"Меркат", "its product name is Меркат");
    check(versionString(info, L"ProductVersion") == L"4.3", "its version is 4.3");
    check(versionString(info, L"FileDescription").find(L"Торнео") != std::wstring::npos,
          "its description names the game");
    const std::u16string_view author = AboutSettings::AuthorName;
    check(versionString(info, L"CompanyName") == std::wstring(author.begin(), author.end()),
          "its company is the About window's author");
    check(versionString(info, L"LegalCopyright").find(L"GNU GPL версии 3 или более поздней") !=
              std::wstring::npos,
          "its copyright names its licence");

    const HMODULE module = LoadLibraryExW(
        program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    check(module != nullptr, "its resources load");
    // Group icon and manifest, as RT_GROUP_ICON and RT_MANIFEST number them.
    const HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
    std::set<int> sizes;
    if (group) {
        const auto *icons =
            static_cast<const IconGroup *>(LockResource(LoadResource(module, group)));
        for (int i = 0; i < icons->count; ++i)
            sizes.insert(icons->entries[i].width == 0 ? 256 : icons->entries[i].width);
    }
    check(sizes == std::set<int>{16, 24, 32, 48, 64, 128, 256},
          "its icon comes in 16, 24, 32, 48, 64, 128 and 256 pixels");

    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    const std::string manifest =
        found ? std::string(static_cast<const char *>(LockResource(LoadResource(module, found))),
                            SizeofResource(module, found))
              : std::string();
    const auto holds = [&](const char *text) { return manifest.find(text) != std::string::npos; };
    check(holds(">PerMonitorV2, PerMonitor</dpiAwareness>") && holds(">true/pm</dpiAware>"),
          "its manifest asks for per-monitor DPI awareness");
    check(holds(">true</longPathAware>"), "its manifest takes long paths");
    check(holds(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"),
          "its manifest asks for the common controls, version 6");
    return failures == 0 ? 0 : 1;
}
