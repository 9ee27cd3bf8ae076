# Worksheet ranges and arrays read into tables and tables written back, with the host attached in process.
if(TARGET xlBridge AND TARGET xlhost)
  vx_benchmark(xlbridge_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/xlbridge_bench.cpp
    LINKS xlBridge Tabulary vx Base xlkit xlhost)
endif()
