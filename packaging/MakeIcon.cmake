# cmake -DPICTURE=picture.svg -DOUTPUT=icon.svg -P MakeIcon.cmake
# The icon is the ringed planet of the show's picture, the part the window's icon shows, taken from
# the drawing so that it stays sharp at every size: the drawing's definitions and its last group, the
# planet with its ring, in a square around them. The picture's edge cuts the ring; the icon shows it
# whole, with a margin, as the theme's sizes expect. Nothing else of the picture is in it: the icon is
# transparent around the planet, as the window's icon is.
file(READ ${PICTURE} svg)
set(opening [[<svg xmlns="http://www.w3.org/2000/svg" width="1600" height="900" viewBox="0 0 1600 900"]])
set(planet [[<ellipse cx="1260" cy="700" rx="440" ry="100" stroke="url(#ring)" stroke-width="30"/>]])
foreach(part opening planet)
  string(FIND "${svg}" "${${part}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PICTURE} no longer has ${${part}}: the icon cannot be cut from it")
  endif()
endforeach()
string(FIND "${svg}" "<defs>" defsStart)
string(FIND "${svg}" "</defs>" defsEnd)
string(FIND "${svg}" "\n  <g>\n" groupStart REVERSE)
string(FIND "${svg}" "</svg>" end REVERSE)
if(defsStart EQUAL -1 OR defsEnd EQUAL -1 OR groupStart EQUAL -1 OR end EQUAL -1 OR groupStart LESS defsEnd)
  message(FATAL_ERROR "${PICTURE} no longer has its definitions, then the planet's group: the icon cannot be cut")
endif()
math(EXPR defsLength "${defsEnd} + 7 - ${defsStart}")
math(EXPR groupLength "${end} - ${groupStart}")
string(SUBSTRING "${svg}" ${defsStart} ${defsLength} defs)
string(SUBSTRING "${svg}" ${groupStart} ${groupLength} group)
string(FIND "${group}" "${planet}" inGroup)
if(inGroup EQUAL -1)
  message(FATAL_ERROR "${PICTURE}'s last group is no longer the planet: the icon cannot be cut from it")
endif()
# The ring, 455 x 115 with its stroke turned by 14 degrees about (1260, 700), reaches 443 to either side
# and the planet 215 up and down: a square of 1000 leaves a margin of about 6% around them.
file(WRITE ${OUTPUT} "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"760 200 1000 1000\">
  ${defs}${group}</svg>
")
