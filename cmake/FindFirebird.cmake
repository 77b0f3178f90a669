# The Firebird client library ships no pkg-config or CMake file on Debian.
find_path(Firebird_INCLUDE_DIR firebird/Interface.h)
find_library(Firebird_LIBRARY NAMES fbclient)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Firebird REQUIRED_VARS Firebird_LIBRARY Firebird_INCLUDE_DIR)
if(Firebird_FOUND AND NOT TARGET Firebird::fbclient)
  add_library(Firebird::fbclient UNKNOWN IMPORTED)
  set_target_properties(Firebird::fbclient PROPERTIES
    IMPORTED_LOCATION "${Firebird_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Firebird_INCLUDE_DIR}")
endif()

# What a private test server needs, found where this system keeps it (all
# optional; the tests that need a server skip without them):
#   Firebird_ROOT_DIR      the engine's folder (firebird.msg, plugins.conf,
#                          intl/), beside the client library on Debian
#   Firebird_INTL_LIBRARY  intl/libfbintl.so, the character sets
#   Firebird_SERVER        the server program
#   Firebird_ISQL          the interactive SQL tool
if(Firebird_LIBRARY)
  get_filename_component(_firebird_lib_dir "${Firebird_LIBRARY}" DIRECTORY)
  find_path(Firebird_ROOT_DIR firebird.msg
    HINTS "${_firebird_lib_dir}/firebird/3.0" "${_firebird_lib_dir}/firebird"
    PATH_SUFFIXES firebird/3.0 firebird)
  unset(_firebird_lib_dir)
endif()
find_file(Firebird_INTL_LIBRARY libfbintl.so HINTS "${Firebird_ROOT_DIR}/intl" NO_DEFAULT_PATH)
find_program(Firebird_SERVER firebird PATHS /usr/sbin /opt/firebird/bin)
find_program(Firebird_ISQL NAMES isql-fb isql PATHS /opt/firebird/bin)
mark_as_advanced(Firebird_ROOT_DIR Firebird_INTL_LIBRARY Firebird_SERVER Firebird_ISQL)
