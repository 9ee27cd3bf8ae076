# tableSave and tableLoad against the Stream's own save and load of the same tables, one cell and 100k rows.
vx_benchmark(dataservices_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dataservices_bench.cpp
  LINKS PropertyService Stream Environment vx Base)
add_dependencies(dataservices_bench FolderEndPoint.1 PlainTextProtocol.2)
