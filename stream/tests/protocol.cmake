vx_test(stream_protocol_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ProtocolTest.cpp LINKS Stream)
