cmake_minimum_required(VERSION 3.25)

# Fails when a script or build file that the README offers reaches a path outside the
# repository, so a user's clone runs it as it stands. Run as a test:
#   cmake -DSOURCE_DIR=<repo> -P cmake/CheckSelfContained.cmake

file(GLOB tools RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/tools/*")
file(GLOB scripts RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/tests/endtoend/*.sh")
set(files Makefile .ci/run ${tools} ${scripts})

set(faults "")
foreach(shown IN LISTS files)
  # A folder's depth is how many "../" its files may climb and stay inside.
  get_filename_component(folder "${shown}" DIRECTORY)
  set(depth 0)
  if(folder)
    string(REPLACE "/" ";" steps "${folder}")
    list(LENGTH steps depth)
  endif()
  file(STRINGS "${SOURCE_DIR}/${shown}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "/work/|shared/fixtures|shared/tools")
      string(APPEND faults "\n  ${shown}:${number}: names a folder outside the repository: ${line}")
      continue()
    endif()
    string(REGEX MATCHALL "(\\.\\./)+\\.?\\.?" climbs "${line}")
    foreach(climb IN LISTS climbs)
      string(REGEX MATCHALL "\\.\\." ups "${climb}")
      list(LENGTH ups count)
      if(count GREATER depth)
        string(APPEND faults "\n  ${shown}:${number}: climbs ${count} folders from ${depth} deep: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Paths outside the repository:${faults}")
endif()
