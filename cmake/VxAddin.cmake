# Add-in files, built on the add-in kit of platform/xlkit (which must be added before the first call).
#
#   vx_addin(NAME TAG tag [OUTPUT_DIRECTORY dir] SOURCES ... [LINKS ...])
#
# An add-in file NAME.xll: a loadable module holding the whole of xlkit_addin, so that it exports the kit's
# entry points beside its own worksheet functions. Lands in <build>/bin (beside xlrun) unless told otherwise.
function(vx_addin name)
  cmake_parse_arguments(A "" "TAG;OUTPUT_DIRECTORY" "SOURCES;LINKS" ${ARGN})
  if(NOT A_TAG)
    set(A_TAG ${name})
  endif()
  if(NOT A_OUTPUT_DIRECTORY)
    set(A_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
  endif()
  add_library(${name} MODULE ${A_SOURCES})
  vx_common_options(${name} ${A_TAG})
  vx_shared_options(${name})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".xll" LIBRARY_OUTPUT_DIRECTORY "${A_OUTPUT_DIRECTORY}")
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,xlkit_addin>" xlkit ${A_LINKS}
    ${CMAKE_DL_LIBS})
  target_link_options(${name} PRIVATE "-Wl,--version-script=${XLKIT_ADDIN_MAP}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${XLKIT_ADDIN_MAP}")
endfunction()
