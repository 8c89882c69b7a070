# Fuzz targets, built with clang and linked with libFuzzer: one per fuzz/*_fuzzer.cc.

# Shared libraries take the sanitizer runtimes from the fuzzer executable, as clang intends, so
# they may not insist on resolving every symbol themselves.
function(vtl_fuzz_relax_targets dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    foreach(property COMPILE_OPTIONS LINK_OPTIONS)
      get_target_property(values ${target} ${property})
      if(values)
        list(REMOVE_ITEM values -Wl,--no-undefined)
        set_target_properties(${target} PROPERTIES ${property} "${values}")
      endif()
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    vtl_fuzz_relax_targets(${sub})
  endforeach()
endfunction()
vtl_fuzz_relax_targets(${PROJECT_SOURCE_DIR})

# The simulated machines that targets with a fuzz/<name>.machine file run on.
string(TOLOWER "${VTL_HVQ_VENDOR_ID}" VENDOR)
foreach(g 1 2 3 4)
  string(TOLOWER "${VTL_HVQ${g}_DEVICE_ID}" HVQ${g})
endforeach()

file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_fuzzer.cc)
foreach(source ${fuzz_sources})
  get_filename_component(target ${source} NAME_WE)
  add_executable(${target} ${source})
  # Targets may write their inputs into containers with the writer of vtl-pack.
  target_link_libraries(${target} PRIVATE vtl_core vtl_qmodel_writer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  string(REGEX REPLACE "_fuzzer$" "" name ${target})
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${name}.machine)
    file(READ ${CMAKE_CURRENT_LIST_DIR}/${name}.machine machine)
    string(STRIP "${machine}" machine)
    configure_file(${PROJECT_SOURCE_DIR}/tests/devices/${machine}.umockdev.in
                   ${PROJECT_BINARY_DIR}/${name}.umockdev @ONLY)
  endif()
endforeach()
