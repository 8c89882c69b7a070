# Fuzz targets, built with clang and linked with libFuzzer.

# Warnings are enforced by the main build; clang's own set does not fail this one. Shared
# libraries take the sanitizer runtimes from the fuzzer executable, as clang intends, so they
# may not insist on resolving every symbol themselves.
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
        list(REMOVE_ITEM values -Werror -Wl,--no-undefined)
        set_target_properties(${target} PROPERTIES ${property} "${values}")
      endif()
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    vtl_fuzz_relax_targets(${sub})
  endforeach()
endfunction()
vtl_fuzz_relax_targets(${CMAKE_SOURCE_DIR})

add_executable(qmodel_buffer_fuzzer ${CMAKE_CURRENT_LIST_DIR}/qmodel_buffer_fuzzer.cc)
target_link_libraries(qmodel_buffer_fuzzer PRIVATE vtl_core)
target_link_options(qmodel_buffer_fuzzer PRIVATE -fsanitize=fuzzer)
