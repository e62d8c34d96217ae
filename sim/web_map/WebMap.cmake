# The services behind the app's web map (web_map_routes.h). The maps API script is our own
# file, built into the simulator; Leaflet under it is read from Debian's libjs-leaflet.
set(VELOMBAR_LEAFLET_DIR "/usr/share/javascript/leaflet" CACHE PATH "Leaflet's installed files")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/web_map/maps_api.js"
  "${CMAKE_CURRENT_SOURCE_DIR}/web_map/maps_api_js.h.in")
file(READ "${CMAKE_CURRENT_SOURCE_DIR}/web_map/maps_api.js" VELOMBAR_MAPS_API_JS)
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/web_map/maps_api_js.h.in"
  "${CMAKE_CURRENT_BINARY_DIR}/generated/sim/web_map/maps_api_js.h" @ONLY)
target_sources(velombar_sim_core PRIVATE
  "${CMAKE_CURRENT_SOURCE_DIR}/web_map/map_tiles.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/web_map/marker_image.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/web_map/route_kml.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/web_map/web_map_routes.cpp")
target_include_directories(velombar_sim_core PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/generated")
target_compile_definitions(velombar_sim_core PRIVATE
  VELOMBAR_LEAFLET_DIR="${VELOMBAR_LEAFLET_DIR}")
