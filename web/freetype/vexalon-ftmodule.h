/* The FreeType modules the browser build registers: the game opens TrueType fonts only and
 * draws them anti-aliased. The modules left out are never referenced, so the linker drops
 * them (with their tables of PostScript glyph names). */
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
