; SPDX-License-Identifier: GPL-3.0-or-later
; The installer of Меркат for Windows, for makensis (Debian's nsis). The build passes SETTINGS,
; a file of !defines (VERSION, AUTHOR, STAGE, FILES, UNFILES, OUTFILE, ICON, README, LICENCE).
!include "${SETTINGS}"

Unicode true
; A 64-bit installer for a 64-bit program: Program Files and the registry are the program's own.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define PROGRAM_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Mercat"
!define FILE_TYPE "Mercat.mkl"

Name "Меркат"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
BrandingText "Меркат ${VERSION}"

; Per machine with administrator rights, per user without; the installer asks which.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Меркат"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${PROGRAM_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${PROGRAM_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INIT_TEXT_ADMINREQUIRED "Для установки Меркат нужны права администратора."
!define MULTIUSER_INIT_TEXT_POWERREQUIRED "Для установки Меркат нужны права опытного пользователя."
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE "У вашей учётной записи нет прав установить Меркат для всех пользователей этого компьютера."
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Mercat.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\${README}"

!insertmacro MUI_PAGE_WELCOME
; The GPL asks no consent to use the program: the page shows it with a plain "Далее".
!define MUI_LICENSEPAGE_TEXT_TOP "Меркат — свободная программа, лицензия GNU GPL версии 3 или более поздней."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Лицензия разрешает использовать, изучать, изменять и распространять Меркат; принимать её для установки не нужно."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "Меркат"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка программы Меркат"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "CompanyName" "${AUTHOR}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "© ${AUTHOR}. Лицензия GNU GPL версии 3 или более поздней."

Function .onInit
    !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Меркат"
    !include "${FILES}"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Меркат.lnk" "$INSTDIR\Mercat.exe" "" "$INSTDIR\Mercat.exe" 0

    ; A double click on a market list opens it in the program.
    WriteRegStr SHCTX "Software\Classes\.mkl" "" "${FILE_TYPE}"
    WriteRegStr SHCTX "Software\Classes\.mkl\OpenWithProgids" "${FILE_TYPE}" ""
    WriteRegStr SHCTX "Software\Classes\${FILE_TYPE}" "" "Трансфер-лист Торнео"
    WriteRegStr SHCTX "Software\Classes\${FILE_TYPE}\DefaultIcon" "" "$INSTDIR\Mercat.exe,0"
    WriteRegStr SHCTX "Software\Classes\${FILE_TYPE}\shell\open\command" "" '"$INSTDIR\Mercat.exe" "%1"'

    ; The entry in "Programs and Features".
    WriteRegStr SHCTX "${PROGRAM_KEY}" "DisplayName" "Меркат"
    WriteRegStr SHCTX "${PROGRAM_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${PROGRAM_KEY}" "Publisher" "${AUTHOR}"
    WriteRegStr SHCTX "${PROGRAM_KEY}" "DisplayIcon" "$INSTDIR\Mercat.exe,0"
    WriteRegStr SHCTX "${PROGRAM_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${PROGRAM_KEY}" "InstallMode" "$MultiUser.InstallMode"
    WriteRegStr SHCTX "${PROGRAM_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${PROGRAM_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${PROGRAM_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${PROGRAM_KEY}" "NoRepair" 1
    WriteRegDWORD SHCTX "${PROGRAM_KEY}" "EstimatedSize" ${SIZE_KB}

    ; Explorer shows the new file type at once.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\Меркат.lnk"

    ; The file type goes; what other programs put beside it under .mkl stays.
    DeleteRegKey SHCTX "Software\Classes\${FILE_TYPE}"
    DeleteRegValue SHCTX "Software\Classes\.mkl\OpenWithProgids" "${FILE_TYPE}"
    DeleteRegKey /ifempty SHCTX "Software\Classes\.mkl\OpenWithProgids"
    ReadRegStr $0 SHCTX "Software\Classes\.mkl" ""
    ${If} $0 == "${FILE_TYPE}"
        DeleteRegValue SHCTX "Software\Classes\.mkl" ""
    ${EndIf}
    DeleteRegKey /ifempty SHCTX "Software\Classes\.mkl"
    DeleteRegKey SHCTX "${PROGRAM_KEY}"

    ; Only the files the installer put there: a folder that holds anything else stays.
    !include "${UNFILES}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
