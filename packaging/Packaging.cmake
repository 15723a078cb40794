# Installing Armaton as a desktop program, and its Debian package.
#
#   cmake --install build [--prefix DIR]    programs, images, menu entry, icon, manual pages,
#                                           the Blender script, copyright and changelog
#   cd build && cpack -G DEB                armaton_<version>_<arch>.deb
#
# The programs are installed by src/app, the texture images and the icon by
# assets; the rest here.
include(GNUInstallDirs)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/armaton.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Compressed as Debian's manual pages and changelogs are (-n: no name or
# time stamp, so the same bytes every build).
find_program(ARMATON_GZIP gzip REQUIRED)
function(armaton_gzip plain target)
  add_custom_command(OUTPUT ${plain}.gz
    COMMAND ${ARMATON_GZIP} -9 -n -c ${plain} > ${plain}.gz
    DEPENDS ${plain}
    COMMENT "Compressing ${plain}")
  add_custom_target(${target} ALL DEPENDS ${plain}.gz)
endfunction()

# The manual pages carry the project's version.
foreach(program armaton armaton-export armaton-blender armaton-farm)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${program}.1.in ${CMAKE_BINARY_DIR}/man/${program}.1 @ONLY)
  armaton_gzip(${CMAKE_BINARY_DIR}/man/${program}.1 ${program}_manual)
  install(FILES ${CMAKE_BINARY_DIR}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# armaton-blender and its script, which open an exported glTF scene in
# Blender as the viewer shows it. In the build tree both sit where they are
# installed relative to each other: build/armaton-blender and
# build/share/armaton/blender/open-in-blender.py.
configure_file(${CMAKE_CURRENT_LIST_DIR}/armaton-blender.in ${CMAKE_BINARY_DIR}/armaton-blender @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/blender/open-in-blender.py
               ${CMAKE_BINARY_DIR}/share/armaton/blender/open-in-blender.py COPYONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/armaton-blender DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/blender/open-in-blender.py DESTINATION ${CMAKE_INSTALL_DATADIR}/armaton/blender)

# /usr/share/doc/armaton: the copyright file (Debian's machine-readable
# format) and the changelog, compressed, whose latest entry must be this
# version's.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog ARMATON_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT ARMATON_CHANGELOG_TOP MATCHES "^armaton \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: its first entry is not version ${PROJECT_VERSION}: "
                      "add one for this version (${ARMATON_CHANGELOG_TOP})")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog ${CMAKE_BINARY_DIR}/doc/changelog COPYONLY)
armaton_gzip(${CMAKE_BINARY_DIR}/doc/changelog armaton_changelog)
set(ARMATON_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/armaton)  # the package's name, not the project's "Armaton"
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${ARMATON_DOCDIR})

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
    "animates the figures, exports the scene as a ray-tracer file (.ray) and\n"
    "as a glTF 2.0 scene (.glb, animation included), saves the view as a BMP\n"
    "or PNG picture, and saves and reloads poses. armaton-export writes the\n"
    "same ray files, BMP and PNG pictures and glTF scenes for saved poses and\n"
    "animation frames from the command line; armaton-blender opens a glTF\n"
    "scene in Blender as the viewer shows it; armaton-render renders ray\n"
    "files with a path tracer; armaton-farm renders an animation on a Slurm\n"
    "cluster and makes its video.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # armaton_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# blender for armaton-blender; Slurm's client, GNU parallel and ffmpeg for armaton-farm
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "blender, ffmpeg, parallel, slurm-client")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
