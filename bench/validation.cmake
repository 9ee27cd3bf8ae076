# Schema validation at scale: ns per cell must stay flat from 10k to 1M rows.
vx_benchmark(validation_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/validation_bench.cpp LINKS SchemaCatalog vx)
