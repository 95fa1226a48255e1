# The layer rules of src/, written once, and their check: every #include "..."
# of every source and header under src/ must be one its module may use, and
# only src/platform/ may include the operating system's headers. Run as
#
#   cmake -DROOT=<the project's folder> -P tests/include_rules.cmake
#
# which names each line that breaks a rule, with its file and line number, and
# fails if there is one. docs/ARCHITECTURE.md tells the layers in words.
#
# A rule is "<files>=<includes>": the sources whose path (from src/) matches
# the first regular expression may include the headers that match the second.
# A file may include what any rule that matches it allows.
set(rules
  # Each module its own folder's headers, but the editors and the platforms,
  # which say below which of theirs they may use.
  "^(catalogs|console|savefile|driver)/=^\\1/"
  "^main\\.cpp$=^(console|driver|savefile)/|^platform/platform_(console|file_system)\\.h$"
  # Everything below the editors; nothing knows an editor but the driver.
  "^driver/=^(editors|savefile|console|catalogs)/"
  "^editors/=^(savefile|console|catalogs)/"
  # An editor its own header; the spell editor the resource editor's name
  # scan, the unit and artifact editors the character lookup.
  "^editors/([a-z_]+)\\.(cpp|h)$=^editors/\\1\\.h$"
  "^editors/spell_editor\\.cpp$=^editors/resource_editor\\.h$"
  "^editors/(unit_editor|artifact_editor)\\.(cpp|h)$=^editors/character_lookup\\.h$"
  # Every editor the file work it shares with the driver: the file layer
  # draws nothing, and what it did is told from there.
  "^editors/=^editors/file_work\\.h$"
  # A platform its own folder, the two headers through which main takes it,
  # the seams it implements and what it shares with the other platforms.
  "^platform/=^platform/platform_(console|file_system)\\.h$|^console/|^savefile/(file_system|error_reasons)\\.h$"
  "^platform/(posix|windows|web)/=^platform/\\1/"
)
set(system_headers
  "unistd\\.h|fcntl\\.h|termios\\.h|poll\\.h|dirent\\.h|signal\\.h|csignal|langinfo\\.h|sys/.*|windows\\.h|io\\.h|emscripten.*")

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<the project's folder> -P include_rules.cmake")
endif()

function(include_allowed file header result)
  set(${result} FALSE PARENT_SCOPE)
  foreach(rule ${rules})
    string(FIND "${rule}" "=" split)
    string(SUBSTRING "${rule}" 0 ${split} files)
    math(EXPR from "${split} + 1")
    string(SUBSTRING "${rule}" ${from} -1 includes)
    if(NOT file MATCHES "${files}")
      continue()
    endif()
    # A back reference in the includes stands for the first group of the files.
    string(REPLACE "\\1" "${CMAKE_MATCH_1}" includes "${includes}")
    if(header MATCHES "${includes}")
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

set(broken 0)
file(GLOB_RECURSE sources RELATIVE ${ROOT}/src ${ROOT}/src/*.cpp ${ROOT}/src/*.h)
list(SORT sources)
foreach(file ${sources})
  file(READ ${ROOT}/src/${file} content)
  file(STRINGS ${ROOT}/src/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    string(FIND "${content}" "${line}" at)
    string(SUBSTRING "${content}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks number)
    math(EXPR number "${number} + 1")
    set(where "src/${file}:${number}: ${line}")
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      include_allowed(${file} ${CMAKE_MATCH_1} allowed)
      if(NOT allowed)
        message("${where}: src/${file} may not include ${CMAKE_MATCH_1}")
        math(EXPR broken "${broken} + 1")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<(${system_headers})>" AND NOT file MATCHES "^platform/")
      message("${where}: only src/platform/ calls the operating system")
      math(EXPR broken "${broken} + 1")
    endif()
  endforeach()
endforeach()
if(broken GREATER 0)
  message(FATAL_ERROR "${broken} includes break the layer rules")
endif()
list(LENGTH sources count)
message("The includes of ${count} files keep the layer rules")
