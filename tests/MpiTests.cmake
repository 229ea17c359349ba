# tarnwick_discover_mpi_tests(<target> [<gtest_discover_tests options>] PROCESSORS <n>
#                             [LABELS <label>...] [PER_TEST <regex> <n>...])
#
# Discovers the tests of a program that starts MPI jobs. Each test holds as
# many of ctest's processors as its largest job has ranks: <n>, or the <n>
# after the first PER_TEST regex its name matches. So ctest never runs more
# ranks than it has processors while tests assert timings; a test wider than
# the machine runs alone. Every test is labelled mpi, processes-<n> and the
# given labels, so that a run can pick the tests by rank count
# (ctest -L '^processes-[23]$'). Keep the counts in step with the tests.
function(tarnwick_discover_mpi_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROCESSORS" "PER_TEST;LABELS")
  if(NOT arg_PROCESSORS)
    message(FATAL_ERROR "tarnwick_discover_mpi_tests(${target}): PROCESSORS is required")
  endif()
  gtest_discover_tests(${target} ${arg_UNPARSED_ARGUMENTS})

  # The discovered names are only known when ctest reads the tests; this
  # script runs then, after the one gtest_discover_tests writes.
  set(labels mpi ${arg_LABELS})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_processors.cmake")
  file(WRITE "${script}" "foreach(test IN LISTS ${target}_TESTS)\n"
                         "  set(processors \"\")\n")
  set(pairs ${arg_PER_TEST})
  while(pairs)
    list(POP_FRONT pairs regex processors)
    file(APPEND "${script}" "  if(NOT processors AND test MATCHES [==[${regex}]==])\n"
                            "    set(processors ${processors})\n"
                            "  endif()\n")
  endwhile()
  file(APPEND "${script}"
       "  if(NOT processors)\n"
       "    set(processors ${arg_PROCESSORS})\n"
       "  endif()\n"
       "  set_tests_properties(\"\${test}\" PROPERTIES PROCESSORS \${processors}\n"
       "                       LABELS \"${labels};processes-\${processors}\")\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
