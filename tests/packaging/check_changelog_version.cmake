# The Debian packages take their version from debian/changelog's first entry;
# it must be the program's version (web/package.json), or a package would
# name one version and hold another.
#   cmake -D CHANGELOG=<debian/changelog> -D VERSION=<x.y.z> -P check_changelog_version.cmake
file(STRINGS "${CHANGELOG}" first LIMIT_COUNT 1)
if(NOT first MATCHES "^pelko \\(([^)]+)\\) ")
  message(FATAL_ERROR "${CHANGELOG} does not start with an entry for pelko: ${first}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG} gives version ${CMAKE_MATCH_1}; the program is ${VERSION}: "
    "add a changelog entry for ${VERSION} (dch -v ${VERSION})")
endif()
