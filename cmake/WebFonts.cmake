# The font files the browser build carries: the ones the SDL back-end opens (its
# kRegularFontPath and kBoldFontPath), from the Debian package fonts-dejavu-core, cut at build
# time to the glyphs the game draws (Debian's python3-fonttools): printable ASCII, the daily
# card's middle dot, the close button's cross and the house banner's dash.
# tests/web/font_test.py checks every text of the sources and assets against the cut fonts.
set(VEXALON_WEB_FONTS
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
)
set(VEXALON_WEB_UNICODES "U+0020-007E,U+00B7,U+00D7,U+2014")
foreach(font IN LISTS VEXALON_WEB_FONTS)
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "${font} is missing (Debian package fonts-dejavu-core)")
    endif()
endforeach()
# Debian's own Python, where its fonttools live, even when another python3 comes first.
find_program(VEXALON_HOST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${VEXALON_HOST_PYTHON} -c "import fontTools.subset"
                RESULT_VARIABLE fonttools_missing OUTPUT_QUIET ERROR_QUIET)
if(fonttools_missing)
    message(FATAL_ERROR "fontTools is missing (Debian package python3-fonttools; scripts/deps.sh web)")
endif()

# Cuts each font into ${dir}; sets ${out_var} to the cut files, in the order of VEXALON_WEB_FONTS.
function(vexalon_web_font_subsets dir out_var)
    set(cut "")
    file(MAKE_DIRECTORY ${dir})
    foreach(font IN LISTS VEXALON_WEB_FONTS)
        get_filename_component(name ${font} NAME)
        set(out ${dir}/${name})
        # Hinting stays: the texts look as they do on the desktop. FFTM (a font editor's
        # timestamps) has no subset form and is dropped outright; so are the layout tables,
        # which nothing reads here (SDL_ttf is built without HarfBuzz, and FreeType kerns only
        # from a kern table).
        add_custom_command(OUTPUT ${out}
            COMMAND ${VEXALON_HOST_PYTHON} -m fontTools.subset ${font}
                    --unicodes=${VEXALON_WEB_UNICODES} --drop-tables+=FFTM,GDEF,GPOS,GSUB,MATH
                    --output-file=${out}
            DEPENDS ${font} ${PROJECT_SOURCE_DIR}/cmake/WebFonts.cmake
            COMMENT "Cutting ${name} to the game's glyphs" VERBATIM)
        list(APPEND cut ${out})
    endforeach()
    set(${out_var} ${cut} PARENT_SCOPE)
endfunction()
