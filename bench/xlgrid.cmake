# Worksheet calls through the headless host into the real add-in file.
vx_benchmark(xlgrid_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/xlgrid_bench.cpp LINKS xlhost)
target_compile_definitions(xlgrid_bench PRIVATE XLGRID_ADDIN="$<TARGET_FILE:xlGrid>")
add_dependencies(xlgrid_bench xlGrid)
