// The drawable's scale: at most two device pixels a point. Past that a phone's eye sees
// little more, and filling 2.25 times the pixels at 3x is what cost a merge its frames; the
// compositor scales the canvas the rest of the way.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == "number" && devicePixelRatio) || 1.0;
    return Math.min(ratio, 2.0);
  },
});
