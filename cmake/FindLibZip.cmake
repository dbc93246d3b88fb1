# libzip through pkg-config. Debian's libzip CMake package also names the zipcmp, zipmerge and
# ziptool programs, which live in packages of their own, so it fails on a machine without them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
if(NOT TARGET libzip::zip)
    add_library(libzip::zip ALIAS PkgConfig::LIBZIP)
endif()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(LibZip REQUIRED_VARS LIBZIP_LINK_LIBRARIES VERSION_VAR LIBZIP_VERSION)
