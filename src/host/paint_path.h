// How the window paints: on a GPU, through WebKit's own defaults, where the
// machine has one; otherwise on the CPU, with GTK and WebKit kept off OpenGL
// (web_window.h). Decided once, before GTK starts, from a few facts of the
// machine; the environment variable PELKO_PAINT ("gpu" or "cpu") forces
// either, for a driver that misbehaves. The decision is a pure function of
// those facts, apart from reading them, so that it can be tested over any
// machine.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelko::host {

enum class PaintPath { Gpu, Cpu };

// One render node (/dev/dri/renderD*): a device a process may draw with.
struct RenderNode {
  std::string name;     // "renderD128"
  std::string driver;   // the kernel driver bound to its device ("i915", "amdgpu"); empty when unknown
  bool usable = false;  // this user may open it for reading and writing
  // virtio_gpu only: whether the host offers 3D (virgl). Without it the
  // node has no GPU behind it, and Mesa draws on the CPU.
  std::optional<bool> virgl;
};

struct MachineFacts {
  std::vector<RenderNode> render_nodes;  // in name order
  // PELKO_PAINT as set; nothing when unset or empty.
  std::optional<std::string> forced;
};

struct PaintDecision {
  PaintPath path = PaintPath::Cpu;
  // Why, for the log: "the GPU: renderD128 (i915)".
  std::string reason;
};

PaintDecision choose_paint_path(const MachineFacts& facts);

// Where the facts are read: the folders of the device nodes and of the
// kernel's DRM devices, and PELKO_PAINT's value (null when unset).
struct FactSources {
  std::filesystem::path dev_dri = "/dev/dri";
  std::filesystem::path sys_class_drm = "/sys/class/drm";
  const char* forced = nullptr;
};

// A fact that cannot be read is left unknown, never an error.
MachineFacts read_machine_facts(const FactSources& sources);

}  // namespace pelko::host
