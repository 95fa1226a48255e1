# What `make install` puts where, and the packages CPack makes of it (`make
# package`, `make windows`): for Unix the program, its manual page and the
# license as a .tar.gz and, on Linux, a .deb whose dependencies dpkg-shlibdeps
# finds; for Windows savedit.exe with README.txt and LICENSE.txt in a zip,
# side by side, as a player unpacks them into the game's folder.

# A copy of a text with Windows' own line ends, which every editor there shows
# as lines, made again when the text changes.
function(savedit_windows_text source copy)
  file(READ ${PROJECT_SOURCE_DIR}/${source} content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${PROJECT_BINARY_DIR}/${copy} "${content}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
  install(FILES ${PROJECT_BINARY_DIR}/${copy} DESTINATION .)
endfunction()

set(CPACK_PACKAGE_NAME savedit)
set(CPACK_PACKAGE_VENDOR "the savedit authors")
# A packager names themselves with -DCPACK_PACKAGE_CONTACT="Name <address>".
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "the savedit authors")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "full-screen text-mode editor for the saves of a fantasy strategy game")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "savedit edits the saved games of a fantasy strategy game with eight faiths:"
  "the map's visibility, the eight cities, the resources, a unit, a carried"
  "artifact and the known spells. Every change is confirmed and written into"
  "the save in place, byte by byte; the file never changes its length.")
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_STRIP_FILES ON)
# The source package (package_source) as `git archive` makes it: without the
# history, the build folders or the fuzz targets' kept corpus. The patterns
# start at the source folder, so that the folders above it, whatever their
# names, do not count.
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" source_pattern "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "^${source_pattern}/\\.git(/|$)" "^${source_pattern}/build[^/]*/"
  "^${source_pattern}/fuzz/corpus/")

if(SAVEDIT_PLATFORM STREQUAL "windows")
  install(TARGETS savedit RUNTIME DESTINATION .)
  # The Windows player's own text: what to download, where to put it, the keys.
  savedit_windows_text(docs/windows/README.txt README.txt)
  savedit_windows_text(LICENSE LICENSE.txt)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME savedit-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  # The zip is made only of a program that is stripped and needs no DLL but
  # Windows' own.
  set(CPACK_SAVEDIT_OBJDUMP "${CMAKE_OBJDUMP}")
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/check_windows_package.cmake)
else()
  install(TARGETS savedit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The manual page carries the project's version.
  configure_file(savedit.1.in savedit.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/savedit.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # Where Debian looks for a package's license, and a plain place elsewhere.
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

  string(TOLOWER ${CMAKE_SYSTEM_NAME} system)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME savedit-${PROJECT_VERSION}-${system}-${CMAKE_SYSTEM_PROCESSOR})
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(APPEND CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION games)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endif()
include(CPack)
