# What `cmake --install` puts under the prefix: the library with its two runtime libraries beside
# it, the public headers, the tools, a CMake package (vtl::vtl) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Installed binaries find the runtime libraries where they are installed, not in the build tree.
file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(vtl oru halvo-ai-runtime2 PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(vtl-run vtl-pack PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
target_include_directories(vtl INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

install(TARGETS vtl EXPORT vtlTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development)
install(TARGETS oru halvo-ai-runtime2 LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS vtl-run vtl-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/vtl DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vtl)
install(EXPORT vtlTargets NAMESPACE vtl:: DESTINATION ${package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vtlConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vtlConfig.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vtlConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vtlConfig.cmake ${PROJECT_BINARY_DIR}/vtlConfigVersion.cmake
  DESTINATION ${package_dir})

# The prefix is found from the file's own place, so that an installed tree can move.
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/vtl.pc.in ${PROJECT_BINARY_DIR}/vtl.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vtl.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
