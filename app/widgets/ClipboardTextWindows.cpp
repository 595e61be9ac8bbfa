// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Errors.h"
#include "widgets/ClipboardText.h"

#include <QWidget>
#include <qt_windows.h>

#include <algorithm>

void setClipboardUnicodeText(QWidget *owner, const QString &text)
{
    // The clipboard takes a moveable, shareable block of UTF-16 code units ending in a zero,
    // and owns it once it is handed over.
    const SIZE_T bytes = SIZE_T(text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
    if (!block)
        throw Error(QStringLiteral("Недостаточно памяти для буфера обмена."));
    auto *units = static_cast<wchar_t *>(GlobalLock(block));
    if (!units) {
        GlobalFree(block);
        throw Error(QStringLiteral("Недостаточно памяти для буфера обмена."));
    }
    std::copy_n(text.utf16(), text.size(), units);
    units[text.size()] = L'\0';
    GlobalUnlock(block);

    // Another program may hold the clipboard open; then it keeps what it has.
    if (!OpenClipboard(reinterpret_cast<HWND>(owner->window()->winId()))) {
        GlobalFree(block);
        throw Error(QStringLiteral("Не удаётся открыть буфер обмена."));
    }
    EmptyClipboard();
    const bool handedOver = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    if (!handedOver) {
        GlobalFree(block);
        throw Error(QStringLiteral("Не удаётся записать текст в буфер обмена."));
    }
}
