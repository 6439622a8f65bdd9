# `cmake --install` installs the SDK: the shared library with its soname, the public
# headers, a pkg-config file and a CMake package (find_package(wyprinter) gives
# wyprinter::wyprinter). The window and the tests are not installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(WY_PUBLIC_HEADERS ${CMAKE_SOURCE_DIR}/printer/wyprinter.h ${CMAKE_SOURCE_DIR}/printer/wyiotypes.h)
set(WY_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/wyprinter)

# The libraries the SDK links (JBIG-KIT, zint, CUPS) may live outside the loader's own
# directories: the installed library keeps the run path to them that it was linked with.
set_target_properties(wyprinter PROPERTIES INSTALL_RPATH_USE_LINK_PATH ON)
target_include_directories(wyprinter INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

install(TARGETS wyprinter EXPORT wyprinterTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${WY_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT wyprinterTargets NAMESPACE wyprinter:: DESTINATION ${WY_CMAKE_PACKAGE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/wyprinterConfig.cmake.in
  ${CMAKE_BINARY_DIR}/wyprinterConfig.cmake INSTALL_DESTINATION ${WY_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/wyprinterConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/wyprinterConfig.cmake ${CMAKE_BINARY_DIR}/wyprinterConfigVersion.cmake
  DESTINATION ${WY_CMAKE_PACKAGE_DIR})

# The pkg-config file names the prefix, which `cmake --install --prefix` chooses only at
# install time: it is written then. Its Libs carry the library's directory as run path too,
# so a program built with it starts without LD_LIBRARY_PATH from any prefix.
set(WY_PC_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/wyprinter.pc.in)
set(WY_PC_FILE ${CMAKE_BINARY_DIR}/wyprinter.pc)
install(CODE "
  set(WY_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(WY_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(WY_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(WY_PC_VERSION \"${PROJECT_VERSION}\")
  configure_file(\"${WY_PC_TEMPLATE}\" \"${WY_PC_FILE}\" @ONLY)
  file(INSTALL \"${WY_PC_FILE}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
")
