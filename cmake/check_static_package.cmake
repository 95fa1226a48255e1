# Run by CPack on the staged static Linux package, before it is packed:
# savedit is to be stripped, built for the processor the archive is named
# by, and to need no shared library (no dynamic section, so no loader and no
# library is looked for when it starts), or no archive is made.
set(program ${CPACK_TEMPORARY_DIRECTORY}/savedit)
foreach(file ${program} ${CPACK_TEMPORARY_DIRECTORY}/README.md ${CPACK_TEMPORARY_DIRECTORY}/LICENSE)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "The package holds no ${file}")
  endif()
endforeach()

function(savedit_read_elf what variable)
  execute_process(COMMAND ${CPACK_SAVEDIT_READELF} ${what} ${program}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_SAVEDIT_READELF} ${what} could not read ${program}: ${errors}")
  endif()
  set(${variable} "${output}" PARENT_SCOPE)
endfunction()

savedit_read_elf(-d dynamic)
if(NOT dynamic MATCHES "There is no dynamic section in this file")
  message(FATAL_ERROR "savedit in the package has a dynamic section, so it needs shared "
    "libraries or a loader:\n${dynamic}")
endif()
savedit_read_elf(-S sections)
if(sections MATCHES "\\.symtab")
  message(FATAL_ERROR "savedit in the package is not stripped")
endif()
# readelf's names for the processors, as CMAKE_SYSTEM_PROCESSOR names them.
set(machine_x86_64 "Advanced Micro Devices X86-64")
set(machine_aarch64 "AArch64")
set(expected "${machine_${CPACK_SAVEDIT_PROCESSOR}}")
if(NOT expected)
  message(FATAL_ERROR "No machine known for the processor ${CPACK_SAVEDIT_PROCESSOR}")
endif()
savedit_read_elf(-h header)
string(REGEX MATCH "Machine: +[^\r\n]*" machine "${header}")
string(REGEX REPLACE "Machine: +" "" machine "${machine}")
if(NOT machine STREQUAL expected)
  message(FATAL_ERROR "savedit in the package is built for ${machine}, not ${expected}")
endif()
message(STATUS "savedit is static, stripped and built for ${machine}")
