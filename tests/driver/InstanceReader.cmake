add_executable(InstanceReaderTest ${CMAKE_CURRENT_LIST_DIR}/InstanceReaderTest.cpp)
target_link_libraries(InstanceReaderTest PRIVATE tarnwick_driver_io tarnwick_test_support
                                                 GTest::gtest_main)
gtest_discover_tests(InstanceReaderTest)
target_compile_definitions(InstanceReaderTest PRIVATE TARNWICK_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
