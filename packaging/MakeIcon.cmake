# cmake -DPICTURE=picture.svg -DOUTPUT=icon.svg -P MakeIcon.cmake
# The icon is the ringed planet of the show's picture, the part the window's icon shows, cut square
# from the drawing so that it stays sharp at every size. The black of space is left out: the icon is
# transparent around the planet, as the window's icon is.
file(READ ${PICTURE} svg)
set(page [[width="1600" height="900" viewBox="0 0 1600 900"]])
set(space [[<rect width="1600" height="900" fill="#000000"/>]])
foreach(part page space)
  string(FIND "${svg}" "${${part}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PICTURE} no longer has ${${part}}: the icon cannot be cut from it")
  endif()
endforeach()
string(REPLACE "${page}" [[width="256" height="256" viewBox="1000 440 520 520"]] svg "${svg}")
string(REPLACE "${space}" "" svg "${svg}")
file(WRITE ${OUTPUT} "${svg}")
