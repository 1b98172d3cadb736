#include "host/paint_path.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <string_view>
#include <system_error>

namespace pelko::host {

namespace {

// Kernel drivers that make render nodes with no GPU behind them: memory
// shared between processes (vgem) and a display made in software (vkms).
// Mesa draws on the CPU there, slower than the window's own CPU path.
constexpr std::array<std::string_view, 2> kSoftwareDrivers = {"vgem", "vkms"};

std::string lowercase(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Why a node can or cannot draw for the window; empty when it can.
std::string why_not_a_gpu(const RenderNode& node) {
  if (node.driver.empty()) return node.name + ": its driver cannot be read";
  const std::string named = node.name + " (" + node.driver + ")";
  if (std::ranges::find(kSoftwareDrivers, node.driver) != kSoftwareDrivers.end()) return named + ": no GPU";
  if (node.driver == "virtio_gpu" && node.virgl != true) return named + ": no 3D from the host";
  if (!node.usable) return named + ": this user cannot open it";
  return {};
}

}  // namespace

PaintDecision choose_paint_path(const MachineFacts& facts) {
  std::string ignored;
  if (facts.forced) {
    const std::string forced = lowercase(*facts.forced);
    if (forced == "gpu") return {PaintPath::Gpu, "paints on the GPU: PELKO_PAINT=gpu"};
    if (forced == "cpu") return {PaintPath::Cpu, "paints on the CPU: PELKO_PAINT=cpu"};
    ignored = "; PELKO_PAINT is neither gpu nor cpu and was ignored";
  }
  std::string refused;
  for (const RenderNode& node : facts.render_nodes) {
    const std::string why = why_not_a_gpu(node);
    if (why.empty()) return {PaintPath::Gpu, "paints on the GPU: " + node.name + " (" + node.driver + ")" + ignored};
    refused += (refused.empty() ? "" : "; ") + why;
  }
  return {PaintPath::Cpu,
          "paints on the CPU: " + (refused.empty() ? std::string("no render node") : refused) + ignored};
}

namespace {

// The name of the driver bound to a DRM device, from its sysfs link.
std::string driver_of(const std::filesystem::path& device) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::read_symlink(device / "driver", ec);
  return ec ? std::string() : target.filename().string();
}

// A virtio device's features are a row of '0' and '1', one per feature bit;
// bit 0 of a GPU is 3D (virgl).
std::optional<bool> virgl_of(const std::filesystem::path& device) {
  std::ifstream features(device / "features");
  char first = 0;
  if (!features.get(first)) return std::nullopt;
  return first == '1';
}

}  // namespace

MachineFacts read_machine_facts(const FactSources& sources) {
  MachineFacts facts;
  if (sources.forced != nullptr && *sources.forced != '\0') facts.forced = sources.forced;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(sources.dev_dri, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with("renderD")) continue;
    RenderNode node;
    node.name = name;
    const std::filesystem::path device = sources.sys_class_drm / name / "device";
    node.driver = driver_of(device);
    if (node.driver == "virtio_gpu") node.virgl = virgl_of(device);
    node.usable = ::access(it->path().c_str(), R_OK | W_OK) == 0;
    facts.render_nodes.push_back(std::move(node));
  }
  std::ranges::sort(facts.render_nodes, {}, &RenderNode::name);
  return facts;
}

}  // namespace pelko::host
