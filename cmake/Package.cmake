# scripts/package: one Debian package of the terminal, the launcher, the
# desktop files and the loopback quote server with its demo starter, made by
# CPack from the install rules of a release build. Its dependencies are
# Debian 12's run-time packages of what the programs link and load.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvanti)
set(CPACK_PACKAGE_VENDOR "Corvanti")
set(CPACK_PACKAGE_CONTACT "Corvanti maintainers <maintainers@corvanti.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "quote terminal of the Larkspire Information Network")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "quote terminal of the Larkspire Information Network\n"
    "Live prices, charts with technical studies, intraday trades, news and\n"
    "reference pages for the network's subscribers, in English, Traditional\n"
    "and Simplified Chinese. Comes with a loopback quote server and its demo\n"
    "(corvanti-demo), which show live prices without a subscription.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY corvanti)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What the programs link, found from the binaries by dpkg-shlibdeps (Qt 6,
# libsecret, OpenSSL, ICU, zlib, libdeflate, libpng, the C++ run time)...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ...and what they load or use without linking it: Qt's platform plugins and
# translations, the fonts the pages' font names are given to, the desktop's
# keyring service for stored passwords.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation2, fonts-dejavu-core, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | keepassxc, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
