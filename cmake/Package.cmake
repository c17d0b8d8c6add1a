# Installation and the Debian package (make package: cpack -G DEB in the build folder).
# The package holds the program, the command-line engine, the desktop entry and the
# icons, and declares what they need at run time.
include(GNUInstallDirs)

install(TARGETS ulvaro-shrink RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET ulvaro)
  install(TARGETS ulvaro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/ulvaro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/app/icons/ulvaro.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps)
  foreach(size 48 64 128)
    install(FILES ${CMAKE_SOURCE_DIR}/app/icons/ulvaro-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ulvaro.png)
  endforeach()
endif()

# A package is made from what is built (make package builds first): making one, as the
# package test does while the other tests run, never rebuilds the tree under them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ulvaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ulvaro")
set(CPACK_PACKAGE_CONTACT "Ulvaro maintainers <maintainers@ulvaro.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Makes JavaScript files smaller in place and can put them back")
# The control file keeps the long description's lines as they are given here.
set(CPACK_PACKAGE_DESCRIPTION "\
Ulvaro keeps a list of JavaScript files, minifies every unprocessed file of it\n\
and moves each original into a backup folder of the run first, so that every\n\
file can be put back. The package also holds ulvaro-shrink, the minifier on\n\
the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# ulvaro_<version>_<architecture>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://ulvaro.invalid/")

# The Qt libraries at least in the version built against, the platform plugins
# (the program needs one to show a window), Qt's own Japanese texts for the standard
# dialogs, and a Japanese font for the list.
set(ulvaro_deps "libc6, libstdc++6, libgcc-s1, libssl3, libicu72, zlib1g")
if(TARGET ulvaro)
  set(qt_min "${Qt6_VERSION_MAJOR}.${Qt6_VERSION_MINOR}")
  string(APPEND ulvaro_deps
         ", libqt6core6 (>= ${qt_min}), libqt6gui6 (>= ${qt_min}), libqt6widgets6 (>= ${qt_min})"
         ", libqt6network6 (>= ${qt_min}), qt6-qpa-plugins, qt6-translations-l10n"
         ", fonts-ipafont-gothic | fonts-noto-cjk | fonts-vlgothic | fonts-takao-gothic")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${ulvaro_deps}")
# Viewing a file with the desktop's default application goes through xdg-open; without
# it the program says so and the user may name a program of their own.
if(TARGET ulvaro)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
endif()
include(CPack)

# The package test builds the package itself, unpacks it and starts it as another user.
if(BUILD_TESTING AND TARGET ulvaro)
  add_test(NAME PackageTest COMMAND sh ${CMAKE_SOURCE_DIR}/tests/package/PackageTest.sh
                                    ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(PackageTest PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
endif()
