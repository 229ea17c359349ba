add_executable(OracleTest ${CMAKE_CURRENT_LIST_DIR}/OracleTest.cpp)
target_link_libraries(OracleTest PRIVATE tarnwick_sdp tarnwick_test_support GTest::gtest_main)
gtest_discover_tests(OracleTest)
