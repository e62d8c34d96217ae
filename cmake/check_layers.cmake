# Fails when a file includes across the layers the wrong way:
#   - platform/ never includes the app (a header found under src/, or a path starting "src/");
#   - inside platform/, a folder includes only folders of its own tier or a lower one:
#       bottom  device codec crypto              (clocks, files, stores, encodings)
#       middle  display render net sql web ext   (the services the app calls)
#       top     host runtime                     (the frame loop and desktop wiring; the runtime
#                                                 that gathers the services of every tier)
#       above   automation                       (scripted runs: test tooling, not the runtime)
#   - src/ never includes SDL, SQLite, libcurl, GTK, GDK, GIO, WebKit, X11 or OpenGL headers: it goes
#     through platform/;
#   - the app library (src/ but for src/main.cpp and src/scripted/) never includes the scripted
#     runs (src/scripted/, platform/automation/): only the entry point and the tests do;
#   - only platform/net includes libcurl (<curl/...>), anywhere in the tree;
#   - only platform/sql includes the SQLite header: the rest of platform/, the simulator, the
#     tools, the tests, benchmarks and fuzz targets use its wrapper (platform/sql/sqlite_db.h).
#   - src/ reads no file itself and parses no artwork descriptor (see "Files and XML" below);
#   - inside src/, a file includes only files of its own tier or a lower one (see "Tiers inside
#     src/" below); tools/ and sim/ include only src/'s bottom tier.
# Usage: cmake -DROOT=<tree> -P cmake/check_layers.cmake

if(NOT ROOT)
  message(FATAL_ERROR "check_layers: give -DROOT=<source tree>")
endif()

set(system_headers "^(SDL[^/]*\\.h|SDL2/.*|sqlite3\\.h|curl/.*|gtk/.*|gdk/.*|webkit2/.*|X11/.*|EGL/.*|GL/.*|GLES[0-9]*/.*|gio/.*|glib\\.h)$")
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

set(tier_device 0)
set(tier_codec 0)
set(tier_crypto 0)
set(tier_display 1)
set(tier_render 1)
set(tier_net 1)
set(tier_sql 1)
set(tier_web 1)
set(tier_ext 1)
set(tier_host 2)
set(tier_runtime 2)
set(tier_automation 3)

file(GLOB_RECURSE platform_files "${ROOT}/platform/*.h" "${ROOT}/platform/*.cpp")
foreach(file IN LISTS platform_files)
  includes_of("${file}" quoted angled)
  file(RELATIVE_PATH rel "${ROOT}" "${file}")
  string(REGEX REPLACE "^platform/([^/]+)/.*" "\\1" from "${rel}")
  foreach(inc IN LISTS quoted)
    if(inc MATCHES "^src/" OR EXISTS "${ROOT}/src/${inc}")
      list(APPEND violations "${rel} includes \"${inc}\": platform/ must not include the app")
    elseif(inc MATCHES "^platform/([^/]+)/" AND DEFINED tier_${from})
      set(to "${CMAKE_MATCH_1}")
      if(NOT DEFINED tier_${to})
        list(APPEND violations "${rel} includes \"${inc}\": platform/${to} has no tier here")
      elseif(tier_${to} GREATER tier_${from})
        list(APPEND violations "${rel} includes \"${inc}\": platform/${from} sits below platform/${to}")
      endif()
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE app_files "${ROOT}/src/*.h" "${ROOT}/src/*.cpp")
foreach(file IN LISTS app_files)
  includes_of("${file}" quoted angled)
  file(RELATIVE_PATH rel "${ROOT}" "${file}")
  foreach(inc IN LISTS angled quoted)
    if(inc MATCHES "${system_headers}")
      list(APPEND violations "${rel} includes <${inc}>: src/ reaches this library through platform/")
    endif()
  endforeach()
  if(NOT rel STREQUAL "src/main.cpp" AND NOT rel MATCHES "^src/scripted/")
    foreach(inc IN LISTS quoted)
      if(inc MATCHES "^(src/)?scripted/" OR inc MATCHES "^platform/automation/")
        list(APPEND violations "${rel} includes \"${inc}\": the app library never includes the scripted runs")
      endif()
    endforeach()
  endif()
endforeach()

# Tiers inside src/: a file includes only files of its own tier or a lower one (bottom first).
#   0 foundations  utils/ core/ai/ com/quorvane/googleplay/ STYLES, the typed records (plain
#                  data: core/Records.h), and the app shell's singleton headers (Application.h,
#                  Root.h) with the screen contract they name (screens/Screen, ScreenClass,
#                  ScreenParams)
#   1 data         core/ but for its features below: the database, settings, stores, the data
#                  release, the service configuration, location and the banner
#   2 clients      net/: the peers' clients, the fare tables, service days
#   3 widgets      display/: the app's button, the rail map and its journey bar
#   4 features     core/'s parts that use clients and widgets: the map overlay (Maps*,
#                  MapScript, MapImageLayout), the arrival alerts (ArrivalAlerts) and the trip
#                  planner (core/trip/)
#   5 screens      screens/
#   6 shell        Application.cpp (and its parts, such as ApplicationPanes.cpp), Root.cpp,
#                  Startup_Mobile
#   7 entry        main.cpp, scripted/ (its own rule above names an app file that includes it)
set(src_tier_names foundations data clients widgets features screens shell entry)
function(src_tier path out)
  if(path MATCHES "^(main\\.cpp|scripted/)")
    set(tier 7)
  elseif(path MATCHES "^(Application[A-Za-z]*\\.cpp|Root\\.cpp|Startup_Mobile\\.(h|cpp))$")
    set(tier 6)
  elseif(path MATCHES "^(utils|core/ai|com/quorvane/googleplay)/"
         OR path MATCHES "^(STYLES\\.(h|cpp)|Application\\.h|Root\\.h|core/Records\\.h)$"
         OR path MATCHES "^screens/(Screen|ScreenClass|ScreenParams)\\.(h|cpp)$")
    set(tier 0)
  elseif(path MATCHES "^screens/")
    set(tier 5)
  elseif(path MATCHES "^core/(Maps[A-Za-z]*|MapScript|MapImageLayout|ArrivalAlerts)\\.(h|cpp)$"
         OR path MATCHES "^core/trip/")
    set(tier 4)
  elseif(path MATCHES "^display/")
    set(tier 3)
  elseif(path MATCHES "^net/")
    set(tier 2)
  elseif(path MATCHES "^core/")
    set(tier 1)
  else()
    set(tier "")
  endif()
  set(${out} "${tier}" PARENT_SCOPE)
endfunction()

foreach(file IN LISTS app_files)
  includes_of("${file}" quoted angled)
  file(RELATIVE_PATH rel "${ROOT}/src" "${file}")
  src_tier("${rel}" from)
  if(from STREQUAL "")
    list(APPEND violations "src/${rel}: src/ has no tier for this file")
    continue()
  endif()
  foreach(inc IN LISTS quoted)
    string(REGEX REPLACE "^src/" "" inc_path "${inc}")
    if(inc_path MATCHES "^platform/" OR inc_path MATCHES "^scripted/")
      continue()
    endif()
    src_tier("${inc_path}" to)
    if(NOT to STREQUAL "" AND to GREATER from)
      list(GET src_tier_names ${from} from_name)
      list(GET src_tier_names ${to} to_name)
      list(APPEND violations
           "src/${rel} includes \"${inc}\": tier ${from} (${from_name}) of src/ sits below tier ${to} (${to_name})")
    endif()
  endforeach()
endforeach()

# The tools and the simulator run beside the app, not on it: of src/ they include only its
# foundations (tier 0 above: the rail network's graph and lines, the utilities) and the service
# configuration that seal-config seals (its own library, velombar_config).
foreach(dir IN ITEMS tools sim)
  file(GLOB_RECURSE found "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.cpp")
  foreach(file IN LISTS found)
    file(RELATIVE_PATH rel "${ROOT}" "${file}")
    includes_of("${file}" quoted angled)
    foreach(inc IN LISTS quoted)
      set(in_src "")
      if(inc MATCHES "^src/(.*)$")
        set(in_src "${CMAKE_MATCH_1}")
      elseif(NOT inc MATCHES "^(platform|tools|sim|tests)/" AND EXISTS "${ROOT}/src/${inc}")
        set(in_src "${inc}")
      endif()
      if(NOT in_src STREQUAL "" AND NOT in_src STREQUAL "core/ServiceConfig.h")
        src_tier("${in_src}" to)
        if(NOT to STREQUAL "0")
          list(APPEND violations
               "${rel} includes \"${inc}\": of src/ the tools include only its foundations")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

# libcurl and SQLite outside src/ (src/ is checked above): only platform/net speaks libcurl and
# only platform/sql speaks to SQLite directly. tests/layers holds the planted violations this
# check is shown to find.
set(outside_files "")
foreach(dir IN ITEMS platform tools sim bench fuzz tests)
  file(GLOB_RECURSE found "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.cpp")
  list(APPEND outside_files ${found})
endforeach()
foreach(file IN LISTS outside_files)
  file(RELATIVE_PATH rel "${ROOT}" "${file}")
  if(rel MATCHES "^tests/layers/")
    continue()
  endif()
  includes_of("${file}" quoted angled)
  foreach(inc IN LISTS angled quoted)
    if(inc MATCHES "^curl/" AND NOT rel MATCHES "^platform/net/")
      list(APPEND violations "${rel} includes <${inc}>: only platform/net speaks libcurl")
    elseif(inc STREQUAL "sqlite3.h" AND NOT rel MATCHES "^platform/sql/")
      list(APPEND violations "${rel} includes <sqlite3.h>: only platform/sql speaks to SQLite directly")
    endif()
  endforeach()
endforeach()

# Files and XML: src/ reads files only through platform/ (platform/device/whole_file,
# Directories), so it never includes <fstream>; atlas and font descriptors are parsed by
# platform/display, so <pugixml.hpp> is left to the one reply parser of a peer that speaks XML,
# the rain nowcast feed.
set(app_xml_parsers "^src/net/NowCastFeed\\.(h|cpp)$")
foreach(file IN LISTS app_files)
  includes_of("${file}" quoted angled)
  file(RELATIVE_PATH rel "${ROOT}" "${file}")
  foreach(inc IN LISTS angled)
    if(inc STREQUAL "fstream")
      list(APPEND violations "${rel} includes <fstream>: src/ reads files through platform/device")
    elseif(inc STREQUAL "pugixml.hpp" AND NOT rel MATCHES "${app_xml_parsers}")
      list(APPEND violations
           "${rel} includes <pugixml.hpp>: descriptors are parsed by platform/display")
    endif()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "${count} include(s) across the layers:\n  ${text}")
endif()
message(STATUS "layers: platform/ includes no app header and no higher tier; src/ includes no system library header, nothing of a higher tier of its own, and its app library no scripted run; src/ reads no file itself; only platform/net includes libcurl, only platform/sql SQLite")
