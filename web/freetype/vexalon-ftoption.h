/* FreeType's options for the browser build: its own defaults, less what the game's two cut
 * TrueType fonts never use (no variations, bitmaps, colour layers, SVG glyphs, Mac resource
 * forks or fonts fed in pieces). The code behind them is 20 KB of the download. */
#include <freetype/config/ftoption.h>

#undef TT_CONFIG_OPTION_GX_VAR_SUPPORT
#undef TT_CONFIG_OPTION_EMBEDDED_BITMAPS
#undef TT_CONFIG_OPTION_COLOR_LAYERS
#undef TT_CONFIG_OPTION_BDF
#undef FT_CONFIG_OPTION_SVG
#undef FT_CONFIG_OPTION_MAC_FONTS
#undef FT_CONFIG_OPTION_INCREMENTAL
/* zlib only unpacks WOFF and gzipped fonts. */
#undef FT_CONFIG_OPTION_USE_ZLIB
