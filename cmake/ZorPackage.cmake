# The Debian package of the install (./zorbel.sh package): what
# `cmake --install` puts in place, under /usr, with the Debian packages its
# programs and libraries link to found by dpkg-shlibdeps, and those it loads
# or reads at run time named here. Its programs and libraries are stripped;
# the private libraries sit in /usr/lib/zorbel, where only the programs' run
# paths find them, so the package runs no ldconfig. It leaves out the release
# manifest: apt updates a packaged copy, so the program never takes /usr for
# a folder it may update itself (share/zorbel/manifest.json marks one).
# tests/install/test_package.cpp reads the package as lintian and dpkg do.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorbel)
set(CPACK_PACKAGE_VENDOR Morvenlab)
set(CPACK_PACKAGE_CONTACT "Zorbel developers <zorbel@morvenlab.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen capture, pins on top, text recognition")
# Lines of the long description stay under 80 columns, as Debian asks.
set(CPACK_PACKAGE_DESCRIPTION
    "Zorbel lives in the system tray. Its hot key dims the screen for a capture
with a magnifier; the selection can be annotated, copied, saved or pinned
above other windows. It also takes scrolling screenshots, records the
screen, reads text, QR codes, tables and formulas on this computer, and
translates text.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Owned by root whoever builds it.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack adds an ldconfig call for any library one folder below /usr/lib; the
# private folder needs none. Naming the maintainer scripts it would write,
# with no such file, leaves them out.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_BINARY_DIR}/no-maintainer-scripts/postinst;${CMAKE_BINARY_DIR}/no-maintainer-scripts/postrm")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/ZorPackageStaged.cmake)
# The Zor libraries and the bundled ONNX Runtime come with the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# Loaded or started at run time, so no link names them: Qt's SQLite driver and
# its SVG, image-format and multimedia plugins, the sound pipeline, the text
# font, and the opener of files and links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt5sql5-sqlite, libqt5svg5, qt5-image-formats-plugins, libqt5multimedia5-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-pulseaudio, fonts-dejavu-core, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "kimageformat-plugins, qttranslations5-l10n, fonts-noto-core, fonts-noto-cjk, xdg-desktop-portal")
include(CPack)
