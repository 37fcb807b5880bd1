# The two libraries, vela-cim and vela-policy, are built the same way.
#
# vela_library_objects(NAME): the object library NAME-objects, to which the
# library's parts add their sources. They are compiled once, with hidden
# visibility: only what the installed headers mark with the library's export
# macro (vela/cim/Export.h, vela/policy/Export.h) leaves the shared library.
#
# vela_library(NAME EXPORT_NAME): from those objects, the shared library NAME
# (vela::EXPORT_NAME, installed with its headers from include/, its CMake
# package from cmake/NAMEConfig.cmake.in and its pkg-config file from
# cmake/NAME.pc.in), and the static library NAME-internal, the same code with
# the parts' own headers in reach, for the tree's server, tests, fuzzers and
# benchmarks. A program links one of the two, never both.
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/PkgConfigPrefix.cmake)

function(vela_library_objects name)
  add_library(${name}-objects OBJECT)
  set_target_properties(${name}-objects PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # The minimum standard travels with the targets (and the CMake package);
  # a user's newer one is kept.
  target_compile_features(${name}-objects PUBLIC cxx_std_17)
  vela_target_options(${name}-objects)
endfunction()

function(vela_library name export_name)
  set(source ${CMAKE_CURRENT_SOURCE_DIR})
  set(binary ${CMAKE_CURRENT_BINARY_DIR})
  set(package ${CMAKE_INSTALL_LIBDIR}/cmake/${name})

  add_library(${name} SHARED $<TARGET_OBJECTS:${name}-objects>)
  add_library(vela::${export_name} ALIAS ${name})
  set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION 0
                        EXPORT_NAME ${export_name})
  target_compile_features(${name} PUBLIC cxx_std_17)
  target_include_directories(${name}
    PUBLIC $<BUILD_INTERFACE:${source}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  vela_target_options(${name})

  add_library(${name}-internal STATIC)
  target_link_libraries(${name}-internal PUBLIC ${name}-objects)
  vela_target_options(${name}-internal)

  install(TARGETS ${name} EXPORT ${name}-targets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${source}/include/vela DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT ${name}-targets NAMESPACE vela:: FILE ${name}-targets.cmake
          DESTINATION ${package})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/${name}Config.cmake.in
    ${binary}/${name}Config.cmake INSTALL_DESTINATION ${package})
  write_basic_package_version_file(${binary}/${name}ConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${binary}/${name}Config.cmake ${binary}/${name}ConfigVersion.cmake
          DESTINATION ${package})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${name}.pc.in ${binary}/${name}.pc @ONLY)
  install(FILES ${binary}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
