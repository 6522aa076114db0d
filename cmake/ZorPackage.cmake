# The Debian package of the install (./zorbel.sh package): what
# `cmake --install` puts in place, under /usr, with the Debian packages its
# programs and libraries link to found by dpkg-shlibdeps, and those it loads
# or reads at run time named here.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorbel)
set(CPACK_PACKAGE_VENDOR Morvenlab)
set(CPACK_PACKAGE_CONTACT "Zorbel developers <zorbel@morvenlab.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen capture, pins on top, text recognition")
set(CPACK_PACKAGE_DESCRIPTION
    "Zorbel lives in the system tray. Its hot key dims the screen for a capture with a magnifier; the selection can be annotated, copied, saved or pinned above other windows. It also takes scrolling screenshots, records the screen, reads text, QR codes, tables and formulas on this computer, and translates text.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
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
