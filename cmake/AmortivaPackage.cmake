# The Debian package of Amortiva: `cpack -G DEB` in a build folder makes amortiva_<version>_<arch>.deb
# with the two programs, the help, the desktop entry, the document type, the icons and the
# AppStream metainfo, installed under /usr. Its library dependencies are found by dpkg-shlibdeps
# (Debian's dpkg-dev). No maintainer scripts: the MIME, desktop and icon databases are brought up
# to date by the triggers of shared-mime-info, desktop-file-utils and the icon cache when the
# package's files land in /usr/share/mime/packages, /usr/share/applications and
# /usr/share/icons.
set(AMORTIVA_PACKAGE_MAINTAINER "Amortiva maintainers <maintainers@amortiva.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME amortiva)
set(CPACK_PACKAGE_VENDOR Brightfen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${AMORTIVA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "loan calculator and amortization-schedule analyser")
# The package's long description, below the summary line; CPack indents it for the control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Amortiva solves a loan for its payment, annual rate, number of payments, loan
amount or ending balance under the Actuarial, U.S. Rule or Rule of 78 method,
and builds its amortization schedule, one collapsible row per year above that
year's payments. Loan documents are saved and reopened; schedules are
exported as delimited text, copied to the clipboard and printed as a report.

The package holds the desktop program amortiva, the command-line program
amortiva-cli, which computes the same figures headless, and the user guide.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What makes documents open by a double click and the guide open in a browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, xdg-utils")
include(CPack)
