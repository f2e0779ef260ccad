# The Debian package: `cpack -G DEB` in the build directory packs what
# `cmake --install` installs, under /usr: the programs, their manual pages
# and the copyright and changelog files (docs/).

set(CPACK_PACKAGE_NAME "spelltools")
set(CPACK_PACKAGE_VENDOR "spelltools")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${SPELLTOOLS_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "spelling checker and hyphenator for plain ASCII text")
# The lines of the package's long description, each within 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "spellcheck and spellcheck-small copy text files to standard output and"
  "mark, under each line, the words missing from a sorted word list;"
  "spellcheck-list lists those words as FILE:LINE:COLUMN lines for scripts,"
  "editors and CI; spellcheck-lsp is a language server that marks them in"
  "editors as diagnostics with suggestions and additions as code actions;"
  "dictsort sorts a word list into the order they need."
  "hyphenate writes each word of its input on a line of its own with its"
  "hyphenation points.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${SPELLTOOLS_PACKAGE_RELEASE}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SPELLTOOLS_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "text")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The dependencies are read off the programs' shared libraries when
# dpkg-shlibdeps (package dpkg-dev) and file are at hand; otherwise they are
# named.
find_program(SPELLTOOLS_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(SPELLTOOLS_FILE file)
if(SPELLTOOLS_DPKG_SHLIBDEPS AND SPELLTOOLS_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libcjson1")
endif()

include(CPack)
