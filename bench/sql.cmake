# Saves of tables of 10k, 100k and 1M rows into the SQL database through the ODBC end point, flat and nested;
# bench/peer/sql.py times its peer.
vx_benchmark(sql_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sql_bench.cpp
  LINKS OdbcTestSupport Stream Environment vx Base)
add_dependencies(sql_bench VxSqliteOdbc OdbcEndPoint.1 SQLFlatProtocol.1 SQLDravelProtocol.1)
target_compile_definitions(sql_bench PRIVATE SQL_BENCH_PLUGINS="${VX_PLUGIN_OUTPUT_DIR}")
