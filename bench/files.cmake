# A save and a load of tables of 10k, 100k and 1M rows through the folder end point, in plain text and in tagged
# XML; bench/peer/files.py times its peer. Large honest tables are saved and loaded back in each form and
# revision; revision 1 files are read with the plain-text form's reader, built in, over the file sink.
vx_benchmark(files_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/files_bench.cpp ${plaintext_form_sources}
  LINKS PathEndPoint Stream Environment vx Base)
add_dependencies(files_bench FolderEndPoint.1 PlainTextProtocol.2 PlainTextProtocol.1 TaggedXMLProtocol.1)
target_compile_definitions(files_bench PRIVATE FILES_BENCH_PLUGINS="${CMAKE_BINARY_DIR}/plugins/Protocols")
