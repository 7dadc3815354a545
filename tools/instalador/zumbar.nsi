; The Windows installer of both editions, built by tools/windows with makensis:
;   makensis -INPUTCHARSET UTF8 -DLISTAS=<folder of instala.nsh and desinstala.nsh>
;            -DVERSAO=<x.y> -DTAMANHO=<kB installed> -DSAIDA=<zumbar-setup.exe> zumbar.nsi
; instala.nsh and desinstala.nsh name every file of the package, so that the uninstaller removes
; those and nothing the player put beside them.
; The standard dialogs, which the screen readers read. Run elevated: it writes under the
; programs folder of the player's choice, the Start menu of every user, the list of programs and
; the speech environment's menu file under the Windows folder.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh

!define PRODUTO "Zumbarel"
!define CHAVE "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zumbarel"
!define MENUJOGOS "$WINDIR\dosvox.ini"
!define ARGUMENTO "-zmjogdomz"

Name "${PRODUTO}"
OutFile "${SAIDA}"
InstallDir "c:\quorel\domino"
InstallDirRegKey HKLM "${CHAVE}" "InstallLocation"
BrandingText "${PRODUTO} ${VERSAO}"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

; The speech environment's games-menu entry of the game in a folder:
; "y,<folder>\zumbar.exe,-zmjogdomz,Zumbarel".
!macro ENTRADA saida pasta
  StrCpy ${saida} "y,${pasta}\zumbar.exe,${ARGUMENTO},${PRODUTO}"
!macroend

; Whether $1 holds the product name, letters of any case: $2 is 1 or 0 ($5 is used up).
!macro TEMPRODUTO un
Function ${un}temproduto
  Push $3
  Push $4
  StrLen $4 "${PRODUTO}"
  StrCpy $2 0
  StrCpy $3 0
  ${Do}
    StrCpy $5 $1 $4 $3
    ${If} $5 == ""
      ${Break}
    ${EndIf}
    ; StrCmp ignores the case of the letters.
    ${If} $5 == "${PRODUTO}"
      StrCpy $2 1
      ${Break}
    ${EndIf}
    IntOp $3 $3 + 1
  ${Loop}
  Pop $4
  Pop $3
FunctionEnd
!macroend
!insertmacro TEMPRODUTO ""
!insertmacro TEMPRODUTO "un."

Section "Zumbarel"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  !include "${LISTAS}\instala.nsh"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\desinstalar.exe"

  ; Started from the shortcuts in their folder, where the recordings are.
  CreateDirectory "$SMPROGRAMS\${PRODUTO}"
  CreateShortcut "$SMPROGRAMS\${PRODUTO}\Zumbarel.lnk" "$INSTDIR\zumbar.exe" "" \
    "$INSTDIR\zumbar.exe" 0 SW_SHOWNORMAL "" "Dominó falado"
  CreateShortcut "$SMPROGRAMS\${PRODUTO}\Zumbarel, edição anterior.lnk" "$INSTDIR\zumbarino.exe" \
    "" "$INSTDIR\zumbarino.exe" 0 SW_SHOWNORMAL "" "Dominó falado, edição anterior"
  CreateShortcut "$SMPROGRAMS\${PRODUTO}\Desinstalar o Zumbarel.lnk" "$INSTDIR\desinstalar.exe"

  ; The games menu of the speech environment, when it is there: the first empty key from jogo25
  ; up, unless an entry with the product name comes first (as the game itself does it).
  ${If} ${FileExists} "${MENUJOGOS}"
    StrCpy $0 24
    ${Do}
      IntOp $0 $0 + 1
      ReadINIStr $1 "${MENUJOGOS}" "progjogos" "jogo$0"
      Call temproduto
      ${If} $2 == 1
      ${OrIf} $1 == ""
        ${Break}
      ${EndIf}
    ${Loop}
    ${If} $2 == 0
      !insertmacro ENTRADA $1 "$INSTDIR"
      WriteINIStr "${MENUJOGOS}" "progjogos" "jogo$0" "$1"
    ${EndIf}
  ${EndIf}

  ; The list of programs.
  WriteRegStr HKLM "${CHAVE}" "DisplayName" "${PRODUTO}"
  WriteRegStr HKLM "${CHAVE}" "DisplayVersion" "${VERSAO}"
  WriteRegStr HKLM "${CHAVE}" "DisplayIcon" "$INSTDIR\zumbar.exe"
  WriteRegStr HKLM "${CHAVE}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CHAVE}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
  WriteRegStr HKLM "${CHAVE}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
  WriteRegDWORD HKLM "${CHAVE}" "NoModify" 1
  WriteRegDWORD HKLM "${CHAVE}" "NoRepair" 1
  WriteRegDWORD HKLM "${CHAVE}" "EstimatedSize" ${TAMANHO}
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  !include "${LISTAS}\desinstala.nsh"
  Delete "$INSTDIR\desinstalar.exe"
  ; Only when empty: what the player put there stays, and so does its folder.
  RMDir "$INSTDIR"
  ${If} $INSTDIR == "c:\quorel\domino"
    RMDir "c:\quorel"
  ${EndIf}

  Delete "$SMPROGRAMS\${PRODUTO}\Zumbarel.lnk"
  Delete "$SMPROGRAMS\${PRODUTO}\Zumbarel, edição anterior.lnk"
  Delete "$SMPROGRAMS\${PRODUTO}\Desinstalar o Zumbarel.lnk"
  RMDir "$SMPROGRAMS\${PRODUTO}"

  ; The games-menu entry of this folder goes; the last entry of the run takes its key, so that
  ; no gap hides the games after it.
  ${If} ${FileExists} "${MENUJOGOS}"
    !insertmacro ENTRADA $3 "$INSTDIR"
    StrCpy $0 24
    StrCpy $4 0
    ${Do}
      IntOp $0 $0 + 1
      ReadINIStr $1 "${MENUJOGOS}" "progjogos" "jogo$0"
      ${If} $1 == ""
        ${Break}
      ${EndIf}
      ${If} $1 == $3
      ${AndIf} $4 == 0
        StrCpy $4 $0
      ${EndIf}
    ${Loop}
    ${If} $4 != 0
      IntOp $0 $0 - 1
      ${If} $0 != $4
        ReadINIStr $1 "${MENUJOGOS}" "progjogos" "jogo$0"
        WriteINIStr "${MENUJOGOS}" "progjogos" "jogo$4" "$1"
      ${EndIf}
      DeleteINIStr "${MENUJOGOS}" "progjogos" "jogo$0"
    ${EndIf}
  ${EndIf}

  DeleteRegKey HKLM "${CHAVE}"
  ; What the game kept for the player who uninstalls: the messages it has said, and its logs.
  SetShellVarContext current
  DeleteRegKey HKCU "Software\zumbar"
  Delete "$LOCALAPPDATA\zumbar\zumbar.log"
  Delete "$LOCALAPPDATA\zumbar\zumbarino.log"
  RMDir "$LOCALAPPDATA\zumbar"
SectionEnd
