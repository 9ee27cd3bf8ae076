# Folders shared by several areas keep one NAME.cmake per area beside this list, included in name order.
file(GLOB vx_parts CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cmake")
list(SORT vx_parts)
foreach(part IN LISTS vx_parts)
  include(${part})
endforeach()
