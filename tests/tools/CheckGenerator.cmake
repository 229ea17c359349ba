# Checks the generator program from the outside: bad arguments end with the
# usage text and status 1, and the bundled example is exactly its output.
# Run as: cmake -DGEN=<tarnwick-gen> -DDATA=<data folder> -P CheckGenerator.cmake

# Each argument list (words separated by blanks) must end with status 1,
# nothing on standard output and `usage` on standard error.
function(expect_refused usage)
  foreach(words IN LISTS ARGN)
    separate_arguments(args UNIX_COMMAND "${words}")
    execute_process(COMMAND ${GEN} ${args} RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    if(NOT status EQUAL 1 OR NOT out STREQUAL "" OR NOT err MATCHES "${usage}")
      message(FATAL_ERROR "arguments '${words}': status ${status}, stdout '${out}', stderr '${err}'")
    endif()
  endforeach()
endfunction()

expect_refused("usage: tarnwick-gen n p seed" "" "10 0.5" "10 0.5 1 2" "0 0.5 1" "ten 0.5 1"
               "10 1.5 1" "10 -0.1 1" "10 0.5x 1" "10 0.5 -1" "10 0.5 4294967296")

execute_process(COMMAND ${GEN} 4 1 9 RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "4 6\n1 2 1\n1 3 1\n1 4 1\n2 3 1\n2 4 1\n3 4 1\n")
  message(FATAL_ERROR "p = 1 must give the complete graph, got status ${status}: '${out}'")
endif()

execute_process(COMMAND ${GEN} 100 0.15 1 RESULT_VARIABLE status OUTPUT_VARIABLE out)
file(READ ${DATA}/G_100_015_1.dat bundled)
if(NOT status EQUAL 0 OR NOT out STREQUAL bundled)
  message(FATAL_ERROR "tarnwick-gen 100 0.15 1 differs from data/G_100_015_1.dat")
endif()

expect_refused("tarnwick-gen --coding FAMILY N" "--coding" "--coding 1dc" "--coding 1dc 8 9"
               "--coding 4dc 8" "--coding 1dc 12" "--coding 1dc eight")

execute_process(COMMAND ${GEN} --coding 1tc 4 RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "4 1\n2 3 1\n")
  message(FATAL_ERROR "--coding 1tc 4: status ${status}, '${out}'")
endif()
