#The instance reader, kept apart from the driver so that its tests need no MPI.
add_library(tarnwick_driver_io STATIC ${CMAKE_CURRENT_LIST_DIR} / InstanceReader.cpp)
    target_link_libraries(tarnwick_driver_io PUBLIC tarnwick_graph)
