# Installs a build tree into a scratch prefix, then builds and runs a small
# client against that copy twice: through find_package(vondrel CONFIG) and
# through pkg-config.
#
# Expects BUILD_DIR, WORK_DIR, CLIENT_DIR, GENERATOR and CXX; BUILD_TYPE and
# SANITIZE_FLAGS (compile and link flags of an instrumented build) may be empty.

foreach(var BUILD_DIR WORK_DIR CLIENT_DIR GENERATOR CXX)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

function(run_step what)
  execute_process(COMMAND ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

function(check_client what program)
  run_step("${what}" ${program})
  if(NOT step_output MATCHES
      "^Vondrel 4\\.02[^\n]*\n.*libvondrel_is_present\\(\\) = 0\nowfn: 1 place, 1 transition\nsa: 1 initial, 1 final state\nwoflan: 1 place, 2 arcs\nzorva: 1 place, 2 arcs\npnml: 1 place, 1 arc\n$")
    message(FATAL_ERROR "${what} printed:\n${step_output}")
  endif()
  message(STATUS "${what}:\n${step_output}")
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

run_step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(header vondrel/vondrel.h vondrel/petrinet.h)
  if(NOT EXISTS ${prefix}/include/${header})
    message(FATAL_ERROR "${header} is not installed below ${prefix}/include")
  endif()
endforeach()
file(GLOB_RECURSE pc_files ${prefix}/*/vondrel.pc)
list(LENGTH pc_files pc_count)
if(NOT pc_count EQUAL 1)
  message(FATAL_ERROR "expected one installed vondrel.pc, found: ${pc_files}")
endif()
get_filename_component(pc_dir ${pc_files} DIRECTORY)

run_step("installed dinegen" ${prefix}/bin/dinegen --version)
if(NOT step_output MATCHES "^Dining philosophers generator\n")
  message(FATAL_ERROR "installed dinegen printed:\n${step_output}")
endif()

# Every installed header compiles alone, in its own translation unit.
file(GLOB installed_headers RELATIVE ${prefix}/include ${prefix}/include/vondrel/*.h)
foreach(header ${installed_headers})
  file(WRITE ${WORK_DIR}/alone.cc "#include <${header}>\n")
  run_step("compiling ${header} alone"
    ${CXX} -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I${prefix}/include ${WORK_DIR}/alone.cc)
endforeach()
list(LENGTH installed_headers header_count)
message(STATUS "${header_count} installed headers compile alone")

# Through the CMake package.
set(cmake_client ${WORK_DIR}/cmake-client)
run_step("configuring the CMake client"
  ${CMAKE_COMMAND} -S ${CLIENT_DIR} -B ${cmake_client} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_PREFIX_PATH=${prefix}
    -DEXPECTED_PREFIX=${prefix}
    "-DCMAKE_CXX_FLAGS=${SANITIZE_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${SANITIZE_FLAGS}")
run_step("building the CMake client" ${CMAKE_COMMAND} --build ${cmake_client})
check_client("CMake client" ${cmake_client}/vondrel_client)

# Through pkg-config.
find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
set(pkg_config ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir} ${PKG_CONFIG})
run_step("pkg-config --modversion" ${pkg_config} --modversion vondrel)
string(STRIP "${step_output}" version)
if(NOT version STREQUAL "4.02")
  message(FATAL_ERROR "pkg-config reports version '${version}'")
endif()
run_step("pkg-config --cflags --libs" ${pkg_config} --cflags --libs vondrel)
separate_arguments(flags UNIX_COMMAND "${step_output}")
run_step("pkg-config --variable=libdir" ${pkg_config} --variable=libdir vondrel)
string(STRIP "${step_output}" libdir)
separate_arguments(sanitize UNIX_COMMAND "${SANITIZE_FLAGS}")
set(pkg_client ${WORK_DIR}/pkg-config-client)
run_step("building the pkg-config client"
  ${CXX} -std=c++17 ${sanitize} ${CLIENT_DIR}/client.cc ${flags} -Wl,-rpath,${libdir}
    -o ${pkg_client})
check_client("pkg-config client" ${pkg_client})
