# The layer rules' check (include_rules.cmake) on the project's sources, which
# must keep them, and on copies of them with one wrong include planted, each of
# which it must refuse by naming the planted line. Run as
#
#   cmake -DROOT=<the project's folder> -DSCRATCH=<a folder of its own> -P include_rules_test.cmake
set(check ${CMAKE_CURRENT_LIST_DIR}/include_rules.cmake)

function(run_check root result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${check}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

run_check(${ROOT} code out)
message("${out}")
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the project's own includes break the layer rules")
endif()

# Each case: the file, the include planted at its top, the words that must tell it.
set(cases
  "editors/map_reveal.cpp|#include \"editors/spell_editor.h\"|may not include editors/spell_editor.h"
  "savefile/save_file.cpp|#include \"editors/map_reveal.h\"|may not include editors/map_reveal.h"
  "savefile/structure_scan.cpp|#include \"console/screen_keyboard.h\"|may not include console/screen_keyboard.h"
  "catalogs/name_catalogs.cpp|#include \"console/console.h\"|may not include console/console.h"
  "main.cpp|#include \"platform/posix/terminal.h\"|may not include platform/posix/terminal.h"
  "platform/posix/posix_terminal.cpp|#include \"platform/windows/windows_utf16.h\"|may not include platform/windows/windows_utf16.h"
  "console/cp437.cpp|#include <unistd.h>|only src/platform/ calls the operating system")
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 planted)
  list(GET parts 2 told)
  file(REMOVE_RECURSE ${SCRATCH})
  file(COPY ${ROOT}/src DESTINATION ${SCRATCH})
  file(READ ${SCRATCH}/src/${file} content)
  file(WRITE ${SCRATCH}/src/${file} "${planted}\n${content}")
  run_check(${SCRATCH} code out)
  if(code EQUAL 0 OR NOT out MATCHES "src/${file}:1: ${planted}: [^\n]*${told}")
    message(FATAL_ERROR "${planted} in src/${file} was not refused as it should be:\n${out}")
  endif()
  message("refused as it should be: ${planted} in src/${file}")
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
