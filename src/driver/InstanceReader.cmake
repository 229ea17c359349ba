# The instance reader, kept apart from the driver so that its tests need no MPI.
add_library(tarnwick_driver_io STATIC ${CMAKE_CURRENT_LIST_DIR}/InstanceReader.cpp)
target_link_libraries(tarnwick_driver_io PUBLIC tarnwick_graph)

# The parser's fuzz target (clang only): see bench/fuzz.sh.
option(TARNWICK_FUZZ "Build the libFuzzer target of the instance parser (needs clang)" OFF)
if(TARNWICK_FUZZ)
  add_subdirectory(${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_BINARY_DIR}/fuzz)
endif()
