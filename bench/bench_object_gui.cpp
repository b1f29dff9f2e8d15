// The object commands in the window on a stage of 1 000 000 foes against the same commands on a
// stage of 2 000 foes, both on a 4096 x 1024 map, each command through its button with the object
// editor answered by OK where it runs, then what it left to repaint painted. Counters "us" per
// command; after the run "<command> 1000000 / 2000" (goal: 1.2 at most for each). Each command's
// time includes its own paint and flush and no other's.
#include "bench/ratio_reporter.h"
#include "fields/editor_controls.h"
#include "gui/object_test_helpers.h"
#include "gui/window_harness.h"

#include <QApplication>
#include <QComboBox>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace quillmere {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kWorkedRows = 2000;
// The row the commands choose: the same record on either stage.
constexpr int kWorkedRow = 1000;
// How many deletes a delete benchmark makes.
constexpr int kDeletes = 900;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The first 2 000 foes, where the commands work, lie in the left quarter of a 4096 x 1024 map as on
// the small stage; the others in its right quarter, so that the view shows as many markers on
// either stage and only the number of records differs.
Stage MakeStage(std::size_t foes) {
  std::mt19937 random(7);
  Stage stage = fixture::MakeBlankStage(4096, 1024);
  stage.foes->reserve(foes);
  for (std::size_t i = 0; i < foes; ++i) {
    const uint32_t left = i < kWorkedRows ? 0 : 3072 * 16;
    stage.foes->push_back(FoeRecord{.group = -1,
                                    .x = left + static_cast<uint32_t>(random() % (1024 * 16)),
                                    .y = static_cast<uint32_t>(random() % (1024 * 16))});
  }
  return stage;
}

struct Window {
  testing::WindowHarness harness;
  explicit Window(std::size_t foes) {
    harness.OpenStage(MakeStage(foes));
    harness.Show();
  }
  CMainDlg& w() { return *harness.window; }
  // The user's choice of a row, as a click makes it.
  void ChooseRow(int row) {
    QTableView* list = harness.object_list();
    list->selectionModel()->setCurrentIndex(
        list->model()->index(row, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCoreApplication::sendPostedEvents(harness.window.get(), QEvent::UpdateRequest);
  }
  int rows() const { return harness.object_list()->model()->rowCount(); }
};

enum class Command { kEdit, kAdd, kDelete, kMoveUp, kMoveDown, kUndo };

// One command, from the press of its button to its result painted.
[[gnu::noinline]] Clock::duration Run(Window& window, Command command, int step) {
  auto& services = window.harness.services;
  if (command != Command::kAdd && command != Command::kUndo) window.ChooseRow(kWorkedRow);
  if (command == Command::kEdit) {
    const QString text = QString::number(step % 100);
    testing::ScriptEditor(services, [text](CDlgOO& dialog) {
      platform::Control<QComboBox>(&dialog, kFoeBehaviourSet)->setEditText(text);
    });
  }
  if (command == Command::kAdd) testing::ScriptEditor(services);
  const auto t0 = Clock::now();
  switch (command) {
    case Command::kEdit:
      window.harness.Click(kIdEditObject);
      break;
    case Command::kAdd:
      window.harness.Click(kIdAddObject);
      break;
    case Command::kDelete:
      window.harness.Click(kIdDeleteObject);
      break;
    case Command::kMoveUp:
      window.harness.Click(kIdMoveObjectUp);
      break;
    case Command::kMoveDown:
      window.harness.Click(kIdMoveObjectDown);
      break;
    case Command::kUndo: {
      // An add made and taken back: the row count stays.
      testing::ScriptEditor(services);
      window.harness.Click(kIdAddObject);
      QTest::keyClick(window.w().focusWidget(), Qt::Key_Z, Qt::ControlModifier);
      break;
    }
  }
  QCoreApplication::sendPostedEvents(window.harness.window.get(), QEvent::UpdateRequest);
  return Clock::now() - t0;
}

void Measure(benchmark::State& state, Window& window, Command command) {
  // The window measured is the active one, as the window a user works in is: the other stage's
  // window, shown later or earlier, would otherwise leave this one inactive, which paints less.
  window.harness.Show();
  QCoreApplication::processEvents();
  if (!window.w().isActiveWindow()) state.SkipWithError("the window is not active");
  Clock::duration total{};
  int step = 0;
  for (auto _ : state) {
    const Clock::duration t = Run(window, command, step++);
    total += t;
    state.SetIterationTime(Seconds(t));
  }
  state.counters["us"] = Seconds(total) * 1e6 / static_cast<double>(state.iterations());
  state.counters["rows"] = window.rows();
}

}  // namespace
}  // namespace quillmere

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The window system's flush of a painted window waits 5 ms by default: a command that took
  // longer found the flush of the row chosen before it inside its own time, and one that took less
  // left its own to the next row choice. At 0 every command's paint and flush are its own.
  if (qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  using quillmere::Command;
  using quillmere::Window;

  std::map<std::size_t, std::unique_ptr<Window>> windows;
  // The window of a stage of that many foes; made again for a delete run that would find too few
  // rows after the worked one (an earlier run or repetition took them).
  auto window = [&windows](std::size_t foes, Command command) -> Window& {
    std::unique_ptr<Window>& made = windows[foes];
    if (made && command == Command::kDelete &&
        made->rows() < quillmere::kWorkedRow + 1 + quillmere::kDeletes) {
      made.reset();
    }
    if (!made) made = std::make_unique<Window>(foes);
    return *made;
  };
  const std::pair<const char*, Command> commands[] = {
      {"Edit", Command::kEdit},         {"Add", Command::kAdd},
      {"Delete", Command::kDelete},     {"MoveUp", Command::kMoveUp},
      {"MoveDown", Command::kMoveDown}, {"AddUndone", Command::kUndo}};
  for (const auto& [name, command] : commands) {
    for (const std::size_t foes : {std::size_t{2000}, std::size_t{1000000}}) {
      const std::string label = "BM_" + std::string(name) + "/" + std::to_string(foes);
      auto* bench =
          benchmark::RegisterBenchmark(label.c_str(),
                                       [window, foes, command = command](benchmark::State& state) {
                                         quillmere::Measure(state, window(foes, command), command);
                                       })
              ->UseManualTime()
              ->Unit(benchmark::kMicrosecond);
      // Deletes take the worked row out each time: fewer of them than the rows after it on the
      // small stage, so that every delete has its record to take.
      if (command == Command::kDelete) {
        bench->Iterations(quillmere::kDeletes);
      } else {
        bench->MinTime(0.5);
      }
    }
  }
  quillmere::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& [name, command] : commands) {
    const std::string base = "BM_" + std::string(name);
    const std::string run = command == Command::kDelete
                                ? "/iterations:" + std::to_string(quillmere::kDeletes)
                                : std::string("/min_time:0.500");
    reporter.PrintRatio(base + "/1000000" + run + "/manual_time",
                        base + "/2000" + run + "/manual_time",
                        std::string(name) + " 1000000 / 2000");
  }
  benchmark::Shutdown();
  return 0;
}
