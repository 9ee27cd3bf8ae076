# The table algebra on tables of 10k, 100k and 1M rows; bench/peer/algebra.py times its peer.
vx_benchmark(algebra_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/algebra_bench.cpp LINKS vx)
