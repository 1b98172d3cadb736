# The front end in web/: its npm packages, installed into web/node_modules
# while configuring (the SQLCipher sources are one of them), and the page,
# built by the front end's own `npm run build` whenever a file it reads
# changes. Defines the target `pelko_web` and PELKO_WEB_DIST, the folder the
# page's asset table is generated from: web/dist, where `npm run build` puts
# the page anyway and where the browser tests' fixture pages and the page
# benchmark read it.

set(PELKO_WEB_DIR "${PROJECT_SOURCE_DIR}/web")
set(PELKO_WEB_DIST "${PELKO_WEB_DIR}/dist")

find_program(PELKO_NODE node)
find_program(PELKO_NPM npm)
if(NOT PELKO_NODE OR NOT PELKO_NPM)
  message(FATAL_ERROR
    "Node.js 20 or newer and npm are needed to build the page in web/, and were not found. "
    "Install them (Debian: apt-get install nodejs npm), then configure again.")
endif()
execute_process(COMMAND "${PELKO_NODE}" -p "process.versions.node.split('.')[0]"
  OUTPUT_VARIABLE pelko_node_major OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE pelko_node_status)
if(NOT pelko_node_status EQUAL 0 OR NOT pelko_node_major MATCHES "^[0-9]+$" OR pelko_node_major LESS 20)
  message(FATAL_ERROR "Node.js 20 or newer is needed to build the page; ${PELKO_NODE} is not.")
endif()

# Packages: installed again when the lock file differs from the one of the
# last install made here (its hash is kept beside the packages).
set(pelko_lock "${PELKO_WEB_DIR}/package-lock.json")
set(pelko_lock_stamp "${PELKO_WEB_DIR}/node_modules/.pelko-lock-sha")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${pelko_lock}")
file(SHA256 "${pelko_lock}" pelko_lock_hash)
set(pelko_installed_hash "")
if(EXISTS "${pelko_lock_stamp}")
  file(READ "${pelko_lock_stamp}" pelko_installed_hash)
  string(STRIP "${pelko_installed_hash}" pelko_installed_hash)
endif()
if(NOT pelko_installed_hash STREQUAL pelko_lock_hash)
  if(PELKO_NPM_INSTALL)
    message(STATUS "Installing the front end's packages (npm ci in web/)")
    execute_process(COMMAND "${PELKO_NPM}" ci --no-audit --no-fund --loglevel=error
      WORKING_DIRECTORY "${PELKO_WEB_DIR}" RESULT_VARIABLE pelko_npm_status)
    if(NOT pelko_npm_status EQUAL 0)
      message(FATAL_ERROR "`npm ci` failed in ${PELKO_WEB_DIR}; its output is above.")
    endif()
    file(WRITE "${pelko_lock_stamp}" "${pelko_lock_hash}\n")
  elseif(NOT EXISTS "${PELKO_WEB_DIR}/node_modules")
    message(FATAL_ERROR "web/node_modules is missing: run `npm ci` in web/ (or configure with PELKO_NPM_INSTALL=ON).")
  endif()
endif()

# Every file the page's build reads: whatever lies in web/ outside installed
# packages, build output and test results, and the benchmark scripts its type
# check includes. The top-level listing is watched too, so a new folder is seen.
file(GLOB pelko_web_entries LIST_DIRECTORIES true CONFIGURE_DEPENDS "${PELKO_WEB_DIR}/*")
set(pelko_web_inputs)
foreach(entry IN LISTS pelko_web_entries)
  get_filename_component(name "${entry}" NAME)
  if(name MATCHES "^(node_modules|dist|test-results)$")
    continue()
  endif()
  if(IS_DIRECTORY "${entry}")
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${entry}/*")
    list(APPEND pelko_web_inputs ${files})
  else()
    list(APPEND pelko_web_inputs "${entry}")
  endif()
endforeach()
file(GLOB pelko_bench_scripts CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/bench/*.ts")
list(APPEND pelko_web_inputs ${pelko_bench_scripts})

# The backend settings the page is built with: config/backend.json, or the
# environment variables that override it. Checked on every build.
set(pelko_web_environment "${PROJECT_BINARY_DIR}/web/build-environment.txt")
set(pelko_web_environment_args -DNAMES=PELKO_BACKEND_URL,PELKO_BACKEND_KEY "-DOUT=${pelko_web_environment}"
  -P "${PROJECT_SOURCE_DIR}/cmake/PageBuildEnvironment.cmake")
execute_process(COMMAND "${CMAKE_COMMAND}" ${pelko_web_environment_args})
add_custom_target(pelko_web_environment
  COMMAND "${CMAKE_COMMAND}" ${pelko_web_environment_args}
  BYPRODUCTS "${pelko_web_environment}"
  VERBATIM)
list(APPEND pelko_web_inputs "${PROJECT_SOURCE_DIR}/config/backend.json" "${pelko_web_environment}")

if(NOT PELKO_BUILD_PAGE)
  # Another build tree builds web/dist; this one only embeds it.
  add_custom_target(pelko_web)
  return()
endif()

set(pelko_web_stamp "${PROJECT_BINARY_DIR}/web/page.stamp")
add_custom_command(
  OUTPUT "${pelko_web_stamp}"
  COMMAND "${PELKO_NPM}" run --silent build -- --logLevel warn
  COMMAND "${CMAKE_COMMAND}" -E touch "${pelko_web_stamp}"
  WORKING_DIRECTORY "${PELKO_WEB_DIR}"
  DEPENDS ${pelko_web_inputs}
  COMMENT "Building the page (type check and bundle of web/)"
  VERBATIM)
add_custom_target(pelko_web DEPENDS "${pelko_web_stamp}")
add_dependencies(pelko_web pelko_web_environment)
