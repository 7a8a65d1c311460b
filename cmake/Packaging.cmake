# Packages of the installed tree (cpack, or scripts/package.sh): a Debian package and a tarball
# holding the game with its assets, desktop entry and icon, and the engine package for hosts.
set(CPACK_PACKAGE_NAME norvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Norvik developers <norvik@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Driving game whose cars are soft bodies, and its physics engine")
set(CPACK_PACKAGE_DESCRIPTION
  "Cars are lattices of point masses joined by spring-damper edges that bend, dent and break. Ships the game with its tracks and the engine as a shared library with its C header, a CMake package and a pkg-config file.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGE_FILE_NAME norvik-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The game links the engine library of the same package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)
include(CPack)
