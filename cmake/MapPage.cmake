# Writes the map page gmaps_html: the page's text with the loading spinner's published script
# (Debian's libjs-spin.js) put in whole. The maps script's address stays a token that the app
# fills in from its service configuration.
#   cmake -DTEMPLATE=... -DSPIN_JS=... -DOUT=... -P MapPage.cmake
cmake_minimum_required(VERSION 3.16)
file(READ "${TEMPLATE}" page)
file(READ "${SPIN_JS}" spin)
if(spin MATCHES "</script")
  message(FATAL_ERROR "${SPIN_JS} cannot be put inside a script element")
endif()
string(REPLACE "@SPIN_JS@" "${spin}" page "${page}")
file(WRITE "${OUT}.tmp" "${page}")
file(RENAME "${OUT}.tmp" "${OUT}")
