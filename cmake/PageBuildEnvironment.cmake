# Writes the environment variables the page's build reads (NAMES, separated
# by commas) to OUT, rewriting it only when one of them changed. The page's
# build depends on OUT, so a setting given by the environment rebuilds the
# page just as an edit of the file it would otherwise come from does.
#
#   cmake -DNAMES=<A,B> -DOUT=<file> -P PageBuildEnvironment.cmake
string(REPLACE "," ";" NAMES "${NAMES}")
set(text "")
foreach(name IN LISTS NAMES)
  if(DEFINED ENV{${name}})
    string(APPEND text "${name}=$ENV{${name}}\n")
  else()
    string(APPEND text "${name} unset\n")
  endif()
endforeach()
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
