# Fails when a file includes across the layers the wrong way:
#   - platform/ never includes the app (a header found under src/, or a path starting "src/");
#   - src/ never includes SDL, SQLite, libcurl, GTK, GDK, WebKit, X11 or OpenGL headers: it goes
#     through platform/.
# Usage: cmake -DROOT=<tree> -P cmake/check_layers.cmake

if(NOT ROOT)
  message(FATAL_ERROR "check_layers: give -DROOT=<source tree>")
endif()

set(system_headers "^(SDL[^/]*\\.h|SDL2/.*|sqlite3\\.h|curl/.*|gtk/.*|gdk/.*|webkit2/.*|X11/.*|EGL/.*|GL/.*|GLES[0-9]*/.*)$")
set(violations "")

function(includes_of file out_quoted out_angled)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  set(quoted "")
  set(angled "")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      list(APPEND quoted "${CMAKE_MATCH_1}")
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      list(APPEND angled "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out_quoted} "${quoted}" PARENT_SCOPE)
  set(${out_angled} "${angled}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE platform_files "${ROOT}/platform/*.h" "${ROOT}/platform/*.cpp")
foreach(file IN LISTS platform_files)
  includes_of("${file}" quoted angled)
  foreach(inc IN LISTS quoted)
    if(inc MATCHES "^src/" OR EXISTS "${ROOT}/src/${inc}")
      file(RELATIVE_PATH rel "${ROOT}" "${file}")
      list(APPEND violations "${rel} includes \"${inc}\": platform/ must not include the app")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE app_files "${ROOT}/src/*.h" "${ROOT}/src/*.cpp")
foreach(file IN LISTS app_files)
  includes_of("${file}" quoted angled)
  foreach(inc IN LISTS angled quoted)
    if(inc MATCHES "${system_headers}")
      file(RELATIVE_PATH rel "${ROOT}" "${file}")
      list(APPEND violations "${rel} includes <${inc}>: src/ reaches this library through platform/")
    endif()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "${count} include(s) across the layers:\n  ${text}")
endif()
message(STATUS "layers: platform/ includes no app header; src/ includes no system library header")
