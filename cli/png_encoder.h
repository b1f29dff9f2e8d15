// PNG pictures of the map, for the render command.
#pragma once

#include "document/file_io.h"
#include "view/picture_export.h"

namespace quillmere::cli {

// True when this build can write PNG pictures.
bool PngAvailable();

enum class PngResult { kWritten, kSinkFailed, kRefused };

// Writes the picture as a PNG to sink: with a palette of 1, 2, 4 or 8 bits where it has at most 256
// colours (the picture is drawn once to find them), else as 8-bit RGB. The picture is drawn from
// the top band by band, each band filtered row by row and deflated on a core of its own (those of
// source.threads that are free, when the picture has a thread budget), and written as it is made,
// so memory stays that of a few bands for every thread. kRefused when the
// picture cannot be encoded (a side of 2^31 pixels or more, this build has no PNG support, or the
// compressor failed); kSinkFailed when a write failed. Either failure stops the drawing at once.
PngResult WritePng(const PictureSource& source, FileSink& sink);

}  // namespace quillmere::cli
