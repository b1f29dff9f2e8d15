// PNG pictures of the map, for the render command.
#pragma once

#include "document/file_io.h"
#include "view/picture_export.h"

namespace quillmere::cli {

// True when this build can write PNG pictures.
bool PngAvailable();

enum class PngResult { kWritten, kSinkFailed, kRefused };

// Writes the picture as an 8-bit RGB PNG to sink, drawn band by band from the top and compressed
// as it is made. kRefused when the picture cannot be encoded (a side of 2^31 pixels or more, this
// build has no PNG support, or the encoder failed: out of memory, a compressor error); kSinkFailed
// when a write failed. Either failure stops the drawing at once.
PngResult WritePng(const PictureSource& source, FileSink& sink);

}  // namespace quillmere::cli
