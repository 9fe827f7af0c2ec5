# What `cmake --install` puts on a Linux system, and the Debian package made from it
# (scripts/package-deb.sh, or `cpack -G DEB` in the build folder).
#
# The program writes beside itself in its run directory, so it lives in a private folder
# (lib/velk-manager/) and the starter bin/velk-manager runs it on the user's data folder.
if(NOT (UNIX AND NOT APPLE) OR VELK_FUZZ)
    return()
endif()

set(VELK_APP_ID org.velkmanager.VelkManager)
set(_linux ${PROJECT_SOURCE_DIR}/packaging/linux)

install(TARGETS velk RUNTIME DESTINATION lib/velk-manager)
install(PROGRAMS ${_linux}/velk-manager DESTINATION bin)
install(FILES ${_linux}/${VELK_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${_linux}/${VELK_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/${VELK_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(_size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/${VELK_APP_ID}-${_size}.png
        DESTINATION share/icons/hicolor/${_size}x${_size}/apps RENAME ${VELK_APP_ID}.png)
endforeach()

# Debian wants the changelog and the manual page compressed with gzip -9n (no name, no time stamp).
set(_compressed ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_compressed})
foreach(_file changelog velk-manager.1)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_linux}/${_file})
    execute_process(COMMAND gzip -9nc ${_linux}/${_file} OUTPUT_FILE ${_compressed}/${_file}.gz
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${_linux}/copyright ${_compressed}/changelog.gz DESTINATION share/doc/velk-manager)
install(FILES ${_compressed}/velk-manager.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velk-manager)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Velk Manager developers <velk@velk.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher and manager for one Minecraft server")
set(CPACK_PACKAGE_DESCRIPTION
    "Velk Manager starts, watches and manages one Minecraft game server that runs
as a Java program on the same machine: Java, core and memory, the console
coloured and translated, server.properties, plugins and mods, online players,
scheduled commands, the server folder and downloads of cores and plugins.
The window is in Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://velk.example/)
# Libraries the program links are found by dpkg-shlibdeps. What it loads at run time is not: Qt's
# platform plugins (xcb, wayland), the download engine's libcurl (the engine is carried inside the
# program and written out beside it) and a font with Chinese glyphs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libcurl4, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "default-jre-headless | java-runtime-headless")
include(CPack)
