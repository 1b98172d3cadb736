# The backend origin of the content-security policy: taken from the same
# setting as the page's backend address, and refused where the page's build
# refuses it (a refused address must never reach the policy's text).
#
#   cmake -DSCRIPT=<backend_origin.cmake> -DWORK=<folder> -P backend_origin_test.cmake

# url in config/backend.json | PELKO_BACKEND_URL ("-": unset) | expected origin ("!": refused)
set(cases
  "https://api.example.com|-|https://api.example.com"
  "https://api.example.com/|-|https://api.example.com"
  "https://api.example.com:8443|-|https://api.example.com:8443"
  "https://api.example.com|http://127.0.0.1:8080|http://127.0.0.1:8080"
  "https://api.example.com|http://localhost:9000/|http://localhost:9000"
  "http://api.example.com|-|!"
  "https://api.example.com/v1|-|!"
  "https://api.example.com?x=1|-|!"
  "https://api.example.com|http://10.0.0.5:8080|!"
  "https://api.example.com|https://api.example.com 'unsafe-eval'|!"
  "https://api.example.com|https://api.example.com\" *|!"
)

file(MAKE_DIRECTORY "${WORK}")
set(failures "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 config_url)
  list(GET fields 1 env_url)
  list(GET fields 2 expected)
  file(WRITE "${WORK}/backend.json" "{\"url\": \"${config_url}\", \"anahtar\": \"k\"}")
  file(REMOVE "${WORK}/origin.h")
  if(env_url STREQUAL "-")
    set(env --unset=PELKO_BACKEND_URL)
  else()
    set(env "PELKO_BACKEND_URL=${env_url}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${env}
      ${CMAKE_COMMAND} -DCONFIG=${WORK}/backend.json -DOUT=${WORK}/origin.h -P ${SCRIPT}
    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(expected STREQUAL "!")
    if(NOT failed OR EXISTS "${WORK}/origin.h")
      string(APPEND failures "\n  ${c}: accepted")
    endif()
  else()
    set(got "")
    if(EXISTS "${WORK}/origin.h")
      file(READ "${WORK}/origin.h" got)
    endif()
    if(failed OR NOT got MATCHES "#define PELKO_BACKEND_ORIGIN \"${expected}\"\n")
      string(APPEND failures "\n  ${c}: got [${got}]")
    endif()
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "backend origin cases failed:${failures}")
endif()
