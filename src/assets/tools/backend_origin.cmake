# Writes the hosted backend's origin into a C++ header, for the page's
# content-security policy. It reads the address the page's build reads:
# PELKO_BACKEND_URL from the environment, else "url" of config/backend.json,
# so the page's backend address and the origin its connections may reach
# cannot drift apart. Runs on every build; rewrites the header only when the
# origin changed.
#
#   cmake -DCONFIG=<config/backend.json> -DOUT=<header> -P backend_origin.cmake
if(DEFINED ENV{PELKO_BACKEND_URL})
  set(url "$ENV{PELKO_BACKEND_URL}")
else()
  file(READ "${CONFIG}" settings)
  string(JSON url ERROR_VARIABLE problem GET "${settings}" url)
  if(problem)
    message(FATAL_ERROR "${CONFIG}: no backend address (\"url\"): ${problem}")
  endif()
endif()
string(REGEX REPLACE "/+$" "" url "${url}")

# An https origin, or plain http on this machine only; no path, query or
# fragment. The page's build refuses the same addresses.
set(host "[A-Za-z0-9.-]+(:[0-9]+)?")
set(loopback "(127\\.0\\.0\\.1|localhost|\\[::1\\])(:[0-9]+)?")
if(NOT url MATCHES "^https://${host}$" AND NOT url MATCHES "^http://${loopback}$")
  message(FATAL_ERROR "backend address must be an https origin (http only on loopback): ${url}")
endif()

set(text "// Generated from the backend address setting; do not edit.\n#pragma once\n#define PELKO_BACKEND_ORIGIN \"${url}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
