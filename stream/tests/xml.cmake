vx_test(stream_xml_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/XMLEscapeTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SimpleXMLParserTest.cpp
  LINKS Stream)
vx_valgrind_test(stream_xml_test)
