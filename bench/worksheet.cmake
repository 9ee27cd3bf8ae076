# Worksheet functions of the real add-in, called through the headless host.
vx_benchmark(worksheet_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/worksheet_bench.cpp LINKS xlhost vx Base)
target_compile_definitions(worksheet_bench PRIVATE XLGRID_ADDIN="$<TARGET_FILE:xlGrid>")
add_dependencies(worksheet_bench xlGrid)
