cmake_minimum_required(VERSION 3.25)

# Fails when a source file includes something above its own floor, or when code below the views
# includes a Qt Widgets header. Run as a test:
#   cmake -DSOURCE_DIR=<repo> -DWIDGETS_DIR=<Qt's QtWidgets include folder> -P cmake/CheckLayers.cmake

# Each folder and the project folders its files may include, its own included.
set(below_model "editor/model export intake render look platform")
set(floors
  "platform:platform"
  "look:look platform"
  "render:render look platform"
  "export:export render look platform"
  "intake:intake render look platform"
  "editor/model:${below_model}"
  "kit:kit platform"
  "editor/panels:editor/panels kit ${below_model}"
  "editor/window:editor/window editor/panels kit ${below_model}"
  "sheet:sheet editor/window editor/panels kit ${below_model}"
  "watch:watch editor/window editor/panels kit ${below_model}"
  "feedback:feedback editor/window editor/panels kit ${below_model}"
  "app:app feedback sheet watch editor/window editor/panels kit ${below_model}")
# Where a window could appear from, so these run in tests and tools without one.
set(without_widgets look render export intake editor/model)

file(GLOB widget_headers RELATIVE "${WIDGETS_DIR}" "${WIDGETS_DIR}/Q*")
if(NOT widget_headers)
  message(FATAL_ERROR "No Qt Widgets headers in '${WIDGETS_DIR}'")
endif()

set(faults "")
foreach(entry IN LISTS floors)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE " " ";" allowed "${allowed}")
  file(GLOB_RECURSE files "${SOURCE_DIR}/src/${folder}/*.h" "${SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" included "${line}")
      if(line MATCHES "\"")
        set(known FALSE)
        set(permitted FALSE)
        foreach(each IN LISTS floors)
          string(REGEX REPLACE ":.*$" "" other "${each}")
          if(included MATCHES "^${other}/")
            set(known TRUE)
          endif()
        endforeach()
        foreach(each IN LISTS allowed)
          if(included MATCHES "^${each}/")
            set(permitted TRUE)
          endif()
        endforeach()
        if(known AND NOT permitted)
          list(APPEND faults "${shown}: includes \"${included}\", above the floor of ${folder}/")
        endif()
      elseif(folder IN_LIST without_widgets)
        string(REGEX REPLACE "^QtWidgets/" "" bare "${included}")
        if(included MATCHES "^QtWidgets/" OR bare IN_LIST widget_headers)
          list(APPEND faults "${shown}: includes the Qt Widgets header <${included}>")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "Includes that break the layers:\n  ${shown}")
endif()
list(LENGTH floors count)
message(STATUS "Every include keeps to its floor (${count} folders)")
