# Installing Armaton as a desktop program, and its Debian package.
#
#   cmake --install build [--prefix DIR]    programs, images, menu entry, icon, manual page
#   cd build && cpack -G DEB                armaton_<version>_<arch>.deb
#
# The programs are installed by src/app, the texture images and the icon by
# assets; the menu entry and the manual page here.
include(GNUInstallDirs)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/armaton.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The manual page carries the project's version, and is installed compressed
# as Debian's manual pages are (-n: no name or time stamp, so the same bytes
# every build).
configure_file(${CMAKE_CURRENT_LIST_DIR}/armaton-export.1.in ${CMAKE_BINARY_DIR}/man/armaton-export.1 @ONLY)
find_program(ARMATON_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/armaton-export.1.gz
  COMMAND ${ARMATON_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/man/armaton-export.1 > ${CMAKE_BINARY_DIR}/man/armaton-export.1.gz
  DEPENDS ${CMAKE_BINARY_DIR}/man/armaton-export.1
  COMMENT "Compressing the manual page of armaton-export")
add_custom_target(armaton_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/man/armaton-export.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/armaton-export.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The same for armaton-render's.
configure_file(${CMAKE_CURRENT_LIST_DIR}/armaton-render.1.in ${CMAKE_BINARY_DIR}/man/armaton-render.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/armaton-render.1.gz
  COMMAND ${ARMATON_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/man/armaton-render.1 > ${CMAKE_BINARY_DIR}/man/armaton-render.1.gz
  DEPENDS ${CMAKE_BINARY_DIR}/man/armaton-render.1
  COMMENT "Compressing the manual page of armaton-render")
add_custom_target(armaton_render_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/man/armaton-render.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/armaton-render.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: one package holding everything installed, under /usr.
# Its dependencies are the packages of the shared libraries the programs are
# linked with, as dpkg-shlibdeps (from dpkg-dev) finds them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME armaton)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Armaton maintainers <maintainers@users.noreply.c-seed-70b69328.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "posable-scene viewer: a textured bear and fish in OpenGL")
set(CPACK_PACKAGE_DESCRIPTION
    "Armaton shows a textured bear and a fish, built from spheres, cylinders\n"
    "and triangles, in an OpenGL view that you orbit with the mouse. Fifty-one\n"
    "named controls pose the figures, with undo and redo of every change. It\n"
    "animates the figures, exports the scene for a ray tracer, saves the view\n"
    "as a BMP picture, and saves and reloads poses. armaton-export writes the\n"
    "same ray files and pictures for saved poses and animation frames from\n"
    "the command line; armaton-render renders ray files with a path tracer.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # armaton_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
