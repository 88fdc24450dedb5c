; What the installer (installer.nsi) and the uninstaller (uninstaller.nsi) share: the names, the
; entry in the list of installed programs, and closing a running copy of the program.
Unicode true
; 64-bit programs: a 32-bit one would be put in the 32-bit Program Files and registry, and under a
; 64-bit-only Wine it does nothing at all.
Target amd64-unicode
SetCompressor /SOLID lzma
; No file time goes into the installer, so that one commit gives one file.
SetDateSave off
; An administrator is asked to elevate, for the all-users install; anyone else runs as themselves
; and can install for themselves alone.
RequestExecutionLevel highest

!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "smoothing"
!define PUBLISHER "The Smoothing developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define COPYRIGHT "Copyright (c) 2026 The Smoothing developers, MIT License"
; The program's form window class (src/platform/win32/win32_window.cpp).
!define FORM_CLASS "SmoothingForm"
!include WinMessages.nsh
; SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION
!define PROCESS_WAIT_AND_QUERY 0x101000

Icon "${ICON}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"

; Asks every running copy of $INSTDIR\smoothing.exe to close, as Windows' restart handling does:
; WM_CLOSE to its form, then at most 10 s for its process to end. Copies elsewhere are left alone.
Function CloseRunningProgram
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  StrCpy $R0 0
  ${Do}
    FindWindow $R0 "${FORM_CLASS}" "" 0 $R0
    ${If} $R0 == 0
      ${Break}
    ${EndIf}
    System::Call "user32::GetWindowThreadProcessId(p R0, *i .R1) i"
    System::Call "kernel32::OpenProcess(i ${PROCESS_WAIT_AND_QUERY}, i 0, i R1) p .R2"
    ${If} $R2 P<> 0
      StrCpy $R3 ""
      System::Call "kernel32::QueryFullProcessImageNameW(p R2, i 0, w .R3, *i ${NSIS_MAX_STRLEN}) i"
      ${If} $R3 == "$INSTDIR\${PRODUCT}.exe"
        DetailPrint "Closing the running $R3"
        SendMessage $R0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
        System::Call "kernel32::WaitForSingleObject(p R2, i 10000) i .R1"
        ${If} $R1 == 0
          ; Its windows are gone with it: the search starts again from the first.
          StrCpy $R0 0
        ${EndIf}
      ${EndIf}
      System::Call "kernel32::CloseHandle(p R2)"
    ${EndIf}
  ${Loop}
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

; Stops with a message, or under /S with exit code 2 and no message, leaving things as they are.
!macro Fail message
  MessageBox MB_ICONSTOP "${message}" /SD IDOK
  DetailPrint "${message}"
  SetErrorLevel 2
  Abort
!macroend
