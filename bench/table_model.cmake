# The table model: building, looking up and copying a table of text cells.
vx_benchmark(table_model_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TableModelBench.cpp LINKS vx)
