# The font files the browser build carries: the ones the SDL back-end opens (its
# kRegularFontPath and kBoldFontPath), from the Debian package fonts-dejavu-core.
set(VEXALON_WEB_FONTS
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
)
foreach(font IN LISTS VEXALON_WEB_FONTS)
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "${font} is missing (Debian package fonts-dejavu-core)")
    endif()
endforeach()
