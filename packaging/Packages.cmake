# Three Debian packages, made by CPack from the install rules (scripts/package.sh):
#   virdanix        the show, its data, manual page, menu entry, icon, metadata and completion;
#   virdanix-video  its video maker, apart so that the show does not pull in FFmpeg's libraries;
#   virdanix-play   the module player, apart as it is no game: it lives in /usr/bin, not /usr/games.
set(components show video play)
set(packages virdanix virdanix-video virdanix-play)
foreach(component package IN ZIP_LISTS components packages)
  install(FILES copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  string(TOUPPER ${component} COMPONENT)
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME ${package})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME virdanix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VIRDANIX_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VIRDANIX_HOMEPAGE})

set(CPACK_DEBIAN_SHOW_PACKAGE_SECTION games)
set(CPACK_DEBIAN_SHOW_PACKAGE_SUGGESTS "virdanix-video, virdanix-play")
set(CPACK_DEBIAN_SHOW_DESCRIPTION "small 1990s PC demo intro, played on an emulated PC
virdanix runs a small demo intro of the 1990s on an emulated PC of its own: a
VGA card, the timer, the keyboard controller and a wavetable sound card. It
asks whether you have the sound card, fades the text screen away, and shows a
picture with a three-layer parallax star field and typed pages of text, with
music played from a 1000 Hz timer interrupt. Escape ends it and leaves the end
screen on the terminal.

The show can also be recorded in virtual time, frame by frame, with its sound
and traces.")

set(CPACK_DEBIAN_VIDEO_PACKAGE_SECTION games)
set(CPACK_DEBIAN_VIDEO_PACKAGE_DEPENDS "virdanix (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_VIDEO_DESCRIPTION "videos of the virdanix demo intro
virdanix-video makes a recorded run of the virdanix show into a video file
with its sound: H.264 and AAC in MP4, VP9 and Opus in WebM, or FFV1 and FLAC
in Matroska. virdanix --video hands over to it.

It is a package of its own so that the show itself needs none of FFmpeg's
libraries.")

set(CPACK_DEBIAN_PLAY_PACKAGE_SECTION sound)
# Live playback loads SDL when it starts; rendering to WAV files needs no SDL.
set(CPACK_DEBIAN_PLAY_PACKAGE_RECOMMENDS "libsdl2-2.0-0 (>= 2.24)")
set(CPACK_DEBIAN_PLAY_DESCRIPTION "MOD module player on an emulated wavetable sound card
virdanix-play plays MOD modules through the replay engine of the virdanix demo
intro, on the same emulated sound card driven by a 1000 Hz timer interrupt: to
the speakers with keys to pause, seek, mute channels and change the gain, or in
virtual time into WAV files. It reads modules with 31 instruments (M.K., FLT4,
6CHN, 8CHN, OCTA) and with 15, and plays a malformed module as far as it can.")

include(CPack)
