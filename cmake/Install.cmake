# What `cmake --install` puts under the prefix (GNUInstallDirs): the two programs, the web map's
# module, the install folder the build fills (assets, the shipped database, resources) as
# share/velombar/, and the desktop's entry, icon, AppStream metainfo and manual page.
install(TARGETS velombar RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The web map's module, opened on demand (the app looks for it there from its own folder).
install(TARGETS velombar_webkit LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}/velombar")
install(DIRECTORY "${VELOMBAR_INSTALL_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/velombar"
  USE_SOURCE_PERMISSIONS)

set(VELOMBAR_APP_ID "org.velombar.Velombar")
set(desktop "${CMAKE_SOURCE_DIR}/desktop")
configure_file("${desktop}/${VELOMBAR_APP_ID}.metainfo.xml.in"
  "${CMAKE_BINARY_DIR}/desktop/${VELOMBAR_APP_ID}.metainfo.xml" @ONLY)
configure_file("${desktop}/velombar.1.in" "${CMAKE_BINARY_DIR}/desktop/velombar.1" @ONLY)
install(FILES "${desktop}/${VELOMBAR_APP_ID}.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_BINARY_DIR}/desktop/${VELOMBAR_APP_ID}.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${CMAKE_BINARY_DIR}/desktop/velombar.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(DIRECTORY "${VELOMBAR_ICON_THEME_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
