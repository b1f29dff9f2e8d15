// The render command: draws the map as the editor's window does and writes the back buffer as a
// BMP picture, or as PNG.
#include "cli/commands.h"
#include "cli/png_encoder.h"
#include "cli/stage_input.h"
#include "objects/object_table.h"
#include "resources/resources.h"
#include "view/bmp_writer.h"
#include "view/picture_export.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::cli {

namespace {

// The picture formats, by the ending of their files' names.
constexpr std::string_view kBmpFormat = "bmp";
constexpr std::string_view kPngFormat = "png";

// The format an output's name ends in (".bmp" or ".png", in any case), or an empty text.
std::string_view FormatOfName(std::string_view path) {
  if (path.size() < 4 || path[path.size() - 4] != '.') return {};
  std::string tail(path.substr(path.size() - 3));
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (tail == kBmpFormat) return kBmpFormat;
  if (tail == kPngFormat) return kPngFormat;
  return {};
}

// The format to write: --format when given, else the output name's ending; a folder's pictures
// and standard output are BMP unless --format says otherwise. A name that ends otherwise, or in
// the other format's ending, is a usage error: a picture is never written under an ending that
// is not its format.
std::optional<std::string_view> PictureFormat(const RenderCommand& command, bool to_dir) {
  const std::string_view given = command.format;
  if (to_dir || command.files[1] == "-") return given.empty() ? kBmpFormat : given;
  const std::string& out = command.files[1];
  const std::string_view named = FormatOfName(out);
  if (given.empty() && named.empty()) {
    UsageError("render", "the name " + out +
                             " does not say the picture's format: end it in .bmp or .png (in "
                             "either case), or give --format bmp or --format png");
    return std::nullopt;
  }
  if (!given.empty() && !named.empty() && given != named) {
    UsageError("render", "the name " + out + " ends in ." + std::string(named) + ", but --format " +
                             std::string(given) + " writes a ." + std::string(given) + " picture");
    return std::nullopt;
  }
  return given.empty() ? named : given;
}

// The selection the command asks for, checked against the stage; a cell outside the map or an
// object the stage does not have is a usage error of that file.
bool SelectionFor(const RenderCommand& command, const Stage& stage, const std::string& name,
                  Selection& selection, FileReport& report) {
  if (command.cell) {
    const auto [column, row] = *command.cell;
    if (column >= stage.map_width || row >= stage.map_height) {
      report.Fail(name,
                  "cell " + std::to_string(column) + "," + std::to_string(row) +
                      " is not in the map of " + std::to_string(stage.map_width) + " x " +
                      std::to_string(stage.map_height) + " cells",
                  kExitUsage);
      return false;
    }
    selection.selection_mode = kCellSelected;
    selection.selected_cell_x = column;
    selection.selected_cell_y = row;
  }
  if (command.object) {
    const auto [kind, index] = *command.object;
    const std::size_t count = ObjectCount(stage, static_cast<ObjectTab>(kind));
    if (index >= count) {
      report.Fail(name,
                  "object " + std::to_string(kind) + "," + std::to_string(index) +
                      " is not in the stage, which has " + std::to_string(count) + " of that kind",
                  kExitUsage);
      return false;
    }
    selection.selection_mode = kObjectSelected;
    selection.selected_object_kind = static_cast<ObjectTab>(kind);
    selection.selected_object_index = static_cast<int>(index);
  }
  return true;
}

FileReport RenderOne(const RenderCommand& command, const std::string& in, const std::string& out,
                     bool png, ThreadBudget& threads) {
  FileReport report;
  const std::optional<Stage> stage = LoadStageInput(in, report);
  if (!stage) return report;
  const std::string name = InputName(in);
  Selection selection;
  if (!SelectionFor(command, *stage, name, selection, report)) return report;
  const BufferSize size =
      ZoomedPictureSize(*stage, command.view_width, command.view_height, command.zoom);
  const Resources resources;
  const PictureSource source{*stage, command.options, selection,       resources,
                             size,   command.zoom,    command.overlay, &threads};
  // An overlay draws no boxes; the small steps draw such a box as a black cell.
  if (command.overlay == Overlay::kNone && ShowsBoxWarning(*stage, command.options)) {
    report.err += name + (command.zoom.Small()
                              ? ": boxes of kinds without a sprite are drawn as black cells\n"
                              : ": boxes of kinds without a sprite are drawn as their number\n");
  }
  const int bits = command.bits.value_or(24);
  if (!png && !LayoutBitmap(size.width, size.height, bits)) {
    report.Fail(name, ErrorText(BitmapRefusal(size.width, size.height, bits)));
    return report;
  }
  // The picture is drawn and written band by band, so it is never held whole.
  bool refused = false;
  const auto produce = [&](FileSink& sink) {
    if (!png) return WriteBitmapPicture(source, bits, sink);
    const PngResult result = WritePng(source, sink);
    refused = result == PngResult::kRefused;
    return result == PngResult::kWritten;
  };
  if (out == "-") {
    // A failing standard output is reported as such.
    StdoutSink sink;
    if (!produce(sink) && refused) report.Fail(name, "the PNG picture could not be encoded");
  } else if (const Status saved = SaveFileStreamed(out, produce); !saved) {
    report.Fail(name, refused ? "the PNG picture could not be encoded" : saved.message());
  }
  return report;
}

}  // namespace

int RunRender(const RenderCommand& command) {
  const bool to_dir = !command.out_dir.empty();
  if (!to_dir && command.files.size() != 2) {
    return UsageError("render", "expects FILE OUT, or -o DIR and the input files");
  }
  const std::optional<std::string_view> format = PictureFormat(command, to_dir);
  if (!format) return kExitUsage;
  const bool png = *format == kPngFormat;
  if (png && !PngAvailable())
    return UsageError("render", "PNG pictures are not available in this build");
  if (png && command.bits) return UsageError("render", "--bpp applies to BMP pictures only");
  if (command.cell && command.object) {
    return UsageError("render", "select a cell or an object, not both");
  }
  const std::string extension = png ? ".png" : ".bmp";
  const std::vector<std::string> inputs =
      to_dir ? command.files : std::vector<std::string>{command.files[0]};
  if (const auto refused = RefuseInputs(inputs, command.out_dir, extension, "render")) {
    return *refused;
  }
  // The files drawn at once and the band drawers of their pictures share the processor's cores.
  ThreadBudget threads(ThreadBudget::Cores());
  // Four bands of 2 MiB and their bytes, the markers sorted, the encoder's buffers.
  const BatchShares shares{.threads = &threads, .memory = [](auto bytes) {
                             return StageWorkMemory(bytes, uint64_t{32} << 20);
                           }};
  return RunBatch(inputs, command.jobs, shares, [&](const std::string& in) {
    const std::string out =
        to_dir ? OutputPathIn(command.out_dir, in, extension) : command.files[1];
    return RenderOne(command, in, out, png, threads);
  });
}

}  // namespace quillmere::cli
