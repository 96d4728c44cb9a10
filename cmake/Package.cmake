# `cpack -G DEB` from the build tree: zkmedia_<version>_<arch>.deb of what
# the install rules install, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zkmedia)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "zkmedia developers <zkmedia@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Windows 3.x setup wizard and DOS diskette checker on Linux")
set(CPACK_PACKAGE_DESCRIPTION
    "The setup program of a 1990s Windows graphics product and its diskette\n"
    "checker, rebuilt to run on Linux over a virtual PC of host directories and\n"
    "disk images: _tev_stf and _tev_stf_novx (the setup wizard in its two builds,\n"
    "from diskettes or a CD-ROM), flopver (records and verifies CRC-32/MD5 check\n"
    "files on duplicated diskettes), zkdisk (makes, fills and checks FAT disk\n"
    "images) and rcview (previews the wizard's dialogs), with sample media.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, found by dpkg-shlibdeps; the font is
# opened by its path, so no library brings it in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_SOURCE_IGNORE_FILES "/build[^/]*/" "/\\\\.git/")
include(CPack)
