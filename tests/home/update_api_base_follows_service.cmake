# Configures a scratch build folder of the whole tree, as a developer re-
# configures one: the update check's address follows the online service's on
# every configure, until it is given an address of its own, which stays
# until it is set empty.
#   cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -DGENERATOR=... -P update_api_base_follows_service.cmake

function(configure)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${SCRATCH_DIR} -G ${GENERATOR} ${ARGN}
                  RESULT_VARIABLE _result OUTPUT_QUIET ERROR_VARIABLE _errors)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "configure ${ARGN} failed: ${_errors}")
  endif()
endfunction()

function(expect_update_address expected)
  file(STRINGS ${SCRATCH_DIR}/CMakeCache.txt _line REGEX "^KEYLOOM_UPDATE_API_BASE_URL:")
  string(REGEX REPLACE "^[^=]*=" "" _actual "${_line}")
  if(NOT _actual STREQUAL expected)
    message(FATAL_ERROR "update check address ${_actual}, expected ${expected}")
  endif()
endfunction()

file(REMOVE_RECURSE ${SCRATCH_DIR})

configure(-DKEYLOOM_API_BASE_URL=https://one.example/api/v1)
expect_update_address(https://one.example/api/v1)
configure(-DKEYLOOM_API_BASE_URL=https://two.example/api/v1)
expect_update_address(https://two.example/api/v1)
configure()
expect_update_address(https://two.example/api/v1)

# An address of its own stays whatever the service's becomes.
configure(-DKEYLOOM_UPDATE_API_BASE_URL=https://updates.example/api/v1)
expect_update_address(https://updates.example/api/v1)
configure(-DKEYLOOM_API_BASE_URL=https://three.example/api/v1)
expect_update_address(https://updates.example/api/v1)
# Set empty, it follows again.
configure(-DKEYLOOM_UPDATE_API_BASE_URL=)
expect_update_address(https://three.example/api/v1)
configure(-DKEYLOOM_API_BASE_URL=https://four.example/api/v1)
expect_update_address(https://four.example/api/v1)

file(REMOVE_RECURSE ${SCRATCH_DIR})
