# Writes the header that names the app's build: the number a packaging build passes
# (-DVELTRIP_BUILD_NUMBER=…), else the commit the sources were built from as git describes it
# ("-dirty" when they were changed since), else "unknown". Run at every build; the header is
# rewritten only when its text changes, so an unchanged build recompiles nothing.
#   cmake -DSOURCE_DIR=… -DOUTPUT=… -DFIXED=… -P BuildNumber.cmake
set(build "${FIXED}")
if(build STREQUAL "")
  find_program(GIT_PROGRAM git)
  if(GIT_PROGRAM)
    execute_process(COMMAND "${GIT_PROGRAM}" -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                    OUTPUT_VARIABLE build OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(failed)
      set(build "")
    endif()
  endif()
endif()
if(build STREQUAL "")
  set(build "unknown")
endif()
set(text "#pragma once\n#define VELTRIP_BUILD_NUMBER \"${build}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
