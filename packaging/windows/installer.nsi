; The Windows installer, smoothing-<version>-setup.exe, made by release.sh: makensis -DVERSION=
; -DPROGRAM= -DUNINSTALLER= -DICON= -DOUTFILE= installer.nsi. For all users (the default, /AllUsers)
; into Program Files, with the entry in HKLM and the Start-menu shortcut for everyone; for the user
; alone (/CurrentUser) into %LOCALAPPDATA%\Programs, with both in the user's own. An upgrade goes
; where the entry says the program is. /S installs without a question; its exit code is 0 only
; when everything is in place.
!include smoothing.nsh
!include nsDialogs.nsh

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"

Var PerUser
Var GivenFolder
Var AllUsersButton
Var CurrentUserButton

Page custom ChooseUsers LeaveUsers
Page directory
Page instfiles

; The mode's context, and its folder: the installed copy's, else the mode's default.
Function UseMode
  ${If} $PerUser == 1
    SetShellVarContext current
  ${Else}
    SetShellVarContext all
  ${EndIf}
  ${If} $GivenFolder != ""
    StrCpy $INSTDIR $GivenFolder
    Return
  ${EndIf}
  ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $INSTDIR == ""
    ${If} $PerUser == 1
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}"
    ${Else}
      StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
    ${EndIf}
  ${EndIf}
FunctionEnd

Function .onInit
  ; No InstallDir: $INSTDIR is set here only by /D=.
  StrCpy $GivenFolder $INSTDIR
  ${GetParameters} $0
  StrCpy $PerUser 0
  ClearErrors
  ${GetOptions} $0 "/CurrentUser" $1
  ${IfNot} ${Errors}
    StrCpy $PerUser 1
  ${EndIf}
  UserInfo::GetAccountType
  Pop $1
  ${If} $PerUser == 0
  ${AndIf} $1 != "Admin"
    ${If} ${Silent}
      !insertmacro Fail "Installing for all users needs administrator rights; /CurrentUser installs for you alone."
    ${EndIf}
    StrCpy $PerUser 1
  ${EndIf}
  Call UseMode
FunctionEnd

Function ChooseUsers
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "Install ${PRODUCT} for:"
  Pop $0
  ${NSD_CreateRadioButton} 10u 30u 100% 12u "Anyone who uses this computer (administrator rights)"
  Pop $AllUsersButton
  ${NSD_CreateRadioButton} 10u 46u 100% 12u "Only for me"
  Pop $CurrentUserButton
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    EnableWindow $AllUsersButton 0
  ${EndIf}
  ${If} $PerUser == 1
    ${NSD_Check} $CurrentUserButton
  ${Else}
    ${NSD_Check} $AllUsersButton
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function LeaveUsers
  ${NSD_GetState} $CurrentUserButton $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $PerUser 1
  ${Else}
    StrCpy $PerUser 0
  ${EndIf}
  Call UseMode
FunctionEnd

; Takes $INSTDIR\<name>.new, extracted beside it, away again.
!macro Unextract
  Delete "$INSTDIR\${PRODUCT}.exe.new"
  Delete "$INSTDIR\uninstall.exe.new"
!macroend

Section
  CreateDirectory "$INSTDIR"
  SetOutPath "$INSTDIR"
  Call CloseRunningProgram
  ; The new files beside the old ones first: nothing is replaced before both are written.
  Delete "$INSTDIR\${PRODUCT}.exe.old"
  Delete "$INSTDIR\uninstall.exe.old"
  ClearErrors
  File "/oname=${PRODUCT}.exe.new" "${PROGRAM}"
  File "/oname=uninstall.exe.new" "${UNINSTALLER}"
  ${If} ${Errors}
    !insertmacro Unextract
    !insertmacro Fail "Cannot write into $INSTDIR."
  ${EndIf}
  ; The program's file is the one a running copy holds; the uninstaller is put aside until it is
  ; known to be gone.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    Rename "$INSTDIR\uninstall.exe" "$INSTDIR\uninstall.exe.old"
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\${PRODUCT}.exe"
    ClearErrors
    Delete "$INSTDIR\${PRODUCT}.exe"
    ${If} ${Errors}
      Rename "$INSTDIR\uninstall.exe.old" "$INSTDIR\uninstall.exe"
      !insertmacro Unextract
      !insertmacro Fail "$INSTDIR\${PRODUCT}.exe is in use and cannot be replaced: close ${PRODUCT} and run the installer again. Nothing was changed."
    ${EndIf}
  ${EndIf}
  Rename "$INSTDIR\${PRODUCT}.exe.new" "$INSTDIR\${PRODUCT}.exe"
  Rename "$INSTDIR\uninstall.exe.new" "$INSTDIR\uninstall.exe"
  Delete "$INSTDIR\uninstall.exe.old"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as the list of installed programs reads it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd
