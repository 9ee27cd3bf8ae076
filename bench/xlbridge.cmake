# Worksheet ranges and arrays read into tables and tables written back, with the host attached in process.
vx_benchmark(xlbridge_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/xlbridge_bench.cpp
  LINKS xlBridge Tabulary vx Base xlkit xlhost)
