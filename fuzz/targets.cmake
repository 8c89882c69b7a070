# Fuzz targets, built with clang and linked with libFuzzer. Warnings are enforced by the main
# build; clang's own set does not fail this one.
get_target_property(options vtl_objects COMPILE_OPTIONS)
if(options)
  list(REMOVE_ITEM options -Werror)
  set_target_properties(vtl_objects PROPERTIES COMPILE_OPTIONS "${options}")
endif()

add_executable(qmodel_buffer_fuzzer ${CMAKE_CURRENT_LIST_DIR}/qmodel_buffer_fuzzer.cc)
target_link_libraries(qmodel_buffer_fuzzer PRIVATE vtl_core)
target_link_options(qmodel_buffer_fuzzer PRIVATE -fsanitize=fuzzer)

# Shared libraries of the fuzz build leave the sanitizer and coverage symbols to the fuzzer
# executable, which provides them at run time.
foreach(target vtl oru halvo-ai-runtime2)
  if(TARGET ${target})
    get_target_property(link_options ${target} LINK_OPTIONS)
    if(link_options)
      list(REMOVE_ITEM link_options -Wl,--no-undefined)
      set_target_properties(${target} PROPERTIES LINK_OPTIONS "${link_options}")
    endif()
  endif()
endforeach()
