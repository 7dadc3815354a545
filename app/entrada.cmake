# Run by cmake --install: writes the menu entry with the launcher's installed path, which is known
# only then (the prefix may be given to cmake --install).
# In: ZUMBAR_ENTRADA_IN, ZUMBAR_ENTRADA (the file to write), ZUMBAR_LANCADOR (the launcher's path).
#
# An Exec= path is split at spaces by whoever reads the entry, so a path with a space, or with any
# of the characters a shell gives a meaning, goes in double quotes, with ", `, $ and \ escaped inside
# by a backslash. The value is then escaped as every string of the entry is (a backslash doubled),
# and a % is doubled, as it would otherwise start a field code.
set(_exec "${ZUMBAR_LANCADOR}")
if(_exec MATCHES "[ \t\n\"'\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" _exec "${_exec}")
  string(REPLACE "\"" "\\\"" _exec "${_exec}")
  string(REPLACE "`" "\\`" _exec "${_exec}")
  string(REPLACE "$" "\\$" _exec "${_exec}")
  set(_exec "\"${_exec}\"")
endif()
string(REPLACE "\\" "\\\\" _exec "${_exec}")
string(REPLACE "%" "%%" _exec "${_exec}")
set(ZUMBAR_EXEC "${_exec}")
configure_file("${ZUMBAR_ENTRADA_IN}" "${ZUMBAR_ENTRADA}" @ONLY)
