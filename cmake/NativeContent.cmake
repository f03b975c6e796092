# A build that cannot run the content tools (the web page, and a cross-build for Windows: the tools are
# native programs with native libraries) takes what a native build has made: the data files and the
# generated sources of the built-in content.
if(NOT VIRDANIX_NATIVE_BUILD)
  message(FATAL_ERROR "This build needs VIRDANIX_NATIVE_BUILD, a native build folder that has built virdanix_data")
endif()
set(VIRDANIX_NATIVE_DATA_FILES
  ${VIRDANIX_NATIVE_BUILD}/data/virdanix.001
  ${VIRDANIX_NATIVE_BUILD}/data/virdanix.002
  ${VIRDANIX_NATIVE_BUILD}/data/virdanix.003)
set(_generated ${VIRDANIX_NATIVE_BUILD}/generated/content)
add_library(virdanix_content STATIC
  ${_generated}/FontSheet.cpp ${_generated}/PageText.cpp ${_generated}/PictureColours.cpp)
target_include_directories(virdanix_content PUBLIC ${PROJECT_SOURCE_DIR})
# The programs and tests of this build find the data files where a native build keeps its own.
add_custom_target(virdanix_data ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VIRDANIX_NATIVE_DATA_FILES} ${VIRDANIX_DATA_DIR}
  DEPENDS ${VIRDANIX_NATIVE_DATA_FILES})
