# Read by cpack. The package's maintainer is whoever builds it.
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
    message(FATAL_ERROR "The Debian package needs a maintainer: configure with "
                        "-DTARVELO_MAINTAINER=\"Your Name <you@your.address>\"")
endif()
# Debian keeps games in /usr/games; the install script asks for this.
set(CPACK_CUSTOM_INSTALL_VARIABLES "TARVELO_DEBIAN_LAYOUT=ON")
