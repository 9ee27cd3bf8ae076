# A save and a load of tables of 10k, 100k and 1M rows through the folder end point, in plain text and in tagged
# XML; bench/peer/files.py times its peer.
vx_benchmark(files_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/files_bench.cpp LINKS Stream Environment vx Base)
add_dependencies(files_bench FolderEndPoint.1 PlainTextProtocol.2 TaggedXMLProtocol.1)
target_compile_definitions(files_bench PRIVATE FILES_BENCH_PLUGINS="${CMAKE_BINARY_DIR}/plugins/Protocols")
