# Installs the build in BUILD_DIR into a scratch prefix and checks what lands
# there: the program, the desktop entry (valid, when VALIDATE names
# desktop-file-validate), the icon in every size, the AppStream description,
# the hosted backend's program and the manual pages. Run by CTest:
#   cmake -D BUILD_DIR=<build> [-D VALIDATE=<desktop-file-validate>] -P check_install.cmake
string(RANDOM LENGTH 8 suffix)
set(prefix "${BUILD_DIR}/install-check-${suffix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
  OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE "${prefix}")
  message(FATAL_ERROR "cmake --install failed")
endif()

set(expected
  bin/pelko
  bin/pelko-server
  share/applications/app.tesmaron.desktop.desktop
  share/icons/hicolor/scalable/apps/app.tesmaron.desktop.svg
  share/man/man1/pelko.1
  share/man/man8/pelko-server.8
  share/metainfo/app.tesmaron.desktop.metainfo.xml)
foreach(size 48 64 96 128 256)
  list(APPEND expected "share/icons/hicolor/${size}x${size}/apps/app.tesmaron.desktop.png")
endforeach()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${prefix}" "${prefix}/*")
list(SORT installed)
list(SORT expected)
set(problems "")
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " got "${installed}")
  string(REPLACE ";" "\n  " want "${expected}")
  string(APPEND problems "installed files:\n  ${got}\nexpected:\n  ${want}\n")
endif()
set(entry "${prefix}/share/applications/app.tesmaron.desktop.desktop")
if(EXISTS "${entry}")
  file(STRINGS "${entry}" exec REGEX "^Exec=")
  if(NOT exec STREQUAL "Exec=pelko")
    string(APPEND problems "the desktop entry starts `${exec}`, not the installed program\n")
  endif()
endif()
if(VALIDATE AND EXISTS "${entry}")
  execute_process(COMMAND "${VALIDATE}" "${entry}"
    RESULT_VARIABLE valid OUTPUT_VARIABLE why ERROR_VARIABLE why)
  if(NOT valid EQUAL 0)
    string(APPEND problems "the installed desktop entry is not valid:\n${why}")
  endif()
endif()

file(REMOVE_RECURSE "${prefix}")
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
