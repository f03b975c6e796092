# The web build cannot run the content tools (they are native programs with native libraries), so it
# takes what a native build has made: the data files, embedded into the package, and the generated
# sources of the built-in content.
if(NOT VIRDANIX_NATIVE_BUILD)
  message(FATAL_ERROR "VIRDANIX_WEB needs VIRDANIX_NATIVE_BUILD, a native build folder that has built virdanix_data")
endif()
set(VIRDANIX_WEB_DATA_FILES
  ${VIRDANIX_NATIVE_BUILD}/data/virdanix.001
  ${VIRDANIX_NATIVE_BUILD}/data/virdanix.002
  ${VIRDANIX_NATIVE_BUILD}/data/virdanix.003)
set(_generated ${VIRDANIX_NATIVE_BUILD}/generated/content)
add_library(virdanix_content STATIC
  ${_generated}/FontSheet.cpp ${_generated}/PageText.cpp ${_generated}/PictureColours.cpp)
target_include_directories(virdanix_content PUBLIC ${PROJECT_SOURCE_DIR})
