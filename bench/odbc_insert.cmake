vx_benchmark(odbc_insert_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/odbc_insert_bench.cpp LINKS OdbcTestSupport)
