; The uninstaller, uninstall.exe in the program's folder, made by release.sh before the installer
; that holds it: makensis -DVERSION= -DICON= -DOUTFILE= uninstaller.nsi. A program of its own rather
; than NSIS's built-in one, which hands over to a copy of itself and so returns before the work is
; done, exit code 0 whatever happens. Its own file and the folder go just after it ends. It removes everything or, when the program's file cannot go,
; nothing: a message, or under /S exit code 2.
!include smoothing.nsh

Name "${PRODUCT}"
Caption "${PRODUCT} uninstall"
OutFile "${OUTFILE}"
VIAddVersionKey "FileDescription" "${PRODUCT} uninstall"
CompletedText "${PRODUCT} is removed."

Page instfiles

Var Finish

Function .onInit
  ; Started by the uninstaller it removes: waits for it to end, then takes its file and folder.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/Finish=" $Finish
  ${IfNot} ${Errors}
    SetSilent silent
    ${GetOptions} $0 "/In=" $INSTDIR
    Return
  ${EndIf}
  StrCpy $Finish ""
  StrCpy $INSTDIR $EXEDIR
  ; A per-user installation's entry is the user's own.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    SetShellVarContext current
  ${Else}
    SetShellVarContext all
  ${EndIf}
  MessageBox MB_YESNO|MB_ICONQUESTION "Remove ${PRODUCT} from this computer?" /SD IDYES IDYES +2
  Quit
FunctionEnd

Section
  ${If} $Finish != ""
    System::Call "kernel32::OpenProcess(i 0x100000, i 0, i $Finish) p .r0"
    System::Call "kernel32::WaitForSingleObject(p r0, i 30000) i"
    System::Call "kernel32::CloseHandle(p r0)"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete /REBOOTOK "$EXEPATH"
    Return
  ${EndIf}
  Call CloseRunningProgram
  ; The one file something else may hold; once it is gone, the rest goes too.
  ClearErrors
  Delete "$INSTDIR\${PRODUCT}.exe"
  ${If} ${Errors}
    !insertmacro Fail "$INSTDIR\${PRODUCT}.exe is in use and cannot be removed: close ${PRODUCT} and uninstall again. Nothing was removed."
  ${EndIf}
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; This running file cannot go while it runs: a copy of it in the temporary folder takes it and
  ; the folder once it has ended, and goes itself at the next start of Windows, as NSIS's own
  ; uninstaller does with its copy. The exit code is this one's, with the work done.
  GetTempFileName $0
  Delete $0
  CopyFiles /SILENT "$EXEPATH" "$0.exe"
  System::Call "kernel32::GetCurrentProcessId() i .r1"
  Exec '"$0.exe" /Finish=$1 /In=$INSTDIR'
SectionEnd
