# Installs the build into a fresh prefix, then builds the example against the installed library
# twice, as a user would: through find_package(vtl) and through pkg-config, and runs both.
# -D BUILD_DIR, SOURCE_DIR, WORK_DIR, C_COMPILER, C_FLAGS (the build's sanitizer flags, if any).
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${command}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The program lists the graph it builds; the installed library must serve it from the prefix.
function(check_example program)
  run(${program})
  if(NOT out MATCHES "built graph: 2 operations\n  image: type 1520\n  relu: type 1780\n")
    message(FATAL_ERROR "${program} printed:\n${out}")
  endif()
  run(ldd ${program})
  if(NOT out MATCHES "libvtl\\.so\\.1 => ${prefix}/lib/" OR NOT out MATCHES "liboru\\.so => ${prefix}/lib/")
    message(FATAL_ERROR "${program} does not take the installed libraries:\n${out}")
  endif()
  message(STATUS "${program}: runs on the installed library")
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(example ${SOURCE_DIR}/examples/run_model.c)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/examples/consumer -B ${WORK_DIR}/cmake
    -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${C_FLAGS}" -DCMAKE_PREFIX_PATH=${prefix}
    -DEXAMPLE_SOURCE=${example})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake)
check_example(${WORK_DIR}/cmake/run_model)

set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(pkg-config --cflags --libs vtl)
string(STRIP "${out}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
run(${C_COMPILER} ${c_flags} ${example} ${flags} -Wl,-rpath,${prefix}/lib -o ${WORK_DIR}/run_model)
check_example(${WORK_DIR}/run_model)
