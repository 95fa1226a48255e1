# Run by CPack on the staged Windows package, before it is zipped: savedit.exe
# is to be stripped and to need no DLL but those every Windows brings (the
# kernel and the C runtime), or no zip is made.
set(program ${CPACK_TEMPORARY_DIRECTORY}/savedit.exe)
if(NOT EXISTS ${program})
  message(FATAL_ERROR "The package holds no savedit.exe (${program})")
endif()
execute_process(COMMAND ${CPACK_SAVEDIT_OBJDUMP} -f -p ${program}
  OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CPACK_SAVEDIT_OBJDUMP} could not read ${program}")
endif()
# A program that still has its symbol table, and with it any debug sections.
if(headers MATCHES "HAS_SYMS")
  message(FATAL_ERROR "savedit.exe in the package is not stripped")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "${CPACK_SAVEDIT_OBJDUMP} shows no DLL that savedit.exe needs")
endif()
foreach(import ${imports})
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(TOLOWER "${dll}" name)
  if(NOT name MATCHES "^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-.*)\\.dll$")
    message(FATAL_ERROR "savedit.exe needs ${dll}, besides the kernel and the C runtime "
      "that every Windows brings")
  endif()
  message(STATUS "savedit.exe needs ${dll}, which every Windows brings")
endforeach()
